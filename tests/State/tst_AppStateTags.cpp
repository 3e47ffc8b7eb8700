/*
 * Qt Test cases that check how an AppState keeps note and folder tags, their counts, colours and
 * aliases, the tag filter and the auto-tag settings. Most cases build records in memory, write
 * them out as a project, open it in a fresh AppState, change something through the state and
 * compare the result. Settings pass through the shared UserDefaults::standard(), so a case that
 * starts from stored values must write them before it constructs its AppState. Several changes are
 * checked twice, once in the live state and once in the stored notebook or defaults, so an update
 * that stays in memory fails.
 */
#include "AppStateTestSupport.h"

#include "State/Binder/BinderTagsAndTrash.h"
#include "State/Workspace/Tags/NoteTagCounts.h"
#include "State/Workspace/AppState.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

using namespace AppStateTest;

namespace {

// Keeps the order and any repeats of the given records, so a comparison with the result checks
// sorting as well as content.
QStringList names(const QList<TagRecord> &tags)
{
    QStringList out;
    for (const TagRecord &tag : tags)
        out.append(tag.name);
    return out;
}

// Row order is kept, which lets the filter test check sorting. The result of noteRecord() is used
// without a check, so pass only rows that stand for a note.
QStringList titles(const QList<BinderDisplayRow> &rows)
{
    QStringList out;
    for (const BinderDisplayRow &row : rows)
        out.append(row.noteRecord()->title);
    return out;
}

// The tags go in exactly as given, with no trimming, sorting or merging of duplicates, so a test
// can start from untidy data. A larger updatedMinute means a more recently updated note.
NoteRecord tagged(const QString &title, const QUuid &folderID, const QStringList &tags, int updatedMinute = 0)
{
    NoteRecord record = note(title, folderID, updatedMinute);
    record.tags = tags;
    return record;
}

// A missing key and data that doesn't parse as an object both come back as an empty object. An
// isEmpty() check on the result therefore proves that no entries are stored, not that the key
// itself is gone.
QJsonObject storedJson(const QString &key)
{
    return JsonCodec::parseObject(UserDefaults::standard().dataValue(key).value_or(QByteArray())).value_or(QJsonObject());
}

} // namespace

// Qt Test finds the cases through the private slots and pairs each one with the slot of the same
// name ending in _data, so both names must change together.
class AppStateTagsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again for each data row. The cases share
    // one set of user defaults, so without the reset a setting written by one could reach the
    // next.
    void init() { resetWorkspace(); }

    void libraryCountsAndWords();
    void tagCountsCountEachNoteOnce();
    void binderPassTakenInPartsCountsAsTheLibrary();
    void tagWordsFollowEveryChange();
    void addTagToNote_data();
    void addTagToNote();
    void tagFilterMatchesAllTagsIgnoringCase();
    void colorsLoadAndSave();
    void aliasesAreNormalisedAndGuarded();
    void autoTagSettingsRoundTrip();
    void autoTagSettingsReadStoredTypes_data();
    void autoTagSettingsReadStoredTypes();
    void renameTag();
    void removeTagFromLibrary();

private:
    // A project with the given records, opened in a new AppState.
    std::unique_ptr<AppState> openWith(const QList<FolderRecord> &folders, const QList<NoteRecord> &notes);
    // Kept so that a test can change notes through the state and then read the stored notebook
    // back with loadNotebook(). Each openWith() call replaces it.
    QuillProjectRecord m_project;
};

// The project is written before the AppState is constructed. One made later is brought in with
// refreshProjects() before it is opened, as tagWordsFollowEveryChange() does. The caller owns the
// returned state.
std::unique_ptr<AppState> AppStateTagsTest::openWith(const QList<FolderRecord> &folders, const QList<NoteRecord> &notes)
{
    m_project = makeProject(u"Tags"_qs, NotebookSnapshot{folders, notes, std::nullopt});
    auto state = std::make_unique<AppState>();
    state->openProject(m_project.id, false);
    return state;
}

void AppStateTagsTest::tagCountsCountEachNoteOnce()
{
    // The local variable hides the helper function of the same name from its own initialiser
    // onwards, so the call has to be qualified.
    const FolderRecord folder = AppStateTest::folder(u"Folder"_qs);
    // A long list (looked through another way than a short one) naming a tag twice, far apart.
    QStringList many{u"home"_qs};
    for (int k = 0; k < 12; ++k)
        many.append(u"many%1"_qs.arg(k));
    many.append(u"home"_qs);
    // Note a carries "Work" and "work" but may count once, and b adds the second note for that
    // tag. Note c is in the trash and must not count. For "home" the two notes are a and f,
    // although f names the tag at both ends of its 14 entries.
    auto state = openWith({folder}, {tagged(u"a"_qs, folder.id, {u"Work"_qs, u"work"_qs, u"Home"_qs}),
                                     tagged(u"b"_qs, folder.id, {u"WORK"_qs}),
                                     tagged(u"c"_qs, FolderRecord::trashFolderID, {u"work"_qs, u"home"_qs}),
                                     tagged(u"d"_qs, folder.id, {u"Ünïcode"_qs}), tagged(u"e"_qs, folder.id, {}),
                                     tagged(u"f"_qs, folder.id, many)});
    // The answers line up with the questions by position, and asking for the same tag twice, as
    // "work" and "Work", gives the same count twice. The non-ASCII entry differs from the stored
    // tag in the case of its accented letters too, so folding ASCII letters alone would fail.
    const QStringList asked{u"work"_qs, u"HOME"_qs, u"none"_qs, u"Work"_qs, u"üNÏCODE"_qs, u"many7"_qs};
    const QList<int> expected{2, 2, 0, 2, 1, 1};
    QCOMPARE(state->tagCounts(asked), expected);
    QCOMPARE(state->tagCount(u"wOrK"_qs), 2);
    QCOMPARE(state->tagCounts({}), QList<int>());
    // The counts kept as single notes come and change: the long list counts
    // its note once, and an edit of it takes the note off the tag.
    NoteTagCounts kept;
    NoteRecord longList = tagged(u"f"_qs, folder.id, many);
    kept.add(tagged(u"g"_qs, folder.id, {u"home"_qs}));
    kept.add(longList);
    // If no tally comes back the list is empty and the comparison fails, so the optional is never
    // read without a value.
    const auto keptCounts = [&kept] {
        const std::optional<NoteTagTally> tally = kept.tally({});
        return tally ? QList<int>{tally->count(u"HOME"_qs), tally->count(u"many7"_qs)} : QList<int>();
    };
    // The parentheses are needed because the preprocessor would otherwise take the comma inside
    // the braces as separating macro arguments.
    QCOMPARE(keptCounts(), (QList<int>{2, 1}));
    // The note is removed with the same tags it was added with, and only then edited and added
    // again. Changing longList first would ask for the removal of tags that were not the ones
    // counted.
    kept.remove(longList);
    // Entries 1 to 12 are many0 to many11, so both "home" entries drop out. The count for "home"
    // falls from 2 to 1, leaving note g, while "many7" stays at 1.
    longList.tags = many.mid(1, 12);
    kept.add(longList);
    QCOMPARE(keptCounts(), (QList<int>{1, 1}));
}

// The binder's pass over every note, taken a few notes a step: at every step
// its figures are those of the notes taken, and at the end the library's.
void AppStateTagsTest::binderPassTakenInPartsCountsAsTheLibrary()
{
    FolderRecord folder = AppStateTest::folder(u"Folder"_qs);
    // "zeta" is on the folder and on no note, so it must show up among the library names with a
    // count of 0. "Home" on the folder must not raise the count that notes a and f give it.
    folder.tags = {u"zeta"_qs, u"Home"_qs};
    const QList<NoteRecord> notes{tagged(u"a"_qs, folder.id, {u"Work"_qs, u"work"_qs, u"Home"_qs}, 1),
                                  tagged(u"b"_qs, FolderRecord::trashFolderID, {u"binned"_qs, u"WORK"_qs}, 5),
                                  tagged(u"c"_qs, folder.id, {}, 2),
                                  tagged(u"d"_qs, FolderRecord::trashFolderID, {}, 7),
                                  tagged(u"e"_qs, folder.id, {u"WORK"_qs, u"Ünïcode"_qs}, 3),
                                  tagged(u"f"_qs, folder.id, {u"home"_qs}, 4),
                                  tagged(u"g"_qs, FolderRecord::trashFolderID, {u"home"_qs}, 6)};
    auto state = openWith({folder}, notes);
    // The pass is given the notes in the order the state holds them. The loop below relies on that
    // order when it takes the first notesTaken() records as the ones already counted.
    const QList<NoteRecord> held = state->notes();
    const QStringList asked{u"work"_qs, u"HOME"_qs, u"binned"_qs, u"üNÏCODE"_qs, u"none"_qs, u"zeta"_qs};
    // Works out the expected counts independently, by scanning the tags of each note outside the
    // trash. For all seven notes it gives 2 for "work" (a and e), 2 for "home" (a and f), 1 for
    // the accented tag and 0 for the other three.
    const auto countsIn = [&asked](const QList<NoteRecord> &taken) {
        QList<int> counts;
        for (const QString &tag : asked) {
            counts.append(int(std::count_if(taken.cbegin(), taken.cend(), [&tag](const NoteRecord &note) {
                return note.folderID != FolderRecord::trashFolderID
                       && std::any_of(note.tags.cbegin(), note.tags.cend(),
                                      [&tag](const QString &carried) { return carried.toCaseFolded() == tag.toCaseFolded(); });
            })));
        }
        return counts;
    };

    BinderTagsAndTrash pass(held, state->folders(), true);
    constexpr qsizetype notesPerStep = 2;
    qsizetype steps = 0;
    // The seven notes are taken as 2, 4, 6 and then 7, so step() returns true on the fourth call.
    // The increment also runs after that last call, which makes steps equal to 4.
    for (bool whole = false; !whole; ++steps) {
        const qsizetype before = pass.notesTaken();
        whole = pass.step(notesPerStep);
        // A step may take fewer notes than asked, as the last one does here, but not more.
        QVERIFY(pass.notesTaken() - before <= notesPerStep);
        const QList<NoteRecord> taken = held.mid(0, pass.notesTaken());
        QList<int> counts;
        for (const QString &tag : asked)
            counts.append(pass.tags().count(tag));
        QCOMPARE(counts, countsIn(taken));
        QCOMPARE(pass.trashedCount(), std::count_if(taken.cbegin(), taken.cend(), [](const NoteRecord &note) {
                     return note.folderID == FolderRecord::trashFolderID;
                 }));
    }
    // This is the note count divided by the step size, rounded up: (7 + 2 - 1) / 2 = 4. It also
    // rules out an extra empty step after the last note has been taken.
    QCOMPARE(steps, (held.size() + notesPerStep - 1) / notesPerStep);
    QCOMPARE(pass.notesTaken(), held.size());

    const QStringList library = names(state->tagLibrary());
    QCOMPARE(pass.tags().names(), library);
    QVERIFY(library.contains(u"zeta"_qs));
    QList<int> counts;
    for (const QString &tag : library)
        counts.append(pass.tags().count(tag));
    QCOMPARE(counts, state->tagCounts(library));
    QCOMPARE(pass.trashedCount(), state->trashedNoteCount());
    QStringList trashed;
    for (const NoteRecord &note : pass.trashedNotes())
        trashed.append(note.title);
    // The trash is listed with the latest update first: d at minute 7, g at 6 and b at 5. The
    // records were given in the order b, d, g, so an unsorted list would fail.
    QCOMPARE(trashed, (QStringList{u"d"_qs, u"g"_qs, u"b"_qs}));
    QCOMPARE(pass.trashedNotes(), state->notesInTrash());
}

void AppStateTagsTest::libraryCountsAndWords()
{
    FolderRecord folder = AppStateTest::folder(u"Folder"_qs);
    folder.tags = {u"work"_qs, u"zeta"_qs};
    const NoteRecord work = tagged(u"work note"_qs, folder.id, {u"Work"_qs, u"Alpha"_qs});
    const NoteRecord trashed = tagged(u"trashed"_qs, FolderRecord::trashFolderID, {u"work"_qs, u"binned"_qs});
    auto state = openWith({folder}, {work, trashed});
    state->setTagAliases({{u"work"_qs, {u"job"_qs}}, {u"alpha"_qs, {u"zeta"_qs, u"first"_qs}}});

    // The library keeps spellings that differ in case as separate entries, here "Work" from the
    // note and "work" from the folder and the trashed note. Tags found only on a trashed note or
    // only on a folder are listed too, though the counts below are 0 for them.
    QCOMPARE(names(state->tagLibrary()), (QStringList{u"Alpha"_qs, u"binned"_qs, u"Work"_qs, u"work"_qs, u"zeta"_qs}));
    QCOMPARE(state->tagCount(u"WORK"_qs), 1);
    QCOMPARE(state->tagCount(u"binned"_qs), 0);
    QCOMPARE(state->tagCount(u"zeta"_qs), 0);

    const QHash<QString, QString> words = state->allTagNamesOriginal();
    // The lookup key is lower case and the value is the spelling to show. Both "Work" and "work"
    // are in the library, and the one that comes first there supplies the value.
    QCOMPARE(words.value(u"work"_qs), u"Work"_qs);
    QCOMPARE(words.value(u"job"_qs), u"Work"_qs);
    QCOMPARE(words.value(u"first"_qs), u"Alpha"_qs);
    QCOMPARE(words.value(u"zeta"_qs), u"Alpha"_qs); // an earlier tag's alias wins over a later tag
    QCOMPARE(words.value(u"binned"_qs), u"binned"_qs);
    QCOMPARE(state->tagsForNote(work.id), work.tags);
    QVERIFY(state->tagsForNote(QUuid::createUuid()).isEmpty());
}

// The words are kept between calls; each change of tags, aliases or records
// shows in the very next call.
void AppStateTagsTest::tagWordsFollowEveryChange()
{
    FolderRecord folder = AppStateTest::folder(u"Folder"_qs);
    const NoteRecord work = tagged(u"work note"_qs, folder.id, {u"Work"_qs});
    auto state = openWith({folder}, {work});
    // The first call comes before any change, so the later checks would catch words kept from here
    // and not renewed.
    QCOMPARE(state->allTagNamesOriginal().keys(), QStringList{u"work"_qs});
    QCOMPARE(state->longestTagWordCount(), 1);

    QVERIFY(state->addTagToNote(work.id, u"Big Plot Point"_qs));
    QCOMPARE(state->allTagNamesOriginal().value(u"big plot point"_qs), u"Big Plot Point"_qs);
    // The longest name is counted in words, and "Big Plot Point" has three.
    QCOMPARE(state->longestTagWordCount(), 3);
    state->addAlias(u"job"_qs, u"Work"_qs);
    QCOMPARE(state->allTagNamesOriginal().value(u"job"_qs), u"Work"_qs);
    state->updateFolderTags(folder.id, {u"Setting"_qs});
    QCOMPARE(state->allTagNamesOriginal().value(u"setting"_qs), u"Setting"_qs);
    state->renameTag(u"Work"_qs, u"Day Job"_qs);
    // The rename must drop the old word as well as add the new one. The alias "job" moves along
    // with the tag, and it goes only when the aliases are cleared further down.
    QVERIFY(!state->allTagNamesOriginal().contains(u"work"_qs));
    QCOMPARE(state->allTagNamesOriginal().value(u"day job"_qs), u"Day Job"_qs);
    state->removeTagFromLibrary(u"Big Plot Point"_qs);
    QVERIFY(!state->allTagNamesOriginal().contains(u"big plot point"_qs));
    // With the three-word tag gone the longest is "Day Job" at two words, so the figure has to be
    // able to fall again and not only rise.
    QCOMPARE(state->longestTagWordCount(), 2);
    state->setTagAliases({});
    QVERIFY(!state->allTagNamesOriginal().contains(u"job"_qs));

    // Another project brings its own words.
    const QuillProjectRecord other = makeProject(u"Other"_qs, NotebookSnapshot{{}, {tagged(u"n"_qs, QUuid(), {u"Elsewhere"_qs})}, std::nullopt});
    state->refreshProjects();
    state->openProject(other.id, false);
    QCOMPARE(state->allTagNamesOriginal().keys(), QStringList{u"elsewhere"_qs});
}

void AppStateTagsTest::addTagToNote_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QStringList>("tags");

    // A successful add trims the tag and sorts the whole list without regard to case, which puts
    // "Work" last. The refused rows expect the original unsorted order, because a refusal must
    // leave the list as it was.
    QTest::newRow("new tag, trimmed and sorted") << u"  beta "_qs << true << QStringList{u"alpha"_qs, u"beta"_qs, u"Work"_qs};
    QTest::newRow("same tag, other case") << u"work"_qs << false << QStringList{u"Work"_qs, u"alpha"_qs};
    QTest::newRow("blank") << u" \n "_qs << false << QStringList{u"Work"_qs, u"alpha"_qs};
    QTest::newRow("50 characters") << QString(50, u'x') << true << QStringList{u"alpha"_qs, u"Work"_qs, QString(50, u'x')};
    QTest::newRow("51 characters") << QString(51, u'x') << false << QStringList{u"Work"_qs, u"alpha"_qs};
    // Each letter is an "e" followed by a combining accent. The limit of 50 therefore applies to
    // characters as a reader sees them, and a check on QString::size() would wrongly refuse this
    // tag.
    const QString accented = QString(u"e\u0301"_qs).repeated(50); // 100 code units, 50 characters
    QTest::newRow("50 accented letters") << accented << true << QStringList{u"alpha"_qs, accented, u"Work"_qs};
}

void AppStateTagsTest::addTagToNote()
{
    QFETCH(QString, tag);
    QFETCH(bool, added);
    QFETCH(QStringList, tags);
    const NoteRecord original = tagged(u"note"_qs, QUuid::createUuid(), {u"Work"_qs, u"alpha"_qs}, 0);
    auto state = openWith({}, {original});

    QCOMPARE(state->addTagToNote(original.id, tag), added);
    QCOMPARE(state->notes().first().tags, tags);
    // The update time must move on exactly when a tag was added, so a refused tag doesn't make the
    // note look edited.
    QCOMPARE(state->notes().first().updatedAt > original.updatedAt, added);
    QCOMPARE(loadNotebook(m_project).notes.first().tags, tags);
    QVERIFY(!state->addTagToNote(QUuid::createUuid(), u"x"_qs));
}

void AppStateTagsTest::tagFilterMatchesAllTagsIgnoringCase()
{
    const FolderRecord collapsed = folder(u"Collapsed"_qs);
    // The trashed note has the latest time and both tags, so it would come first if the trash were
    // not left out. The tag " work" has a leading space and must not match, since the filter
    // ignores case but doesn't trim.
    auto state = openWith({collapsed}, {tagged(u"both"_qs, collapsed.id, {u"Work"_qs, u"urgent"_qs}, 1),
                                        tagged(u"one"_qs, collapsed.id, {u"work"_qs}, 5),
                                        tagged(u"spaced"_qs, collapsed.id, {u" work"_qs}, 6),
                                        tagged(u"trashed"_qs, FolderRecord::trashFolderID, {u"work"_qs, u"urgent"_qs}, 9),
                                        tagged(u"tie"_qs, collapsed.id, {u"WORK"_qs}, 5)});
    QVERIFY(state->tagFilteredBinderRows().isEmpty());

    state->toggleTagFilter(u"work"_qs);
    // The rows come latest first: "one" and "tie" at minute 5, then "both" at minute 1. The two
    // equal times must come out in a fixed order.
    QCOMPARE(titles(state->tagFilteredBinderRows()), (QStringList{u"one"_qs, u"tie"_qs, u"both"_qs}));
    // A second tag narrows the result, because a note has to carry every active tag. Only "both"
    // has "urgent".
    state->toggleTagFilter(u"URGENT"_qs);
    QCOMPARE(titles(state->tagFilteredBinderRows()), QStringList{u"both"_qs});

    // The set can hold two spellings of one tag. One toggle in any case must take both out, or the
    // filter would stay on after the user switched it off.
    state->setActiveTagFilter({u"work"_qs, u"Work"_qs});
    state->toggleTagFilter(u"WORK"_qs);
    QVERIFY(state->activeTagFilter().isEmpty());
    state->toggleTagFilter(u"Work"_qs);
    QCOMPARE(state->activeTagFilter(), QSet<QString>{u"Work"_qs});
}

void AppStateTagsTest::colorsLoadAndSave()
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setData(u"tagColors.v2"_qs, R"({"Work":"#FF0000","idea":"#00FF00"})");
    {
        AppState state;
        QCOMPARE(state.tagColorHexes().value(u"Work"_qs), u"#FF0000"_qs); // stored keys are taken as they are
        // Setting the colours replaces the whole map, so "Work" must be missing from what is saved
        // below, not merged with the new entry.
        state.setTagColorHexes({{u"idea"_qs, u"#0000FF"_qs}});
        state.saveTagColors();
    }
    QCOMPARE(storedJson(u"tagColors.v2"_qs), (QJsonObject{{u"idea"_qs, u"#0000FF"_qs}}));
    QCOMPARE(AppState().tagColorHexes().value(u"idea"_qs), u"#0000FF"_qs);

    // In turn these are a colour that is not a string, an array where an object is expected, and
    // JSON that breaks off. Each must load as no colours.
    for (const QByteArray &broken : {QByteArray(R"({"idea":7})"), QByteArray("[]"), QByteArray("{")}) {
        defaults.setData(u"tagColors.v2"_qs, broken);
        QVERIFY(AppState().tagColorHexes().isEmpty());
    }
    // The text is valid JSON, but it is stored as a string and not as data, and the loader must
    // accept only data.
    defaults.setString(u"tagColors.v2"_qs, u"{\"idea\":\"#000000\"}"_qs);
    QVERIFY(AppState().tagColorHexes().isEmpty());
}

void AppStateTagsTest::aliasesAreNormalisedAndGuarded()
{
    // Loading trims and lower-cases the tag name. " Ops" repeats "ops" and "work" is the tag
    // itself, so both are dropped, and "empty" disappears because no usable alias is left for it.
    // That leaves one tag with the single alias "ops".
    UserDefaults::standard().setData(u"tagAliases.v1"_qs, R"({" Work ":["ops"," Ops","work",""],"empty":[" "]})");
    const NoteRecord work = tagged(u"work"_qs, QUuid::createUuid(), {u"Work"_qs});
    const NoteRecord home = tagged(u"home"_qs, QUuid::createUuid(), {u"Home"_qs});
    auto state = openWith({}, {work, home});
    QCOMPARE(state->tagAliases(), (AppState::AliasMap{{u"work"_qs, {u"ops"_qs}}}));
    QCOMPARE(state->aliases(u" WORK"_qs), QStringList{u"ops"_qs});

    state->addAlias(u"  job "_qs, u"Work"_qs);
    // The new alias is trimmed and sorted in ahead of "ops". The next line shows that addAlias()
    // stores the change by itself, with no separate save call.
    QCOMPARE(state->aliases(u"work"_qs), (QStringList{u"job"_qs, u"ops"_qs}));
    QCOMPARE(storedJson(u"tagAliases.v1"_qs).value(u"work"_qs).toArray().size(), 2);

    state->addAlias(u"OPS"_qs, u"work"_qs);   // already this tag's alias
    state->addAlias(u"home"_qs, u"Work"_qs);  // another tag's name
    state->addAlias(u"Job"_qs, u"Home"_qs);   // another tag's alias
    state->addAlias(u"work"_qs, u"Work"_qs);  // the tag itself
    state->addAlias(u"   "_qs, u"Work"_qs);
    QCOMPARE(state->tagAliases(), (AppState::AliasMap{{u"work"_qs, {u"job"_qs, u"ops"_qs}}}));

    state->removeAlias(u"JOB"_qs, u"Work"_qs);
    // Taking away the last alias must remove the tag's entry too, both in memory and in the stored
    // object, and not leave an empty list behind.
    state->removeAlias(u"ops"_qs, u"work"_qs);
    QVERIFY(state->tagAliases().isEmpty());
    QVERIFY(storedJson(u"tagAliases.v1"_qs).isEmpty());
}

void AppStateTagsTest::autoTagSettingsRoundTrip()
{
    {
        AppState state;
        QVERIFY(state.autoTagEnabled());
        QVERIFY(state.autoTagExceptions().isEmpty());
        state.setAutoTagEnabled(false);
        state.setAutoBoldTagWords(true);
        state.setAutoTagFontSizeDelta(80);
        state.saveAutoTagSettings();
        // The value set here stays at 80 in memory, while the stored one is cut to 72. The limit
        // therefore shows only in the defaults and in the next AppState that reads them.
        QCOMPARE(state.autoTagFontSizeDelta(), 80.0);
    }
    UserDefaults &defaults = UserDefaults::standard();
    QCOMPARE(defaults.doubleValue(u"autoTag.fontSizeDelta"_qs), 72.0);
    AppState relaunched;
    QVERIFY(!relaunched.autoTagEnabled());
    QVERIFY(relaunched.autoBoldTagWords());
    QCOMPARE(relaunched.autoTagFontSizeDelta(), 72.0);

    // This key is removed so that finding it again below proves that adding one exception writes
    // the full group of settings, the aliases included, and not just the exception list.
    defaults.removeObject(u"autoTag.italicWords"_qs);
    relaunched.addAutoTagException(u"Idea"_qs);
    QCOMPARE(defaults.stringListValue(u"autoTag.exceptions"_qs), QStringList{u"Idea"_qs});
    for (const char *key : {"autoTag.enabled", "autoTag.colorWords", "autoTag.capitalizeWords", "autoTag.increaseFontSize",
                            "autoTag.fontSizeDelta", "autoTag.boldWords", "autoTag.italicWords", "autoTag.underlineWords",
                            "autoTag.exceptions", "tagAliases.v1"})
        QVERIFY2(defaults.contains(QLatin1String(key)), key);

    // With the key gone, any write would bring it back. "IDEA" is already excluded as "Idea", so
    // adding it must do nothing, not even save.
    defaults.removeObject(u"autoTag.exceptions"_qs);
    relaunched.addAutoTagException(u"IDEA"_qs);
    QVERIFY(!defaults.contains(u"autoTag.exceptions"_qs));
    QVERIFY(relaunched.isTagExcludedFromAutoColor(u"idea"_qs));
    // The exclusion check ignores case but doesn't trim, so a leading space makes it a different
    // word.
    QVERIFY(!relaunched.isTagExcludedFromAutoColor(u" idea"_qs));
}

void AppStateTagsTest::autoTagSettingsReadStoredTypes_data()
{
    QTest::addColumn<QVariant>("enabled");
    QTest::addColumn<bool>("expectedEnabled");
    QTest::addColumn<QVariant>("delta");
    QTest::addColumn<double>("expectedDelta");
    QTest::addColumn<QVariant>("exceptions");
    QTest::addColumn<QStringList>("expectedExceptions");

    const QStringList none;
    QTest::newRow("typed values") << QVariant(false) << false << QVariant(5.5) << 5.5
                                  << QVariant(QVariantList{u"a"_qs, u"b"_qs}) << QStringList{u"a"_qs, u"b"_qs};
    // This row and the next also cover the range of the font size delta: 100 is cut to 72 and -5
    // is raised to 0. An invalid QVariant means that no exceptions are stored for the row.
    QTest::newRow("number 1 as a switch") << QVariant(qlonglong(1)) << true << QVariant(100.0) << 72.0 << QVariant() << none;
    QTest::newRow("number 0 as a switch") << QVariant(qlonglong(0)) << false << QVariant(-5.0) << 0.0 << QVariant() << none;
    // NaN must become a usable number, here 72, and not reach the font size. One entry that is not
    // a string makes the whole exception list void, so "a" is not kept either.
    QTest::newRow("string as a switch") << QVariant(u"no"_qs) << false << QVariant(std::numeric_limits<double>::quiet_NaN()) << 72.0
                                        << QVariant(QVariantList{u"a"_qs, qlonglong(2)}) << none;
    QTest::newRow("text delta") << QVariant(u"YES"_qs) << true << QVariant(u"12"_qs) << 12.0 << QVariant(u"a"_qs) << none;
}

void AppStateTagsTest::autoTagSettingsReadStoredTypes()
{
    QFETCH(QVariant, enabled);
    QFETCH(bool, expectedEnabled);
    QFETCH(QVariant, delta);
    QFETCH(double, expectedDelta);
    QFETCH(QVariant, exceptions);
    QFETCH(QStringList, expectedExceptions);
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setValue(u"autoTag.enabled"_qs, enabled);
    defaults.setValue(u"autoTag.fontSizeDelta"_qs, delta);
    // An invalid variant leaves the key unset, which tests a missing list and not a stored empty
    // one.
    if (exceptions.isValid())
        defaults.setValue(u"autoTag.exceptions"_qs, exceptions);

    AppState state;
    QCOMPARE(state.autoTagEnabled(), expectedEnabled);
    QCOMPARE(state.autoTagFontSizeDelta(), expectedDelta);
    QCOMPARE(state.autoTagExceptions(), expectedExceptions);
}

void AppStateTagsTest::renameTag()
{
    FolderRecord folder = AppStateTest::folder(u"Folder"_qs);
    folder.tags = {u"LATER"_qs, u"keep"_qs};
    const NoteRecord both = tagged(u"both"_qs, folder.id, {u"a"_qs, u"b"_qs, u"later"_qs});
    const NoteRecord untouched = tagged(u"untouched"_qs, folder.id, {u"other"_qs});
    auto state = openWith({folder}, {both, untouched});
    // Both the old and the new name have a colour, so the rename has to settle a clash: the
    // renamed tag's #111111 replaces the #222222 that "soon" had.
    state->setTagColorHexes({{u"later"_qs, u"#111111"_qs}, {u"soon"_qs, u"#222222"_qs}});
    state->setTagAliases({{u"later"_qs, {u"afterwards"_qs}}});
    state->setActiveTagFilter({u"Later"_qs, u"other"_qs});

    state->renameTag(u"Idea"_qs, u"idea"_qs); // case alone: nothing
    state->renameTag(u""_qs, u"x"_qs);
    state->renameTag(u"later"_qs, u"   "_qs);
    QCOMPARE(state->notes().first().tags, both.tags);

    // The new name is trimmed, and its capital S is kept on notes, folders and in the filter,
    // while the colour and alias maps use the lower-case key "soon".
    state->renameTag(u"later"_qs, u"  Soon "_qs);
    QCOMPARE(state->notes().at(0).tags, (QStringList{u"a"_qs, u"b"_qs, u"Soon"_qs}));
    QVERIFY(state->notes().at(0).updatedAt > both.updatedAt);
    // Only notes that carried the tag get a new update time. Touching the others would reorder
    // lists that sort by it.
    QCOMPARE(state->notes().at(1).updatedAt, untouched.updatedAt);
    const FolderRecord *renamedFolder = nullptr;
    for (const FolderRecord &record : state->folders()) {
        if (record.id == folder.id)
            renamedFolder = &record;
    }
    QVERIFY(renamedFolder);
    QCOMPARE(renamedFolder->tags, (QStringList{u"keep"_qs, u"Soon"_qs}));
    QCOMPARE(state->tagColorHexes(), (QMap<QString, QString>{{u"soon"_qs, u"#111111"_qs}}));
    QCOMPARE(state->tagAliases(), (AppState::AliasMap{{u"soon"_qs, {u"afterwards"_qs}}}));
    QCOMPARE(state->activeTagFilter(), (QSet<QString>{u"Soon"_qs, u"other"_qs}));
    QCOMPARE(storedJson(u"tagColors.v2"_qs).value(u"soon"_qs).toString(), u"#111111"_qs);
    QCOMPARE(loadNotebook(m_project).notes.first().tags, (QStringList{u"a"_qs, u"b"_qs, u"Soon"_qs}));

    // Merging into an existing tag leaves one.
    state->renameTag(u"a"_qs, u"b"_qs);
    QCOMPARE(state->notes().at(0).tags, (QStringList{u"b"_qs, u"Soon"_qs}));
    // A name too long for a tag is refused: nothing loses the tag.
    state->setTagColorHexes({{u"b"_qs, u"#333333"_qs}});
    // The refusal has to come before any part is changed. If the old tag were taken off first and
    // the new one then turned down, the note would lose its tag and the colour its key.
    state->renameTag(u"b"_qs, QString(51, u'z'));
    QCOMPARE(state->notes().at(0).tags, (QStringList{u"b"_qs, u"Soon"_qs}));
    QCOMPARE(state->tagColorHexes(), (QMap<QString, QString>{{u"b"_qs, u"#333333"_qs}}));
    QCOMPARE(loadNotebook(m_project).notes.first().tags, (QStringList{u"b"_qs, u"Soon"_qs}));
    // Fifty characters are still a tag.
    state->renameTag(u"b"_qs, QString(50, u'z'));
    QCOMPARE(state->notes().at(0).tags, (QStringList{u"Soon"_qs, QString(50, u'z')}));
}

void AppStateTagsTest::removeTagFromLibrary()
{
    FolderRecord folder = AppStateTest::folder(u"Folder"_qs);
    folder.tags = {u"Work"_qs};
    // The tag is there twice in different case, so removal must take out each match and not stop
    // at the first.
    const NoteRecord note = tagged(u"note"_qs, folder.id, {u"work"_qs, u"zed"_qs, u"WORK"_qs});
    auto state = openWith({folder}, {note});
    state->setTagColorHexes({{u"work"_qs, u"#123456"_qs}});
    state->setTagAliases({{u"work"_qs, {u"job"_qs}}});
    state->setActiveTagFilter({u"Work"_qs, u"zed"_qs});

    state->removeTagFromLibrary(u" work "_qs); // untrimmed: matches nothing
    QCOMPARE(state->notes().first().tags, note.tags);

    state->removeTagFromLibrary(u"WORK"_qs);
    QCOMPARE(state->notes().first().tags, QStringList{u"zed"_qs});
    // Unlike a rename, removing a tag from the library leaves the note's update time alone, even
    // though its tag list has changed.
    QCOMPARE(state->notes().first().updatedAt, note.updatedAt);
    QVERIFY(state->folders().first().tags.isEmpty());
    // The removed tag must leave the active filter as well. Left in, it would match no note and
    // the filtered list would stay empty.
    QCOMPARE(state->activeTagFilter(), QSet<QString>{u"zed"_qs});
    QVERIFY(state->tagColorHexes().isEmpty());
    QVERIFY(state->tagAliases().isEmpty());
    QVERIFY(storedJson(u"tagColors.v2"_qs).isEmpty());
    QCOMPARE(loadNotebook(m_project).notes.first().tags, QStringList{u"zed"_qs});
}

// The class is declared with Q_OBJECT in a .cpp file, so the moc output has to be included below,
// after the full class definition.
QUILLSTEAD_TEST_MAIN(AppStateTagsTest)
#include "tst_AppStateTags.moc"
