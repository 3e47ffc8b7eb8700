/*
 * Exercises how an AppState handles its Trash: moving notes in and out, erasing them, emptying the
 * Trash into the user's own Trash as RTF files, and deleting folders. Most tests build records,
 * pass them to openProjectWith, act on the state and then compare places that must agree: the
 * lists in memory, the records read back from disk, and the state after reopen(). The emptying
 * tests also look into the user's Trash directory. init() clears that directory before each test,
 * so a file found there was put there by the running test.
 */
#include "AppStateOperationsFixture.h"

#include "support/TrashEmptied.h"

#include "Utilities/RichText/Rtf/RtfDocumentReader.h"

#include "Platform/AtomicFile.h"
#include "Platform/FileLocations.h"

#include <QDir>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

using namespace AppStateTest;

namespace {

// init() deletes this directory with all its content, so whatever location Qt resolves here must
// be expendable while the tests run.
QString userTrash()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

// In the freedesktop Trash layout the items lie in "files" and their ".trashinfo" records in a
// sibling directory, so a listing of this path shows the copies alone.
QString userTrashFiles()
{
    return userTrash() + QStringLiteral("/files");
}

// The fixed id makes the name of the exported copy predictable, because that name ends in the
// first eight digits of the id in upper case: {0c4e91aa-...} gives "-0C4E91AA.rtf".
NoteRecord noteWithID(const QString &title, const QUuid &folderID, const QString &idText)
{
    NoteRecord record = note(title, folderID);
    record.id = QUuid(idText);
    return record;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data
// supplies the rows for the slot with the same name before the suffix, so the two must be renamed
// together.
class AppStateTrashTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so rows cannot
    // see one another's files.
    void init()
    {
        resetWorkspace();
        QDir(userTrash()).removeRecursively();
    }

    void moveToTrashOrderAndContent();
    void trashingSelectionMovesToNextNote();
    void restore();
    void restoreWithoutProject();
    void eraseRemovesEveryListing();
    void emptyTrashFileNames_data();
    void emptyTrashFileNames();
    void emptyTrashExportsText();
    void emptyTrashStopsAtFirstFailure();
    void emptyTrashOnAFullDiskKeepsTheNote();
    void emptyTrashWithNothingInIt();
    void emptyTrashKeepsANoteChangedAfterItsCopy();
    void emptyTrashStoppedMidwayKeepsTheRest_data();
    void emptyTrashStoppedMidwayKeepsTheRest();
    void deleteFolderTree();
    void deleteFolderSelection();
    void deleteFolderCreatesMissingTrash();
};

void AppStateTrashTest::moveToTrashOrderAndContent()
{
    // The test follows the order of the Trash list, where the latest arrival stands first, and
    // then checks that trashing changes a note's folder and date but not its other properties.
    const FolderRecord box = folder(u"Box"_qs);
    const FolderRecord other = folder(u"Other"_qs);
    NoteRecord first = note(u"first"_qs, box.id);
    first.isPinned = true;
    first.tags = {u"kept"_qs};
    first.iconName = u"sf:star"_qs;
    const NoteRecord second = note(u"second"_qs, box.id);
    auto opened = openProjectWith({box, other}, {first, second});
    AppState &state = *opened->state;
    // A stale copy of the id in another folder's list stays where it is.
    state.modifyNoteOrderByFolder([&](AppState::IdListMap &order) { order[other.id].append(first.id); });

    // Each arrival goes to the front: the list is {first} after this call and {second, first}
    // after the next one. Only the list of the folder the note is filed in loses the id.
    state.moveNoteToTrash(first.id);
    opened->clock.advance(5);
    state.moveNoteToTrash(second.id);
    QCOMPARE(state.noteOrderByFolder().value(FolderRecord::trashFolderID), (QList<QUuid>{second.id, first.id}));
    QVERIFY(state.noteOrderByFolder().value(box.id).isEmpty());
    QCOMPARE(state.noteOrderByFolder().value(other.id), QList<QUuid>{first.id});

    // Trashing it again brings it to the front and refreshes its date.
    opened->clock.advance(5);
    state.moveNoteToTrash(first.id);
    QCOMPARE(state.noteOrderByFolder().value(FolderRecord::trashFolderID), (QList<QUuid>{first.id, second.id}));
    QCOMPARE(findNote(state, first.id)->updatedAt, opened->clock.now);

    // Read from disk, not from memory: the pin, tags and icon have to survive in the stored record
    // too, or a restored note would come back without them.
    const NoteRecord stored = *opened->noteOnDisk(first.id);
    QCOMPARE(stored.folderID, FolderRecord::trashFolderID);
    QVERIFY(stored.isPinned);
    QCOMPARE(stored.tags, first.tags);
    QCOMPARE(stored.iconName, first.iconName);
    // The order of the Trash is saved as well, so reopening must not fall back to another order.
    opened->reopen();
    QCOMPARE(opened->state->noteOrderByFolder().value(FolderRecord::trashFolderID), (QList<QUuid>{first.id, second.id}));
}

void AppStateTrashTest::trashingSelectionMovesToNextNote()
{
    const FolderRecord box = folder(u"Box"_qs);
    const FolderRecord lonely = folder(u"Lonely"_qs);
    const NoteRecord a = note(u"a"_qs, box.id, 3);
    const NoteRecord b = note(u"b"_qs, box.id, 2);
    const NoteRecord only = note(u"only"_qs, lonely.id);
    auto opened = openProjectWith({box, lonely}, {a, b, only});
    AppState &state = *opened->state;

    state.selectNote(a.id);
    state.moveNoteToTrash(b.id); // not selected: selection stays
    QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(a.id));
    // The restored note goes to the project's root and not back to Box. After it is trashed again,
    // a is the only note left in Box, so trashing a leaves nothing selected.
    state.restoreNoteFromTrash(b.id);
    state.moveNoteToTrash(b.id);
    state.moveNoteToTrash(a.id);
    QCOMPARE(state.selectedNoteID(), std::nullopt);

    state.selectNote(only.id);
    state.moveNoteToTrash(only.id); // the only note of its folder
    QCOMPARE(state.selectedNoteID(), std::nullopt);
}

void AppStateTrashTest::restore()
{
    // The note starts two folders deep, and both folders still exist when it is restored. This
    // shows that restoring files it at the project's root and does not look for its earlier
    // folder.
    const FolderRecord outer = folder(u"Outer"_qs);
    const FolderRecord inner = folder(u"Inner"_qs, outer.id);
    const NoteRecord nested = note(u"nested"_qs, inner.id);
    auto opened = openProjectWith({outer, inner}, {nested});
    AppState &state = *opened->state;
    // The new note is the last entry of notes(), which is how its id is found. It gives the root
    // list an existing member, so the position of the restored note can be checked.
    state.createNote();
    const QUuid rootNote = state.notes().last().id;
    state.moveNoteToTrash(nested.id);
    state.selectNote(nested.id);

    opened->clock.advance(60);
    state.restoreNoteFromTrash(nested.id);
    const NoteRecord *restored = findNote(state, nested.id);
    // Notes at the root are filed under the project's own id, which also keys their list in
    // noteOrderByFolder(). The restored note comes before the note already there.
    QCOMPARE(restored->folderID, opened->project.id);
    QCOMPARE(restored->updatedAt, opened->clock.now);
    QCOMPARE(state.noteOrderByFolder().value(opened->project.id), (QList<QUuid>{nested.id, rootNote}));
    QVERIFY(state.noteOrderByFolder().value(FolderRecord::trashFolderID).isEmpty());
    QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(nested.id));

    // A note outside the Trash is not touched and nothing is saved.
    QSignalSpy saves(&state, &AppState::currentProjectChanged);
    state.restoreNoteFromTrash(nested.id);
    // An id that belongs to no note must be ignored in the same way. The signal count stays at
    // zero for both calls.
    state.restoreNoteFromTrash(QUuid::createUuid());
    QCOMPARE(saves.count(), 0);

    opened->reopen();
    QCOMPARE(findNote(*opened->state, nested.id)->folderID, opened->project.id);
    QCOMPARE(opened->state->noteOrderByFolder().value(opened->project.id).first(), nested.id);
}

void AppStateTrashTest::restoreWithoutProject()
{
    // No project is opened here, so there is no project id to file a restored note under and a
    // folder has to serve as the destination.
    AppState state;
    FolderRecord trash = folder(u"Trash"_qs);
    // The fixed id is what marks a folder as the Trash; the name alone does not.
    trash.id = FolderRecord::trashFolderID;
    const NoteRecord trashed = note(u"t"_qs, FolderRecord::trashFolderID);
    state.setFolders({trash});
    state.setNotes({trashed});
    // With the Trash as the only folder there is no destination, so the note must stay where it
    // is.
    state.restoreNoteFromTrash(trashed.id);
    QCOMPARE(state.notes().first().folderID, FolderRecord::trashFolderID);

    const FolderRecord first = folder(u"First"_qs);
    // The Trash stands ahead of First in the list and must still be passed over as a destination.
    state.setFolders({trash, first});
    state.restoreNoteFromTrash(trashed.id);
    QCOMPARE(state.notes().first().folderID, first.id);
    QCOMPARE(state.noteOrderByFolder().value(first.id), QList<QUuid>{trashed.id});
}

void AppStateTrashTest::eraseRemovesEveryListing()
{
    const FolderRecord box = folder(u"Box"_qs);
    const FolderRecord other = folder(u"Other"_qs);
    const NoteRecord gone = note(u"gone"_qs, box.id, 1);
    const NoteRecord stays = note(u"stays"_qs, box.id, 2);
    auto opened = openProjectWith({box, other}, {gone, stays});
    AppState &state = *opened->state;
    // Plants the id in the list of a folder the note is not filed in. Moving to the Trash leaves
    // such a copy alone, but erasing must remove it, since the id no longer leads to a note.
    state.modifyNoteOrderByFolder([&](AppState::IdListMap &order) { order[other.id].append(gone.id); });
    state.selectNote(gone.id);
    state.setBinderPaneNoteID(gone.id);

    state.eraseNotePermanently(gone.id);
    QVERIFY(!findNote(state, gone.id));
    for (const QList<QUuid> &list : state.noteOrderByFolder())
        QVERIFY(!list.contains(gone.id));
    // The selection moves on to the note that remains in Box.
    QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(stays.id));
    // The binder pane keeps the id of the erased note, so code that reads binderPaneNoteID() has
    // to cope with an id that findNote cannot resolve.
    QCOMPARE(state.binderPaneNoteID(), std::optional<QUuid>(gone.id));
    QVERIFY(!opened->noteOnDisk(gone.id));
    QVERIFY(opened->noteOnDisk(stays.id));
}

void AppStateTrashTest::emptyTrashFileNames_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");
    // An expected name is the title, a hyphen, eight digits of the id and ".rtf". A slash would
    // split the path, so it becomes a hyphen.
    QTest::newRow("slash") << u"a/b"_qs << QString() << u"a-b-0C4E91AA.rtf"_qs;
    QTest::newRow("untitled") << QString() << QString() << u"Untitled-0C4E91AA.rtf"_qs;
    // Without a title the first line with text is used, trimmed: the empty line is skipped, "
    // Plans/2 " becomes "Plans/2", and the slash is then replaced.
    QTest::newRow("first body line") << QString() << u"\n  Plans/2 \nmore"_qs << u"Plans-2-0C4E91AA.rtf"_qs;
    // A title of dots alone counts as no title, as ".." has a meaning of its own in paths.
    QTest::newRow("dot dot") << u".."_qs << QString() << u"Untitled-0C4E91AA.rtf"_qs;
    // The string literal operator receives the length, so the NUL and the "b" after it are part of
    // the title.
    QTest::newRow("NUL") << u"a\0b"_qs << QString() << u"a-b-0C4E91AA.rtf"_qs;
    // 300 bytes of title: cut whole characters so the name and the Trash's
    // record of it (".trashinfo", a "-NNNN" counter) fit 255 bytes.
    QTest::newRow("long") << QString(150, QChar(0x00E9)) << QString() << QString(113, QChar(0x00E9)) + u"-0C4E91AA.rtf"_qs;
    // Each of these characters takes 2 bytes in UTF-8. The id and extension take 13 bytes and the
    // Trash's suffix 15, which leaves 227 of 255 for the title. In the row above, 113 characters
    // use 226 and a 114th would need 228. Here the one-byte "a" brings the title to exactly 227,
    // so cutting at a fixed byte count without regard to characters would be noticed in one of the
    // two rows.
    QTest::newRow("long, no splitting a character") << u"a"_qs + QString(150, QChar(0x00E9)) << QString()
                                                    << u"a"_qs + QString(113, QChar(0x00E9)) + u"-0C4E91AA.rtf"_qs;
}

void AppStateTrashTest::emptyTrashFileNames()
{
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, expected);
    NoteRecord trashed = noteWithID(title, FolderRecord::trashFolderID, u"{0c4e91aa-1111-4000-8000-000000000000}"_qs);
    trashed.body = body;
    auto opened = openProjectWith({}, {trashed});

    QCOMPARE(emptyTrashAndWait(*opened->state), QString());
    // Checks the expected value itself, counted in bytes because the limit on file names is in
    // bytes and not in characters.
    QVERIFY(expected.toUtf8().size() + QByteArray(".trashinfo-0001").size() <= 255);
    QVERIFY2(QFile::exists(userTrashFiles() + u'/' + expected), qPrintable(QDir(userTrashFiles()).entryList().join(u", ")));
    QVERIFY(opened->state->notes().isEmpty());
    QVERIFY(opened->onDisk().notes.isEmpty());
}

void AppStateTrashTest::emptyTrashExportsText()
{
    // The three notes cover the choice of source: the plain body when there is no RTF, the RTF in
    // preference to the body when it can be read, and the body again when the RTF cannot be read.
    NoteRecord plain = noteWithID(u"Plain"_qs, FolderRecord::trashFolderID, u"{11111111-1111-4000-8000-000000000000}"_qs);
    plain.body = u"Only plain text"_qs;
    NoteRecord rich = noteWithID(u"Rich"_qs, FolderRecord::trashFolderID, u"{22222222-1111-4000-8000-000000000000}"_qs);
    rich.body = u"ignored"_qs;
    rich.bodyRTF = QByteArray("{\\rtf1\\ansi {\\b Bold} words}");
    NoteRecord unreadable = noteWithID(u"Broken"_qs, FolderRecord::trashFolderID, u"{33333333-1111-4000-8000-000000000000}"_qs);
    unreadable.body = u"fallback"_qs;
    unreadable.bodyRTF = QByteArray("not rtf");
    auto opened = openProjectWith({}, {plain, rich, unreadable});
    // A note outside the Trash, which emptying must leave alone.
    opened->state->createNote();
    const QUuid keptID = opened->state->notes().last().id;

    QCOMPARE(emptyTrashAndWait(*opened->state), QString());
    // Gives null when the copy cannot be opened, so a missing file fails the check on the
    // document.
    const auto read = [](const QString &name) {
        QFile file(userTrashFiles() + u'/' + name);
        return file.open(QIODevice::ReadOnly) ? RtfDocumentReader::read(file.readAll()) : nullptr;
    };
    const auto plainDocument = read(u"Plain-11111111.rtf"_qs);
    QVERIFY(plainDocument);
    QCOMPARE(plainDocument->toPlainText(), u"Only plain text"_qs);
    // A plain body carries no font of its own, so the copy has to state a size; it is read from
    // the first run of text.
    QCOMPARE(QTextCursor(plainDocument->begin()).block().begin().fragment().charFormat().font().pointSizeF(), 12.0);
    const auto richDocument = read(u"Rich-22222222.rtf"_qs);
    QVERIFY(richDocument);
    QCOMPARE(richDocument->toPlainText(), u"Bold words"_qs);
    QVERIFY(richDocument->begin().begin().fragment().charFormat().font().bold());
    QCOMPARE(read(u"Broken-33333333.rtf"_qs)->toPlainText(), u"fallback"_qs);
    QCOMPARE(opened->state->notes().size(), 1);
    QCOMPARE(opened->state->notes().first().id, keptID);
}

void AppStateTrashTest::emptyTrashStopsAtFirstFailure()
{
    // Notes are handled one at a time in store order, each copied and erased before the next is
    // begun. A failure at the second must therefore leave the first finished and the third
    // untouched.
    const NoteRecord first = noteWithID(u"First"_qs, FolderRecord::trashFolderID, u"{aaaaaaaa-1111-4000-8000-000000000000}"_qs);
    const NoteRecord second = noteWithID(u"Second"_qs, FolderRecord::trashFolderID, u"{bbbbbbbb-1111-4000-8000-000000000000}"_qs);
    const NoteRecord third = noteWithID(u"Third"_qs, FolderRecord::trashFolderID, u"{cccccccc-1111-4000-8000-000000000000}"_qs);
    auto opened = openProjectWith({}, {first, second, third});
    opened->state->selectNote(first.id);
    // A folder in the way of the second file: it cannot be written.
    const std::optional<QString> staging = FileLocations::privateTemporaryDirectory();
    QVERIFY(staging);
    // Copies are written to the private temporary directory before they reach the user's Trash. A
    // directory with the exact name of the second copy blocks that write, and its child keeps it
    // from being empty, so a plain rmdir could not clear it.
    QVERIFY(QDir().mkpath(*staging + u"/Second-BBBBBBBB.rtf/blocker"_qs));

    // The optional has no value when no end was reported, which is what "no end" stands for in the
    // message. Otherwise the failure text must name the file that could not be written.
    const std::optional<QString> failure = emptyTrashAndWait(*opened->state);
    QVERIFY2(failure && failure->contains(u"Second-BBBBBBBB.rtf"_qs), qPrintable(failure.value_or(u"no end"_qs)));
    QVERIFY(!findNote(*opened->state, first.id));
    QVERIFY(findNote(*opened->state, second.id));
    QVERIFY(findNote(*opened->state, third.id));
    QVERIFY(QFile::exists(userTrashFiles() + u"/First-AAAAAAAA.rtf"_qs));
    QVERIFY(!opened->noteOnDisk(first.id));
    QCOMPARE(opened->onDisk().notes.size(), 2);

    // Once the way is clear the rest goes, and the selection with it.
    QVERIFY(QDir(*staging + u"/Second-BBBBBBBB.rtf"_qs).removeRecursively());
    // The selected note is among those about to be erased, so the selection has to be cleared with
    // it.
    opened->state->selectNote(third.id);
    QCOMPARE(emptyTrashAndWait(*opened->state), QString());
    QVERIFY(opened->state->notes().isEmpty());
    QCOMPARE(opened->state->selectedNoteID(), std::nullopt);
}

// A full disk once left an empty copy in the Trash and the note erased.
void AppStateTrashTest::emptyTrashOnAFullDiskKeepsTheNote()
{
    NoteRecord trashed = noteWithID(u"Only copy"_qs, FolderRecord::trashFolderID, u"{dddddddd-1111-4000-8000-000000000000}"_qs);
    trashed.body = u"Words that exist nowhere else"_qs;
    auto opened = openProjectWith({}, {trashed});
    // Listing a directory that does not exist gives an empty list, so the comparison at the end
    // works whether or not the user's Trash has been created.
    const QStringList inTrashBefore = QDir(userTrashFiles()).entryList(QDir::Files);

    AtomicFile::failFlushesForTesting(ENOSPC);
    const std::optional<QString> failure = emptyTrashAndWait(*opened->state);
    // Reset before the first check: a failing QVERIFY returns from the function at once, and the
    // simulated error would then carry over into later tests.
    AtomicFile::failFlushesForTesting(0);
    // "No space left" comes from the system's text for ENOSPC, so the cause of the failure has to
    // reach the caller.
    QVERIFY2(failure && failure->contains(u"No space left"_qs), qPrintable(failure.value_or(u"no end"_qs)));
    QVERIFY(findNote(*opened->state, trashed.id));
    // The erasure must wait for a copy that was written successfully; until then the stored note
    // may be the only place where the text exists.
    QCOMPARE(opened->noteOnDisk(trashed.id)->body, trashed.body);
    QCOMPARE(QDir(userTrashFiles()).entryList(QDir::Files), inTrashBefore);
}

void AppStateTrashTest::emptyTrashWithNothingInIt()
{
    // The project has a note, but not in the Trash. Emptying must come to an end without a save
    // and without leaving a file.
    auto opened = openProjectWith({}, {note(u"outside"_qs, QUuid())});
    QSignalSpy saves(opened->state.get(), &AppState::currentProjectChanged);
    QCOMPARE(emptyTrashAndWait(*opened->state), QString());
    QCOMPARE(saves.count(), 0);
    QVERIFY(!QDir(userTrashFiles()).exists() || QDir(userTrashFiles()).isEmpty());
}

// The note shown in an editor is copied with what the editor holds; typed
// into again before its erasure, it stays in the Trash with its new text.
void AppStateTrashTest::emptyTrashKeepsANoteChangedAfterItsCopy()
{
    NoteRecord shown = noteWithID(u"Shown"_qs, FolderRecord::trashFolderID, u"{eeeeeeee-1111-4000-8000-000000000000}"_qs);
    shown.body = u"typed"_qs;
    const NoteRecord other = noteWithID(u"Other"_qs, FolderRecord::trashFolderID, u"{ffffffff-1111-4000-8000-000000000000}"_qs);
    auto opened = openProjectWith({}, {shown, other});
    AppState &state = *opened->state;
    state.selectNote(shown.id);
    // The editor's part: each flush asked for writes what was typed since.
    QString draft = shown.body;
    // The flush is asked for twice for this note. The first, before copying, makes the text "typed
    // more", which goes into the copy. The second, before erasing, makes it "typed more more", so
    // the note no longer matches its copy and is kept.
    connect(&state, &AppState::noteDraftsFlushRequested, this, [&](const QUuid &id) {
        if (id != shown.id)
            return;
        draft += u" more"_qs;
        opened->clock.advance(1);
        QVERIFY(state.updateNote(id, shown.title, draft, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    });

    // Keeping a changed note does not count as a failure, and the other note is still erased.
    QCOMPARE(emptyTrashAndWait(state), QString());
    QVERIFY(!findNote(state, other.id));
    QCOMPARE(findNote(state, shown.id)->folderID, FolderRecord::trashFolderID);
    QCOMPARE(opened->noteOnDisk(shown.id)->body, u"typed more more"_qs);
    // The copy made earlier stays in the user's Trash with the older text; it is not taken back
    // when the note is kept.
    QFile copy(userTrashFiles() + u"/Shown-EEEEEEEE.rtf"_qs);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(RtfDocumentReader::read(copy.readAll())->toPlainText(), u"typed more"_qs);
}

// Quitting, or the project closing, while the Trash empties stops after the
// note being handed over: every note is then either in the store's Trash or
// erased with its copy in the user's Trash, also after a relaunch.
void AppStateTrashTest::emptyTrashStoppedMidwayKeepsTheRest_data()
{
    QTest::addColumn<bool>("quit");
    QTest::newRow("quit") << true;
    QTest::newRow("project closed") << false;
}

void AppStateTrashTest::emptyTrashStoppedMidwayKeepsTheRest()
{
    QFETCH(bool, quit);
    // Enough notes that stopping after the first copy leaves most of them unhandled; a check below
    // requires fewer than half to have been copied.
    constexpr int trashed = 200;
    QList<NoteRecord> notes;
    for (int i = 0; i < trashed; ++i)
        notes.append(note(u"Gone %1"_qs.arg(i), FolderRecord::trashFolderID));
    auto opened = openProjectWith({}, notes);
    QSignalSpy finished(opened->state.get(), &AppState::trashEmptyingFinished);
    // Stopped at the first turn after the first copy is in the user's Trash.
    bool stopped = false;
    // A timer with interval 0 fires on each turn of the event loop, so it gets to look at the
    // directory between the steps of the emptying.
    QTimer turn;
    turn.setInterval(0);
    connect(&turn, &QTimer::timeout, this, [&] {
        // The timer goes on firing until turn.stop(), so the flag makes sure that the stop is
        // carried out once.
        if (stopped || !QDir(userTrashFiles()).exists() || QDir(userTrashFiles()).isEmpty())
            return;
        stopped = true;
        if (quit) {
            opened->reopen();
            return;
        }
        // Opening a project, even the same one, must end a running emptying before the call
        // returns: the finished signal has already come once and the state no longer reports that
        // it is emptying.
        opened->state->openProject(opened->project.id, false);
        QCOMPARE(finished.size(), 1);
        QVERIFY(!opened->state->isEmptyingTrash());
    });
    turn.start();
    // The work goes on after this call returns, driven by the event loop that QTRY_VERIFY runs
    // while it waits.
    opened->state->emptyTrashToMacOSUserTrash();
    QTRY_VERIFY(stopped);
    turn.stop();
    // A QCOMPARE that fails inside the lambda returns only from the lambda, so the test has to ask
    // for the failure and leave here itself.
    if (QTest::currentTestFailed())
        return;
    // Loads the project once more, so the checks below see what was saved and not what was in
    // memory when the emptying stopped.
    opened->reopen();

    const QStringList files = QDir(userTrashFiles()).entryList(QDir::Files);
    QSet<UuidKey> stored;
    for (const NoteRecord &kept : opened->state->notes()) {
        QCOMPARE(kept.folderID, FolderRecord::trashFolderID);
        stored.insert(kept.id);
    }
    QVERIFY2(files.size() < trashed / 2, qPrintable(QString::number(files.size())));
    // No note may be lost or doubled: with 1 copy in the user's Trash, 199 notes must still be
    // stored.
    QCOMPARE(stored.size() + files.size(), trashed);
    for (const NoteRecord &made : std::as_const(notes)) {
        // The totals could agree while one note is missing and another exists twice. This check
        // goes note by note and requires exactly one of the two places to hold it.
        const bool copied = files.contains(u"%1-%2.rtf"_qs.arg(made.title, JsonCodec::uuidString(made.id).left(8)));
        QVERIFY2(copied != stored.contains(made.id), qPrintable(made.title));
    }
    const QList<QUuid> order = opened->state->noteOrderByFolder().value(FolderRecord::trashFolderID);
    // The order list has to match the stored notes too, with no id left over from an erased note.
    QCOMPARE(QSet<UuidKey>(order.cbegin(), order.cend()), stored);
}

void AppStateTrashTest::deleteFolderTree()
{
    // The tree is A with children B and Other, and C inside B. Deleting B must take C along but
    // leave A and Other.
    const FolderRecord a = folder(u"A"_qs);
    const FolderRecord b = folder(u"B"_qs, a.id);
    const FolderRecord c = folder(u"C"_qs, b.id);
    const FolderRecord other = folder(u"Other"_qs, a.id);
    NoteRecord x = note(u"x"_qs, a.id, 1);
    x.isPinned = true;
    const NoteRecord y = note(u"y"_qs, c.id, 3);
    const NoteRecord z = note(u"z"_qs, b.id, 2);
    const NoteRecord t = note(u"t"_qs, FolderRecord::trashFolderID);
    auto opened = openProjectWith({a, b, c, other}, {x, y, z, t});
    AppState &state = *opened->state;
    QCOMPARE(state.folderSubtreeIDs(b.id), (QSet<UuidKey>{b.id, c.id}));
    QCOMPARE(state.folderSubtreeIDs(a.id), (QSet<UuidKey>{a.id, b.id, c.id, other.id}));
    const QUuid unknown = QUuid::createUuid();
    // A subtree includes its own root, and an id with no folder gives a set of just that id, so
    // callers cannot take a non-empty result as proof that the folder exists.
    QCOMPARE(state.folderSubtreeIDs(unknown), QSet<UuidKey>{unknown});

    state.deleteFolder(b.id);
    QCOMPARE(state.childFolderOrder().value(a.id), QList<QUuid>{other.id});
    QVERIFY(!findFolder(state, b.id) && !findFolder(state, c.id));
    QVERIFY(findFolder(state, a.id));
    // The entries of a deleted folder have to go as keys as well, not just be emptied.
    QVERIFY(!state.noteOrderByFolder().contains(b.id) && !state.childFolderOrder().contains(b.id));
    // Moved in store order (y before z), each to the front: z, y, then the earlier Trash.
    const QList<QUuid> trashOrder = state.noteOrderByFolder().value(FolderRecord::trashFolderID);
    QCOMPARE(trashOrder.mid(0, 2), (QList<QUuid>{z.id, y.id}));
    QCOMPARE(findNote(state, y.id)->updatedAt, opened->clock.now);
    QCOMPARE(findNote(state, z.id)->updatedAt, opened->clock.now);

    state.deleteFolder(a.id);
    QVERIFY(findNote(state, x.id)->isPinned);
    QCOMPARE(findNote(state, x.id)->folderID, FolderRecord::trashFolderID);
    QCOMPARE(state.rootFolderOrder(), QList<QUuid>{});
    QVERIFY(!state.expandedFolderIDs().contains(a.id));

    // The Trash itself cannot be deleted; the request leaves it in place.
    state.deleteFolder(FolderRecord::trashFolderID);
    QVERIFY(findFolder(state, FolderRecord::trashFolderID));

    opened->reopen();
    QCOMPARE(opened->state->folders().size(), 1);
    for (const NoteRecord &note : opened->state->notes())
        QCOMPARE(note.folderID, FolderRecord::trashFolderID);
    // x, y and z arrived through deleted folders and t was there from the start, which makes 4.
    // Deleting folders never erases their notes here.
    QCOMPARE(opened->state->noteOrderByFolder().value(FolderRecord::trashFolderID).size(), 4);
}

void AppStateTrashTest::deleteFolderSelection()
{
    const FolderRecord doomed = folder(u"Doomed"_qs);
    const FolderRecord inTrash = folder(u"Inside Trash"_qs, FolderRecord::trashFolderID);
    const NoteRecord inside = note(u"inside"_qs, doomed.id);
    const NoteRecord trashChild = note(u"trash child"_qs, inTrash.id);
    auto opened = openProjectWith({doomed, inTrash}, {inside, trashChild});
    AppState &state = *opened->state;
    state.createNote();
    const QUuid rootNote = state.notes().last().id;

    state.selectNote(inside.id);
    state.deleteFolder(doomed.id);
    // The selected note went to the Trash with its folder, so the selection falls to the note at
    // the root instead of following it.
    QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(rootNote));
    QCOMPARE(state.selectedFolderID(), std::nullopt);

    // A folder inside the Trash files its notes in the Trash itself.
    state.selectFolder(inTrash.id);
    state.deleteFolder(inTrash.id);
    QCOMPARE(state.selectedFolderID(), std::nullopt);
    // Here the selection ends empty, although the note at the root still exists.
    QCOMPARE(state.selectedNoteID(), std::nullopt);
    QCOMPARE(findNote(state, trashChild.id)->folderID, FolderRecord::trashFolderID);
}

void AppStateTrashTest::deleteFolderCreatesMissingTrash()
{
    const FolderRecord doomed = folder(u"Doomed"_qs);
    const NoteRecord inside = note(u"inside"_qs, doomed.id);
    auto opened = openProjectWith({doomed}, {inside});
    AppState &state = *opened->state;
    // Replaces the whole folder list with one that has no Trash, so deleteFolder must create the
    // folder under its fixed id before the note can be filed there.
    state.setFolders({doomed});
    state.deleteFolder(doomed.id);
    const FolderRecord *trash = findFolder(state, FolderRecord::trashFolderID);
    QVERIFY(trash);
    QCOMPARE(trash->name, u"Trash"_qs);
    QCOMPARE(trash->iconName, std::optional<QString>(u"trash"_qs));
    // The created Trash must stand at the top level and not inside another folder, where deleting
    // that folder would reach it.
    QVERIFY(!trash->parentFolderID);
    QCOMPARE(state.noteOrderByFolder().value(FolderRecord::trashFolderID), QList<QUuid>{inside.id});
}

// The Q_OBJECT class is declared in a source file, so the moc output has to be included after it;
// without that the class's meta-object would be undefined at link time.
QUILLSTEAD_TEST_MAIN(AppStateTrashTest)
#include "tst_AppStateTrash.moc"
