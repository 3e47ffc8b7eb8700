/*
 * Exercises project search, body replacement and note lookup through AppState. Tests describe
 * folders and notes as records, hand them to openProjectWith, call the state it returns, then
 * check what that state answers or what a fresh read of the store gives after noteOnDisk or
 * reopen. Search results are flattened to short labels, so one list comparison covers both what
 * was found and its order. Tests with a _data twin run once for each row of that table.
 */
#include "support/TestImages.h"

#include "AppStateOperationsFixture.h"

#include "Models/Records/QuillNoteImageAttachment.h"
#include "Models/Records/TextAttachment.h"

#include "State/Workspace/Search/ProjectSearchRanking.h"

#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/RichText/RichNoteContentPayload.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"

#include <QDir>
#include <QTextBlock>
#include <QTextCursor>

using namespace AppStateTest;

namespace {

// The text goes between the RTF braces without escaping, so callers must pass plain ASCII with no
// braces or backslashes, as in "Plan B".
QByteArray rtfTitle(const QString &text)
{
    return "{\\rtf1\\ansi " + text.toUtf8() + "}";
}

// Gives "n:" and the title for a note, or "f:", the name and the note count for a folder, so a
// folder Plan holding four notes reads "f:Plan/4". A null noteRecord() is what marks a folder hit,
// and folderHit() is then dereferenced unchecked. An untitled note comes out as a bare "n:".
QString label(const ProjectSearchResult &result)
{
    if (const NoteRecord *note = result.noteRecord())
        return u"n:"_qs + note->title;
    return u"f:"_qs + result.folderHit()->folder.name + u'/' + QString::number(result.folderHit()->noteCount);
}

// "Hello" in bold, then " world" in plain text, as a rich payload.
QByteArray boldHelloPayload()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(u"Hello"_qs, bold);
    // The plain format has to be passed explicitly. Without it insertText would go on in the
    // cursor's current format, which is bold after the first insert.
    cursor.insertText(u" world"_qs, QTextCharFormat());
    return *AttachmentManager::archivePayload(document);
}

QByteArray pngBytes()
{
    return TestImages::encoded(QSize(8, 8), Qt::darkCyan);
}

} // namespace

class AppStateSearchTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and again before each data row, so every row starts from
    // a reset workspace.
    void init() { resetWorkspace(); }

    void searchScoresAndOrder();
    void searchMatching_data();
    void searchMatching();
    void searchLimitKeepsTheBestInOrder();
    void replacePlainBody_data();
    void replacePlainBody();
    void replaceKeepsFormatting();
    void replaceTurnsAttachmentsIntoSpaces();
    void replaceFallsBackToRTF();
    void replaceWithoutMatchLeavesNoteAlone();
    void replaceAcrossProject();
    void titleLookup();
    void pdfNotes();
    void notesOfAnotherProject();
    void anotherProjectsDamagedStoreIsLeftAlone();
};

void AppStateSearchTest::searchScoresAndOrder()
{
    FolderRecord planning = folder(u"Planning"_qs);
    FolderRecord richOnly = folder(u"zz"_qs);
    // The name "zz" does not contain the query, so only the RTF title can bring this folder up. It
    // is expected below all plain-text matches.
    richOnly.titleRTF = rtfTitle(u"Plan"_qs);
    FolderRecord both = folder(u"Plan"_qs);
    both.titleRTF = rtfTitle(u"plan"_qs);
    FolderRecord alpha = folder(u"alpha plan"_qs);
    NoteRecord projectPlan = note(u"Project plan"_qs, planning.id, 1);
    NoteRecord plans = note(u"PLANS"_qs, planning.id, 5);
    NoteRecord richNote = note(u"x"_qs, alpha.id, 9);
    richNote.titleRTF = rtfTitle(u"Plan B"_qs);
    NoteRecord bothNote = note(u"plan"_qs, alpha.id, 0);
    bothNote.titleRTF = rtfTitle(u"plan"_qs);
    // Listed by its first line, and found by it; a body under a title is not searched.
    NoteRecord bodyOnly = note(QString(), alpha.id, 9);
    bodyOnly.body = u"\n  Planted seeds\nplan"_qs;
    NoteRecord bodyUnderTitle = note(u"Seeds"_qs, alpha.id, 9);
    bodyUnderTitle.body = u"plan"_qs;
    // Notes in the Trash are searched too. This one has the earliest time, minute 0, and so ends
    // the plain-text matches.
    NoteRecord trashed = note(u"old plan"_qs, FolderRecord::trashFolderID, 0);
    auto opened = openProjectWith({planning, richOnly, both, alpha},
                                  {projectPlan, plans, richNote, bothNote, bodyOnly, bodyUnderTitle, trashed});

    QStringList labels;
    // The query is trimmed and compared without regard to case, so " Plan \n" finds the same as
    // "plan".
    for (const ProjectSearchResult &result : opened->state->projectSearchResults(u" Plan \n"_qs))
        labels.append(label(result));
    // Matches fall into three groups: in both the plain and the RTF title (Plan, plan), in the
    // plain text alone, and in the RTF title alone (zz, x). In each group the folders come before
    // the notes, and the notes of the middle group run newest first, at minutes 9, 5, 1 and 0. The
    // bare "n:" is bodyOnly. The folder "alpha plan" counts four notes although one of them,
    // Seeds, is no result itself.
    QCOMPARE(labels, (QStringList{u"f:Plan/0"_qs, u"n:plan"_qs, u"f:alpha plan/4"_qs, u"f:Planning/2"_qs, u"n:"_qs,
                                  u"n:PLANS"_qs, u"n:Project plan"_qs, u"n:old plan"_qs, u"f:zz/0"_qs, u"n:x"_qs}));
    // A query of nothing but white space is empty once trimmed and must find nothing, not match
    // every name.
    QVERIFY(opened->state->projectSearchResults(u" \n\t"_qs).isEmpty());
    // The note in the Trash was found above, but the word "trash" brings up no folder hit.
    QVERIFY(opened->state->projectSearchResults(u"trash"_qs).isEmpty());
}

void AppStateSearchTest::searchMatching_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");
    // U+0301 is a combining accent: "e" followed by it is canonically equal to the single
    // character "é". Title and query therefore have to be brought to one form before they are
    // compared; the next row checks the other direction.
    QTest::newRow("decomposed title, composed query") << u"Cafe\u0301 notes"_qs << u"café"_qs << true;
    QTest::newRow("composed title, decomposed query") << u"Café"_qs << u"CAFE\u0301"_qs << true;
    QTest::newRow("no accent folding") << u"Cafe"_qs << u"café"_qs << false;
    // In decomposed form "é" begins with a plain "e", so a unit by unit search would find "cafe"
    // in the first four units. A match may not end between a letter and its accent.
    QTest::newRow("never half a character") << u"Café"_qs << u"cafe"_qs << false;
    QTest::newRow("inner spaces must match") << u"project plan"_qs << u"project  plan"_qs << false;
    // Lower-casing turns the capital sharp s into the single letter "ß", which makes the two
    // equal. Upper-casing the query would give "SS" instead.
    QTest::newRow("capital sharp s folds to lower") << u"STRAẞE"_qs << u"straße"_qs << true;
}

void AppStateSearchTest::searchMatching()
{
    QFETCH(QString, title);
    QFETCH(QString, query);
    QFETCH(bool, found);
    auto opened = openProjectWith({}, {note(title, QUuid())});
    // The project holds a single note, so the number of results alone tells whether its title
    // matched.
    QCOMPARE(opened->state->projectSearchResults(query).size(), found ? 1 : 0);
}

// The results panel asks for its first rows only: they are the first rows of
// the whole ranking, ties (same score, same time, same name) in found order.
void AppStateSearchTest::searchLimitKeepsTheBestInOrder()
{
    FolderRecord first = folder(u"Plan"_qs);
    FolderRecord second = folder(u"plan"_qs);
    FolderRecord other = folder(u"Other"_qs);
    QList<NoteRecord> notes;
    // The odd four notes go into Plan and the even five into Other, a folder the query does not
    // match. With i % 3 as the minute, three notes share each time, so time alone cannot settle
    // their order.
    for (int i = 0; i < 9; ++i)
        notes.append(note(u"plan %1"_qs.arg(i), i % 2 ? first.id : other.id, i % 3));
    auto opened = openProjectWith({first, second, other}, notes);

    QStringList whole;
    for (const ProjectSearchResult &result : opened->state->projectSearchResults(u"plan"_qs))
        whole.append(label(result));
    // Nine notes and the two folders named plan; Other is left out.
    QCOMPARE(whole.size(), 11);
    // The two folder names differ only in case, so they count as the same name and keep the order
    // in which they were passed.
    QCOMPARE(whole.first(2), (QStringList{u"f:Plan/4"_qs, u"f:plan/0"_qs}));
    // The range covers an empty request and one beyond the end: mid() clips, so a limit of 12
    // expects the same 11 rows as a limit of 11.
    for (int limit = 0; limit <= 12; ++limit) {
        QStringList limited;
        for (const ProjectSearchResult &result :
             ProjectSearchRanking::bestResults(opened->state->notes(), opened->state->folders(), u"plan"_qs, limit))
            limited.append(label(result));
        QCOMPARE(limited, whole.mid(0, limit));
    }
}

void AppStateSearchTest::replacePlainBody_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("all");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("result");
    // The three matches sit at 1, 3 and 5, and the search goes on after each inserted "aa". If it
    // looked at its own insertions it would find a new "a" every time and not end.
    QTest::newRow("inserted text is not searched again") << u"banana"_qs << u"a"_qs << u"aa"_qs << true << 3 << u"baanaanaa"_qs;
    // The match at 0 uses up two letters and the search resumes at 2, where a single "a" is left.
    QTest::newRow("no overlaps") << u"aaa"_qs << u"aa"_qs << u"x"_qs << true << 1 << u"xa"_qs;
    QTest::newRow("first only") << u"plan, Plan, PLAN"_qs << u"plan"_qs << u"idea"_qs << false << 1 << u"idea, Plan, PLAN"_qs;
    // The spaces around the query are trimmed. Kept, they would rule out a match here, since
    // commas follow the first two words.
    QTest::newRow("case ignored") << u"plan, Plan, PLAN"_qs << u" PLAN "_qs << u"x"_qs << true << 3 << u"x, x, x"_qs;
    QTest::newRow("accent kept") << u"café"_qs << u"cafe"_qs << u"x"_qs << true << 0 << u"café"_qs;
    QTest::newRow("accented capitals") << u"café"_qs << u"CAFÉ"_qs << u"tea"_qs << true << 1 << u"tea"_qs;
    // The composed query covers five stored units, "cafe" and its accent. All five must go, or the
    // accent would be left to settle on "tea".
    QTest::newRow("decomposed text") << u"cafe\u0301 noir"_qs << u"café"_qs << u"tea"_qs << true << 1 << u"tea noir"_qs;
    QTest::newRow("empty replacement deletes") << u"one two one"_qs << u"one"_qs << QString() << true << 2 << u" two "_qs;
    QTest::newRow("blank query") << u"text"_qs << u" \n"_qs << u"x"_qs << true << 0 << u"text"_qs;
    // Each emoji is two UTF-16 units, so replacing one has to remove the whole pair.
    QTest::newRow("emoji and surrogates") << u"a😀b😀"_qs << u"😀"_qs << u"-"_qs << true << 2 << u"a-b-"_qs;
}

void AppStateSearchTest::replacePlainBody()
{
    QFETCH(QString, body);
    QFETCH(QString, query);
    QFETCH(QString, replacement);
    QFETCH(bool, all);
    QFETCH(int, count);
    QFETCH(QString, result);
    NoteRecord original = note(u"Note"_qs, QUuid());
    original.body = body;
    auto opened = openProjectWith({}, {original});
    // The clock moves on after the note got its time, so a stored time equal to clock.now can only
    // come from the replacement.
    opened->clock.advance(10);

    QCOMPARE(opened->state->replaceBodyText(original.id, query, replacement, all), count);
    const NoteRecord stored = *opened->noteOnDisk(original.id);
    QCOMPARE(stored.body, result);
    // A plain note stays plain: replacing text gives it neither RTF nor a rich payload.
    QVERIFY(!stored.bodyRTF && !stored.richContentPayload);
    // A call that replaces nothing must leave the note's time as it was, otherwise a fruitless
    // search would move the note up in lists ordered by date.
    QCOMPARE(stored.updatedAt, count ? opened->clock.now : original.updatedAt);
    // One call makes one history entry, however many matches it replaced: "banana" has three
    // replacements and still a single entry.
    QCOMPARE(opened->history(original.id).size(), count ? 1 : 0);
}

void AppStateSearchTest::replaceKeepsFormatting()
{
    NoteRecord original = note(u"Rich"_qs, QUuid());
    // The word "hello" does not occur in this text, so a count of 1 also proves that the search
    // reads the rich payload.
    original.body = u"stale plain text"_qs; // rebuilt from the rich text
    original.richContentPayload = boldHelloPayload();
    // These two payloads are arbitrary bytes. They must come through the replacement unchanged,
    // although the rich payload beside them is rewritten.
    original.editorTypingAttributesPayload = QByteArray("typing");
    original.shapesPayload = QByteArray("shapes");
    auto opened = openProjectWith({}, {original});

    QCOMPARE(opened->state->replaceBodyText(original.id, u"hello"_qs, u"Goodbye"_qs, true), 1);
    opened->reopen();
    const NoteRecord stored = *opened->state->noteWithContent(original.id);
    QCOMPARE(stored.body, u"Goodbye world"_qs);
    QCOMPARE(stored.editorTypingAttributesPayload, original.editorTypingAttributesPayload);
    QCOMPARE(stored.shapesPayload, original.shapesPayload);
    const auto document = AttachmentManager::attributedString(stored.richContentPayload);
    QVERIFY(document);
    QCOMPARE(document->toPlainText(), u"Goodbye world"_qs);
    QTextCursor cursor(document.get());
    // A cursor reports the format of the character before it, so position 7 reads the last letter
    // of "Goodbye".
    cursor.setPosition(7); // after "Goodbye": the inserted text is bold
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
    // Position 9 lies after the "w" of "world", in the run that was plain from the start.
    cursor.setPosition(9);
    QVERIFY(cursor.charFormat().fontWeight() != int(QFont::Bold));
    // The RTF copy has to be written along with the payload and say the same, because it is what
    // replacement turns to when the payload cannot be read; see replaceFallsBackToRTF.
    QVERIFY(stored.bodyRTF);
    const auto fromRTF = RtfDocumentReader::read(*stored.bodyRTF);
    QCOMPARE(fromRTF->toPlainText(), u"Goodbye world"_qs);
}

void AppStateSearchTest::replaceTurnsAttachmentsIntoSpaces()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(u"a "_qs);
    auto image = std::make_shared<QuillNoteImageAttachment>(pngBytes());
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), TextAttachment::objectFormat(image));
    // U+2028 is a line separator inside one paragraph. It must reach the plain body as a newline.
    cursor.insertText(u" b\u2028c"_qs);
    NoteRecord original = note(u"Picture"_qs, QUuid());
    original.richContentPayload = AttachmentManager::archivePayload(document);
    auto opened = openProjectWith({}, {original});

    QCOMPARE(opened->state->replaceBodyText(original.id, u"b"_qs, u"B"_qs, true), 1);
    const NoteRecord stored = *opened->noteOnDisk(original.id);
    // The three spaces are the one after "a", the one standing for the picture and the one before
    // "b".
    QCOMPARE(stored.body, u"a   B\nc"_qs);
    const auto reread = AttachmentManager::attributedString(stored.richContentPayload);
    QVERIFY(reread);
    // The picture becomes a space only in the plain body. In the rich payload its placeholder
    // character must still be there, or the replacement would have deleted the picture.
    QCOMPARE(reread->toRawText().count(QChar::ObjectReplacementCharacter), 1);
}

void AppStateSearchTest::replaceFallsBackToRTF()
{
    NoteRecord otherVersion = note(u"Other version"_qs, QUuid());
    RichNoteContentPayload future;
    // Version 1 is what the replacement writes, as checked below. This payload claims version 2
    // and its archive is no readable document, so the text has to come from bodyRTF.
    future.version = 2;
    future.archiveData = "whatever";
    otherVersion.richContentPayload = future.toJson();
    otherVersion.bodyRTF = QByteArray("{\\rtf1\\ansi {\\i tea} time}");
    otherVersion.body = u"tea time"_qs;
    auto opened = openProjectWith({}, {otherVersion});

    QCOMPARE(opened->state->replaceBodyText(otherVersion.id, u"TEA"_qs, u"coffee"_qs, true), 1);
    const NoteRecord stored = *opened->noteOnDisk(otherVersion.id);
    QCOMPARE(stored.body, u"coffee time"_qs);
    // The payload that could not be used is replaced by one in the current version, built from the
    // RTF.
    QCOMPARE(RichNoteContentPayload::fromJson(*stored.richContentPayload)->version, 1);
    const auto document = AttachmentManager::attributedString(stored.richContentPayload);
    QCOMPARE(document->toPlainText(), u"coffee time"_qs);
    // The first fragment of the first block is "coffee", which takes over the italics of the "tea"
    // it replaced.
    QVERIFY(document->begin().begin().fragment().charFormat().fontItalic());
}

void AppStateSearchTest::replaceWithoutMatchLeavesNoteAlone()
{
    NoteRecord original = note(u"Rich"_qs, QUuid());
    original.richContentPayload = boldHelloPayload();
    auto opened = openProjectWith({}, {original});
    const NoteRecord before = *opened->state->noteWithContent(original.id);
    // Counts currentProjectChanged; neither call below may cause it to be emitted.
    QSignalSpy saves(opened->state.get(), &AppState::currentProjectChanged);
    QCOMPARE(opened->state->replaceBodyText(original.id, u"absent"_qs, u"x"_qs, true), 0);
    // An id that belongs to no note gives 0, the same as a note without a match.
    QCOMPARE(opened->state->replaceBodyText(QUuid::createUuid(), u"hello"_qs, u"x"_qs, true), 0);
    QCOMPARE(saves.count(), 0);
    QCOMPARE(*opened->state->noteWithContent(original.id), before);
}

void AppStateSearchTest::replaceAcrossProject()
{
    NoteRecord first = note(u"first"_qs, QUuid());
    first.body = u"red, red"_qs;
    NoteRecord trashed = note(u"trashed"_qs, FolderRecord::trashFolderID);
    trashed.body = u"Red"_qs;
    NoteRecord pdf = note(u"pdf"_qs, QUuid());
    pdf.body = u"red pdf"_qs;
    // A note with an embedded PDF still has a body of its own, and the replacement covers it like
    // any other.
    pdf.embeddedFileType = u"com.adobe.pdf"_qs;
    pdf.embeddedFileAssetID = JsonCodec::uuidString(QUuid::createUuid());
    const NoteRecord untouched = note(u"blue"_qs, QUuid());
    auto opened = openProjectWith({}, {first, trashed, pdf, untouched});
    opened->clock.advance(10);
    QuillProjectRecord project = *opened->state->currentProject();
    // The manifest is given an old date on disk, and the state reads the list again to pick it up.
    // Any later rewrite then shows as a date after at(-1000).
    project.updatedAt = at(-1000);
    QVERIFY(ProjectLibraryController::saveManifest(project).ok());
    opened->state->refreshProjects();

    // The manifest is not rewritten while the notes are; it follows once
    // the project list is read again.
    QList<QDateTime> manifestTimesWhileReplacing;
    const QMetaObject::Connection watch = QObject::connect(opened->state.get(), &AppState::notesChanged, [&] {
        manifestTimesWhileReplacing.append(ProjectLibraryController::loadProjects().first().updatedAt);
    });
    // Two matches in the first note and one each in the trashed note and the PDF note.
    QCOMPARE(opened->state->replaceAllBodyMatchesInProject(u"red"_qs, u"green"_qs), 4);
    QObject::disconnect(watch);
    // Three notes changed, so notesChanged came three times, and at each of them the manifest on
    // disk still had its old date.
    QCOMPARE(manifestTimesWhileReplacing, QList<QDateTime>(3, at(-1000)));
    opened->state->refreshProjects();
    QVERIFY(ProjectLibraryController::loadProjects().first().updatedAt > at(-1000));
    opened->reopen();
    QCOMPARE(opened->state->noteWithContent(first.id)->body, u"green, green"_qs);
    QCOMPARE(opened->state->noteWithContent(trashed.id)->body, u"green"_qs);
    QCOMPARE(opened->state->noteWithContent(pdf.id)->body, u"green pdf"_qs);
    // A note without a match keeps its time even though the project around it was changed.
    QCOMPARE(findNote(*opened->state, untouched.id)->updatedAt, untouched.updatedAt);
}

void AppStateSearchTest::titleLookup()
{
    NoteRecord titled = note(u"Notes"_qs, FolderRecord::trashFolderID);
    NoteRecord byBody = note(QString(), QUuid());
    byBody.body = u"\n  Ideas  \nmore"_qs;
    NoteRecord empty = note(QString(), QUuid());
    empty.body = QString();
    auto opened = openProjectWith({}, {titled, byBody, empty});
    const AppState &state = *opened->state;
    // The lookup trims the title, ignores case and also finds notes in the Trash.
    QCOMPARE(state.existingNoteInCurrentProject(u"  notes "_qs)->id, titled.id);
    // A note without a title is known by the first line of its body that has text, trimmed: here
    // "Ideas", after an empty line.
    QCOMPARE(state.existingNoteInCurrentProject(u"IDEAS"_qs)->id, byBody.id);
    // With neither title nor body a note answers to "untitled".
    QCOMPARE(state.existingNoteInCurrentProject(u"untitled"_qs)->id, empty.id);
    // A blank title finds nothing, not even the empty note.
    QVERIFY(!state.existingNoteInCurrentProject(u" "_qs));
    // The whole title has to match: "Note" is merely the beginning of "Notes".
    QVERIFY(!state.existingNoteInCurrentProject(u"Note"_qs));
}

void AppStateSearchTest::pdfNotes()
{
    const auto pdfNote = [](const QString &title, const QUuid &folderID, int minute) {
        NoteRecord record = note(title, folderID, minute);
        record.embeddedFileType = u"com.adobe.pdf"_qs;
        record.embeddedFilePayload = QByteArray("%PDF");
        return record;
    };
    const NoteRecord older = pdfNote(u"older"_qs, QUuid(), 1);
    const NoteRecord newer = pdfNote(u"newer"_qs, QUuid(), 5);
    const NoteRecord trashed = pdfNote(u"trashed"_qs, FolderRecord::trashFolderID, 9);
    auto opened = openProjectWith({}, {older, note(u"text"_qs, QUuid()), trashed, newer});
    QStringList titles;
    for (const NoteRecord &note : opened->state->currentProjectPDFNotes())
        titles.append(note.title);
    // Newest first, which is not the order the records were passed in. The trashed PDF is left out
    // although it is the newest of all, and so is the text note.
    QCOMPARE(titles, (QStringList{u"newer"_qs, u"older"_qs}));
}

void AppStateSearchTest::notesOfAnotherProject()
{
    const FolderRecord shelf = folder(u"Shelf"_qs);
    const NoteRecord early = note(u"early"_qs, shelf.id, 1);
    const NoteRecord late = note(u"late"_qs, shelf.id, 8);
    const NoteRecord binned = note(u"binned"_qs, FolderRecord::trashFolderID, 9);
    // This project is written to disk and not opened, so its notes have to be read from its store.
    const QuillProjectRecord other = makeProject(u"Other"_qs, NotebookSnapshot{{shelf}, {early, binned, late}, std::nullopt});
    auto opened = openProjectWith({}, {note(u"mine"_qs, QUuid())}, u"Mine"_qs);
    AppState &state = *opened->state;
    state.refreshProjects();

    QStringList titles;
    for (const NoteRecord &note : state.notesInProject(other.id))
        titles.append(note.title);
    // Newest first again, without the note in the Trash, which has the latest time of the three.
    QCOMPARE(titles, (QStringList{u"late"_qs, u"early"_qs}));
    QVERIFY(state.notesInProject(QUuid::createUuid()).isEmpty());

    // The open project answers from memory, unsaved changes included.
    state.applyLiveTitle(state.notes().first().id, u"typing"_qs);
    QCOMPARE(state.notesInProject(opened->project.id).first().title, u"typing"_qs);
}

void AppStateSearchTest::anotherProjectsDamagedStoreIsLeftAlone()
{
    const QuillProjectRecord other = makeProject(u"Damaged"_qs);
    const QString data = dataDirectory(other);
    // The real store is removed first, so that the folder holds nothing but the bytes written
    // below.
    QDir(data).removeRecursively();
    QVERIFY(QDir().mkpath(data));
    QFile garbage(data + u"/Quillstead.store"_qs);
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    auto opened = openProjectWith({}, {}, u"Mine"_qs);
    opened->state->refreshProjects();

    // A store that cannot be read gives an empty list.
    QVERIFY(opened->state->notesInProject(other.id).isEmpty());
    // Hidden entries are listed as well, so anything put beside the store, or the store moved
    // away, would show.
    QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{u"Quillstead.store"_qs});
    QFile check(data + u"/Quillstead.store"_qs);
    QVERIFY(check.open(QIODevice::ReadOnly));
    // Comparing the bytes proves that the read neither repaired the store nor created a new one in
    // its place.
    QCOMPARE(check.readAll(), QByteArray(4096, 'x'));
}

QUILLSTEAD_TEST_MAIN(AppStateSearchTest)
#include "tst_AppStateSearch.moc"
