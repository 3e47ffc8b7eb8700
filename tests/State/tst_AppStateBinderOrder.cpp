/*
 * Tests how AppState keeps the binder's order when notes and folders are moved, reordered,
 * trashed, copied or deleted, and how selection and expanded folders follow. The usual path is to
 * build records, save and open them as a project with openProjectWith, act on the AppState,
 * compare its order lists, and reopen the project to see what reached the disk.
 * verifyOrderInvariants holds the rules for a whole binder and runs after every step of a random
 * sequence of actions. One table test leaves AppState out and runs BinderActions on plain lists.
 */
#include "AppStateOperationsFixture.h"

#include "State/Workspace/AppCommandEvents.h"

#include "Models/Binder/BinderActions.h"

#include "Platform/NotificationCenter.h"

#include <QRandomGenerator>

using namespace AppStateTest;

namespace {

// Reduces records to their ids in the same order, so that a comparison shows differences in order
// and not in content.
QList<QUuid> ids(const QList<NoteRecord> &notes)
{
    QList<QUuid> out;
    for (const NoteRecord &note : notes)
        out.append(note.id);
    return out;
}

QList<QUuid> ids(const QList<FolderRecord> &folders)
{
    QList<QUuid> out;
    for (const FolderRecord &folder : folders)
        out.append(folder.id);
    return out;
}

// The order invariants every operation keeps: no id twice in a list, the
// Trash never at the top level, every record listed in its own container,
// and no folder below itself.
void verifyOrderInvariants(const AppState &state, const QString &step)
{
    // A set drops repeats, so it is smaller than the list when an id is listed twice. A failing
    // QVERIFY2 returns only from this helper and the caller goes on, which is why each check
    // carries the step's text.
    const auto unique = [](const QList<QUuid> &list) { return QSet<UuidKey>(list.cbegin(), list.cend()).size() == list.size(); };
    QVERIFY2(unique(state.rootFolderOrder()), qPrintable(step));
    QVERIFY2(!state.rootFolderOrder().contains(FolderRecord::trashFolderID), qPrintable(step));
    for (const QList<QUuid> &list : state.childFolderOrder())
        QVERIFY2(unique(list), qPrintable(step));
    for (const QList<QUuid> &list : state.noteOrderByFolder())
        QVERIFY2(unique(list), qPrintable(step));
    // A folder without a list gives an empty one here, so a note whose folder has no list fails as
    // well.
    for (const NoteRecord &note : state.notes())
        QVERIFY2(state.noteOrderByFolder().value(note.folderID).contains(note.id), qPrintable(step));
    for (const FolderRecord &folder : state.folders()) {
        // The Trash must be absent from the top-level list, as checked above, so the sibling check
        // below cannot hold for it.
        if (folder.id == FolderRecord::trashFolderID)
            continue;
        // A folder with a parent has to be in that parent's list, and one without a parent in the
        // top-level list.
        const QList<QUuid> siblings =
            folder.parentFolderID ? state.childFolderOrder().value(*folder.parentFolderID) : state.rootFolderOrder();
        QVERIFY2(siblings.contains(folder.id), qPrintable(step));
        QVERIFY2(!state.canReparentFolder(folder.id, folder.id), qPrintable(step));
        // Walks up through the parents. Meeting the folder itself or an id seen before means a
        // cycle, and the set is also what ends the walk when the cycle lies further up and does
        // not include this folder.
        QSet<UuidKey> seen;
        for (std::optional<QUuid> parent = folder.parentFolderID; parent; ) {
            QVERIFY2(!seen.contains(*parent) && *parent != folder.id, qPrintable(step + u" cycle"_qs));
            seen.insert(*parent);
            const FolderRecord *next = findFolder(state, *parent);
            // A parent id without a record ends the walk; it is not a cycle.
            parent = next ? next->parentFolderID : std::nullopt;
        }
    }
}

} // namespace

class AppStateBinderOrderTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row. The projects opened here share one default name, so
    // the library is emptied each time.
    void init() { resetWorkspace(); }

    void binderActionsMoveNote_data();
    void binderActionsMoveNote();
    void reparentRule();
    void moveFolder();
    void moveFolderIntoOwnSubtreeChangesNothing();
    void moveNoteSelectionAndDates();
    void reorderByOffsets_data();
    void reorderByOffsets();
    void reorderSavesLayoutOnly();
    void nextItems();
    void folderOrderEntriesStartWithTheRoot();
    void randomMovesKeepInvariants();
    void focusBinderSelection();
    void iconsAndTitlesRequest();
};

void AppStateBinderOrderTest::binderActionsMoveNote_data()
{
    // Folders and notes are named by letters, and an empty "before" means no target note. The
    // expected text lists each folder's notes in order: X:ac Y:db means a and c in X, and d
    // followed by b in Y.
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("expected");
    // Notes a, b, c in folder X; d in Y. The moved note is b.
    QTest::newRow("to another folder, end") << u"Y"_qs << QString() << u"X:ac Y:db"_qs;
    QTest::newRow("to another folder, before d") << u"Y"_qs << u"d"_qs << u"X:ac Y:bd"_qs;
    // Note a is in X, so it marks no position in Y and b goes to the end.
    QTest::newRow("before an id not listed there") << u"Y"_qs << u"a"_qs << u"X:ac Y:db"_qs;
    QTest::newRow("same folder, before a") << u"X"_qs << u"a"_qs << u"X:bac Y:d"_qs;
    // The result is as if b were taken out first: its own id is then no longer found in the list,
    // and b lands at the end, so abc becomes acb.
    QTest::newRow("same folder, before itself: end") << u"X"_qs << u"b"_qs << u"X:acb Y:d"_qs;
    QTest::newRow("to a folder without a list") << u"Z"_qs << QString() << u"X:ac Y:d Z:b"_qs;
}

void AppStateBinderOrderTest::binderActionsMoveNote()
{
    QFETCH(QString, destination);
    QFETCH(QString, before);
    QFETCH(QString, expected);
    QHash<QString, QUuid> folderIDs{{u"X"_qs, QUuid::createUuid()}, {u"Y"_qs, QUuid::createUuid()}, {u"Z"_qs, QUuid::createUuid()}};
    QHash<QString, QUuid> noteIDs;
    QList<NoteRecord> notes;
    for (const QString &name : {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}) {
        notes.append(note(name, folderIDs.value(name == u"d"_qs ? u"Y"_qs : u"X"_qs)));
        noteIDs.insert(name, notes.last().id);
    }
    // Z gets no entry, which is the starting point the row "to a folder without a list" needs.
    BinderActions::NoteOrderByFolder order{{folderIDs[u"X"_qs], {noteIDs[u"a"_qs], noteIDs[u"b"_qs], noteIDs[u"c"_qs]}},
                                           {folderIDs[u"Y"_qs], {noteIDs[u"d"_qs]}}};
    // Differs from the at(0) that note() gives, so the checks below can tell the moved note from
    // one left alone.
    const QDateTime stamp = at(500);
    BinderActions::moveNote(noteIDs[u"b"_qs], folderIDs[destination],
                            before.isEmpty() ? std::nullopt : std::optional<QUuid>(noteIDs[before]), notes, order, stamp);

    QStringList described;
    for (const QString &folderName : {u"X"_qs, u"Y"_qs, u"Z"_qs}) {
        if (!order.contains(folderIDs[folderName]))
            continue;
        QString names;
        for (const QUuid &id : order.value(folderIDs[folderName]))
            names += noteIDs.key(id);
        // X and Y are described even when empty, but Z only when it holds a note, so rows that do
        // not use Z need not mention it.
        if (folderName != u"Z"_qs || !names.isEmpty())
            described.append(folderName + u':' + names);
    }
    QCOMPARE(described.join(u' '), expected);
    // Index 1 is still b, since the move changes the record in place and does not shift the list
    // of notes.
    QCOMPARE(notes.at(1).folderID, folderIDs[destination]);
    QCOMPARE(notes.at(1).updatedAt, stamp);
    QCOMPARE(notes.at(0).updatedAt, at(0));

    // An unknown id changes nothing.
    const auto before2 = order;
    BinderActions::moveNote(QUuid::createUuid(), folderIDs[u"Y"_qs], std::nullopt, notes, order, stamp);
    QCOMPARE(order, before2);
}

void AppStateBinderOrderTest::reparentRule()
{
    // A holds B and B holds C, so A has both a child and a grandchild to be tested as forbidden
    // parents.
    const FolderRecord a = folder(u"A"_qs);
    const FolderRecord b = folder(u"B"_qs, a.id);
    const FolderRecord c = folder(u"C"_qs, b.id);
    const FolderRecord other = folder(u"Other"_qs);
    auto opened = openProjectWith({a, b, c, other}, {});
    const AppState &state = *opened->state;
    QVERIFY(!state.canReparentFolder(a.id, a.id));
    QVERIFY(!state.canReparentFolder(a.id, b.id));
    QVERIFY(!state.canReparentFolder(a.id, c.id));
    // No parent means the top level, which is open to a folder that is already there.
    QVERIFY(state.canReparentFolder(a.id, std::nullopt));
    QVERIFY(state.canReparentFolder(a.id, other.id));
    QVERIFY(state.canReparentFolder(a.id, FolderRecord::trashFolderID));
    QVERIFY(state.canReparentFolder(c.id, a.id));
    // The Trash may not go into another folder; having no parent is accepted for it.
    QVERIFY(!state.canReparentFolder(FolderRecord::trashFolderID, a.id));
    QVERIFY(state.canReparentFolder(FolderRecord::trashFolderID, std::nullopt));

    // A cycle in stored data still gives an answer.
    FolderRecord x = folder(u"X"_qs);
    FolderRecord y = folder(u"Y"_qs, x.id);
    x.parentFolderID = y.id;
    // x and y are each other's parent, a state set directly here. Both calls have to return in
    // spite of the loop: y lies below x, so x may not go there, while an id that belongs to no
    // folder is not below x and is accepted.
    opened->state->setFolders({x, y});
    QVERIFY(!opened->state->canReparentFolder(x.id, y.id));
    QVERIFY(opened->state->canReparentFolder(x.id, QUuid::createUuid()));
}

void AppStateBinderOrderTest::moveFolder()
{
    const FolderRecord a = folder(u"A"_qs, std::nullopt, 1);
    const FolderRecord b = folder(u"B"_qs, std::nullopt, 2);
    const FolderRecord child = folder(u"Child"_qs, a.id, 3);
    const FolderRecord sibling = folder(u"Sibling"_qs, b.id, 4);
    auto opened = openProjectWith({a, b, child, sibling}, {note(u"n"_qs, child.id)});
    AppState &state = *opened->state;
    const QDateTime created = child.createdAt;

    // The third argument is the folder to be placed in front of, so Child comes before Sibling in
    // B. B is expanded as well, so the moved folder can be seen.
    state.moveFolder(child.id, b.id, sibling.id);
    QCOMPARE(state.childFolderOrder().value(b.id), (QList<QUuid>{child.id, sibling.id}));
    QVERIFY(state.childFolderOrder().value(a.id).isEmpty());
    QVERIFY(state.expandedFolderIDs().contains(b.id));
    QCOMPARE(findFolder(state, child.id)->parentFolderID, std::optional<QUuid>(b.id));
    QCOMPARE(findFolder(state, child.id)->createdAt, created);

    // Without a parent and a target, Child goes to the end of the top level. There is no
    // destination folder to expand, and the moved folder itself is expected to be expanded.
    state.moveFolder(child.id, std::nullopt, std::nullopt);
    QCOMPARE(state.rootFolderOrder(), (QList<QUuid>{a.id, b.id, child.id}));
    QVERIFY(state.expandedFolderIDs().contains(child.id));
    state.moveFolder(child.id, std::nullopt, a.id);
    QCOMPARE(state.rootFolderOrder(), (QList<QUuid>{child.id, a.id, b.id}));

    // reopen destroys the AppState that the local reference points to, so from here on the code
    // has to go through opened->state.
    opened->reopen();
    QCOMPARE(opened->state->rootFolderOrder(), (QList<QUuid>{child.id, a.id, b.id}));
    QVERIFY(!findFolder(*opened->state, child.id)->parentFolderID);
    QCOMPARE(opened->state->childFolderOrder().value(b.id), QList<QUuid>{sibling.id});
    verifyOrderInvariants(*opened->state, u"reopened"_qs);
}

void AppStateBinderOrderTest::moveFolderIntoOwnSubtreeChangesNothing()
{
    const FolderRecord a = folder(u"A"_qs);
    const FolderRecord b = folder(u"B"_qs, a.id);
    auto opened = openProjectWith({a, b}, {});
    AppState &state = *opened->state;
    // These are copies, not references, so the comparisons below are made with what was there
    // before the moves.
    const QList<FolderRecord> folders = state.folders();
    const QList<QUuid> rootOrder = state.rootFolderOrder();
    const QSet<UuidKey> expanded = state.expandedFolderIDs();
    QSignalSpy saves(&state, &AppState::currentProjectChanged);

    // The first call would put A below its own child and the second below itself. Both have to be
    // refused without a signal and without a change on disk.
    state.moveFolder(a.id, b.id, std::nullopt);
    state.moveFolder(a.id, a.id, std::nullopt);
    QCOMPARE(state.folders(), folders);
    QCOMPARE(state.rootFolderOrder(), rootOrder);
    QCOMPARE(state.expandedFolderIDs(), expanded);
    QCOMPARE(saves.count(), 0);
    QCOMPARE(opened->folderOnDisk(a.id)->parentFolderID, std::nullopt);
}

void AppStateBinderOrderTest::moveNoteSelectionAndDates()
{
    const FolderRecord here = folder(u"Here"_qs);
    const FolderRecord there = folder(u"There"_qs);
    const NoteRecord first = note(u"first"_qs, here.id, 1);
    const NoteRecord second = note(u"second"_qs, here.id, 2);
    const NoteRecord third = note(u"third"_qs, here.id, 3);
    auto opened = openProjectWith({here, there}, {first, second, third});
    AppState &state = *opened->state;
    opened->clock.advance(30);

    // Moving within the folder still stamps the note.
    state.selectNote(third.id);
    // A note given as its own target goes to the end of its folder, as in the table for
    // BinderActions.
    state.moveNote(first.id, here.id, first.id);
    QCOMPARE(state.noteOrderByFolder().value(here.id).last(), first.id);
    // The times can be compared exactly because the AppState reads the fixture's clock, which
    // moves only when the test advances it.
    QCOMPARE(findNote(state, first.id)->updatedAt, opened->clock.now);
    // The destination is the selected folder: the moved note becomes selected.
    QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(first.id));

    // Moving elsewhere keeps the selection.
    state.moveNote(second.id, there.id, std::nullopt);
    QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(first.id));
    QCOMPARE(state.noteOrderByFolder().value(there.id), QList<QUuid>{second.id});
    QVERIFY(!state.noteOrderByFolder().value(here.id).contains(second.id));

    // Checks that the folder, the new list of There and the end position in Here were all stored,
    // again through the new AppState.
    opened->reopen();
    QCOMPARE(findNote(*opened->state, second.id)->folderID, there.id);
    QCOMPARE(opened->state->noteOrderByFolder().value(there.id), QList<QUuid>{second.id});
    QCOMPARE(opened->state->noteOrderByFolder().value(here.id).last(), first.id);
}

void AppStateBinderOrderTest::reorderByOffsets_data()
{
    // "from" holds positions in the displayed list, and "to" is a gap in that list counted before
    // anything is taken out: 0 is in front of the first note and 4 is after the last.
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QList<int>>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("expected");
    // Displayed order a b c d (newest first when there is no stored list).
    QTest::newRow("one down") << true << QList<int>{0} << 2 << u"bacd"_qs;
    // For the row above, gap 2 lies between b and c, so a ends up there and the result is bacd.
    // Here gap 4 is the end, and b follows d.
    QTest::newRow("one to the end") << true << QList<int>{1} << 4 << u"acdb"_qs;
    // b and d are moved together and keep the order they had, so they come first as bd, followed
    // by the remaining ac.
    QTest::newRow("two up, order kept") << true << QList<int>{1, 3} << 0 << u"bdac"_qs;
    QTest::newRow("no stored list: displayed order") << false << QList<int>{3} << 0 << u"dabc"_qs;
    // The four notes have positions 0 to 3, so 7 names none of them and the order stays.
    QTest::newRow("out of range: ignored") << true << QList<int>{7} << 0 << u"abcd"_qs;
}

void AppStateBinderOrderTest::reorderByOffsets()
{
    QFETCH(bool, stored);
    QFETCH(QList<int>, from);
    QFETCH(int, to);
    QFETCH(QString, expected);
    const FolderRecord box = folder(u"Box"_qs);
    QHash<QUuid, QString> names;
    QList<NoteRecord> notes;
    for (int i = 0; i < 4; ++i) {
        // The update minutes are 10, 9, 8 and 7, so newest first also gives a b c d and both kinds
        // of row begin with the same order.
        notes.append(note(QString(QChar(u'a' + i)), box.id, 10 - i));
        names.insert(notes.last().id, notes.last().title);
    }
    auto opened = openProjectWith({box}, notes);
    AppState &state = *opened->state;
    // Opening the project may already have made a list for Box. Removing it makes reorderNotes
    // start from the displayed order.
    if (!stored)
        state.modifyNoteOrderByFolder([&box](AppState::IdListMap &order) { order.remove(box.id); });

    // The positions are passed as a set, so neither their order nor a repeat has a meaning.
    state.reorderNotes(box.id, QSet<int>(from.cbegin(), from.cend()), to);
    QString order;
    for (const QUuid &id : state.noteOrderByFolder().value(box.id))
        order += names.value(id);
    QCOMPARE(order, expected);
}

void AppStateBinderOrderTest::reorderSavesLayoutOnly()
{
    const FolderRecord parent = folder(u"Parent"_qs);
    const FolderRecord one = folder(u"One"_qs, parent.id, 1);
    const FolderRecord two = folder(u"Two"_qs, parent.id, 2);
    auto opened = openProjectWith({parent, one, two}, {});
    AppState &state = *opened->state;
    const QDateTime touched = state.currentProject()->updatedAt;
    // A new order is a change of layout and not of content: no signal is expected and the project
    // keeps its update time, yet the order must still be found after reopening.
    QSignalSpy projectChanges(&state, &AppState::currentProjectChanged);

    // Position 1 is Two, and gap 0 is in front of One.
    state.reorderChildFolders(parent.id, {1}, 0);
    QCOMPARE(state.childFolderOrder().value(parent.id), (QList<QUuid>{two.id, one.id}));
    QCOMPARE(projectChanges.count(), 0);
    QCOMPARE(state.currentProject()->updatedAt, touched);
    opened->reopen();
    QCOMPARE(opened->state->childFolderOrder().value(parent.id), (QList<QUuid>{two.id, one.id}));
}

void AppStateBinderOrderTest::nextItems()
{
    const FolderRecord a = folder(u"A"_qs, std::nullopt, 1);
    const FolderRecord b = folder(u"B"_qs, std::nullopt, 2);
    const FolderRecord inner = folder(u"Inner"_qs, a.id, 3);
    // The note "first" was updated later than "last", minute 9 against 1, and so is displayed
    // ahead of it.
    const NoteRecord first = note(u"first"_qs, a.id, 9);
    const NoteRecord last = note(u"last"_qs, a.id, 1);
    auto opened = openProjectWith({a, b, inner}, {first, last});
    const AppState &state = *opened->state;
    QCOMPARE(state.nextNoteID(first.id), std::optional<QUuid>(last.id));
    QCOMPARE(state.nextNoteID(last.id), std::nullopt);
    QCOMPARE(state.nextNoteID(QUuid::createUuid()), std::nullopt);
    QCOMPARE(state.nextSiblingFolderID(a.id), std::optional<QUuid>(b.id));
    QCOMPARE(state.nextSiblingFolderID(b.id), std::nullopt); // the Trash is never a sibling
    // Inner is the only folder in A. The search stays within one parent and does not go on to B.
    QCOMPARE(state.nextSiblingFolderID(inner.id), std::nullopt);
    QCOMPARE(state.nextSiblingFolderID(QUuid::createUuid()), std::nullopt);
}

void AppStateBinderOrderTest::folderOrderEntriesStartWithTheRoot()
{
    // Even a project without folders of its own has an entry for the top level, marked by the
    // missing parent id. Its list is empty although openProjectWith adds the Trash, because the
    // Trash is not listed there.
    auto opened = openProjectWith({}, {});
    const QList<BinderFolderOrderEntry> entries = opened->state->folderOrderEntries();
    QVERIFY(!entries.isEmpty());
    QVERIFY(!entries.first().parentFolderID);
    QVERIFY(entries.first().childFolderIDs.isEmpty());
}

void AppStateBinderOrderTest::randomMovesKeepInvariants()
{
    QList<FolderRecord> folders;
    // F0 to F2 are at the top level, and F3 to F5 each go into the folder three places earlier, so
    // F4 is in F1.
    for (int i = 0; i < 6; ++i)
        folders.append(folder(u"F"_qs + QString::number(i), i >= 3 ? std::optional<QUuid>(folders.at(i - 3).id) : std::nullopt, i));
    QList<NoteRecord> notes;
    // Twelve notes over six folders give two in each: N0 and N6 are in F0.
    for (int i = 0; i < 12; ++i)
        notes.append(note(u"N"_qs + QString::number(i), folders.at(i % folders.size()).id, i));
    auto opened = openProjectWith(folders, notes);
    AppState &state = *opened->state;
    verifyOrderInvariants(state, u"opened"_qs);

    // The fixed seed gives the same numbers on each run of the same build, so a failing step can
    // be repeated. Adding or removing a draw changes all the choices after it.
    QRandomGenerator random(20250110);
    // The Trash is among these folders too, so it can be drawn as the one to move, as a target or
    // as the one to delete. Unlike anyNote, this has no check for an empty list and relies on a
    // folder being left.
    const auto anyFolder = [&]() -> QUuid { return state.folders().at(random.bounded(int(state.folders().size()))).id; };
    const auto anyNote = [&]() -> std::optional<QUuid> {
        if (state.notes().isEmpty())
            return std::nullopt;
        return state.notes().at(random.bounded(int(state.notes().size()))).id;
    };
    for (int step = 0; step < 150; ++step) {
        opened->clock.advance(1);
        // Stays empty when the step finds nothing to act on, so the message then shows only the
        // step number.
        QString action;
        switch (random.bounded(9)) {
        case 0: {
            const QUuid moved = anyFolder();
            // One move in three goes to the top level. Otherwise the parent can be the folder
            // itself or one below it, and the target need not be in that parent, so moves that
            // must be refused occur as well.
            const bool top = random.bounded(3) == 0;
            action = u"moveFolder"_qs;
            state.moveFolder(moved, top ? std::nullopt : std::optional<QUuid>(anyFolder()),
                             random.bounded(2) ? std::optional<QUuid>(anyFolder()) : std::nullopt);
            break;
        }
        // Two of the nine draws lead here, so moving a note is twice as likely as any other case.
        case 1:
        case 2:
            if (const auto moved = anyNote()) {
                action = u"moveNote"_qs;
                state.moveNote(*moved, anyFolder(), random.bounded(2) ? anyNote() : std::nullopt);
            }
            break;
        case 3: {
            const QUuid container = anyFolder();
            // bounded needs a positive limit, so an empty folder is skipped. The size + 1 allows
            // the gap after the last note.
            const int size = int(state.orderedNotes(container).size());
            if (size > 0) {
                action = u"reorderNotes"_qs;
                state.reorderNotes(container, {random.bounded(size)}, random.bounded(size + 1));
            }
            break;
        }
        case 4:
            // The note may already be in the Trash, and the restore case below may draw one that
            // is not; the invariants have to hold for both.
            if (const auto trashed = anyNote()) {
                action = u"trash"_qs;
                state.moveNoteToTrash(*trashed);
            }
            break;
        case 5:
            if (const auto restored = anyNote()) {
                action = u"restore"_qs;
                state.restoreNoteFromTrash(*restored);
            }
            break;
        case 6:
            action = u"create"_qs;
            // The selection is changed first, so notes and folders are created from varying
            // selections.
            state.selectFolder(anyFolder());
            if (random.bounded(2))
                state.createNote();
            else
                state.createFolder(u"New"_qs);
            break;
        case 7:
            action = u"duplicate"_qs;
            if (random.bounded(2))
                state.duplicateFolder(anyFolder());
            else if (const auto copied = anyNote())
                state.duplicateNote(*copied);
            break;
        case 8:
            // Only one in four of these draws deletes, about 4 of the 150 steps, so the run does
            // not use up its folders.
            if (random.bounded(4) == 0) {
                action = u"deleteFolder"_qs;
                state.deleteFolder(anyFolder());
            }
            break;
        }
        // Runs after each step, including one that did nothing, so the first message names the
        // action that broke a rule.
        verifyOrderInvariants(state, QString::number(step) + u' ' + action);
    }

    // Everything reached the disk: a reopened project shows the same binder.
    const QList<NoteRecord> notesBefore = state.notes();
    // For each folder, the ids of its notes followed by those of its child folders, so one
    // comparison later covers both orders.
    QHash<QUuid, QList<QUuid>> displayed;
    for (const FolderRecord &folder : state.folders())
        displayed.insert(folder.id, ids(state.orderedNotes(folder.id)) + ids(state.orderedChildFolders(folder.id)));
    const QList<QUuid> rootFolders = ids(state.orderedRootFolders());
    opened->reopen();
    verifyOrderInvariants(*opened->state, u"reopened"_qs);
    // Compared as a reopened project holds them: without their content.
    const auto outlines = [](QList<NoteRecord> notes) {
        for (NoteRecord &note : notes)
            note.unloadContent();
        // Compared as sets, since the order of the records themselves does not matter here; the
        // displayed order is compared separately below.
        return QSet<NoteRecord>(notes.cbegin(), notes.cend());
    };
    QCOMPARE(outlines(opened->state->notes()), outlines(notesBefore));
    QCOMPARE(ids(opened->state->orderedRootFolders()), rootFolders);
    for (const FolderRecord &folder : opened->state->folders())
        QCOMPARE(ids(opened->state->orderedNotes(folder.id)) + ids(opened->state->orderedChildFolders(folder.id)),
                 displayed.value(folder.id));
}

void AppStateBinderOrderTest::focusBinderSelection()
{
    const FolderRecord parent = folder(u"Parent"_qs);
    const FolderRecord child = folder(u"Child"_qs, parent.id);
    const NoteRecord nested = note(u"nested"_qs, child.id);
    auto opened = openProjectWith({parent, child}, {nested});
    AppState &state = *opened->state;
    // Cleared so that the comparison shows exactly which folders the focus expands.
    state.setExpandedFolderIDs({});

    state.selectNote(nested.id);
    state.focusBinderSelection();
    // Only the folder that directly holds the note is expanded, not Parent above it.
    QCOMPARE(state.expandedFolderIDs(), QSet<UuidKey>{child.id});

    state.setExpandedFolderIDs({});
    state.selectFolder(parent.id);
    state.focusBinderSelection();
    QCOMPARE(state.expandedFolderIDs(), QSet<UuidKey>{parent.id});

    // A selected note that is gone, no folder: the project root.
    state.setSelectedFolderID(std::nullopt);
    state.setSelectedNoteID(QUuid::createUuid());
    // With the project id cleared as well, focusBinderSelection has to take the open project and
    // drop the id of the missing note.
    state.setSelectedProjectID(std::nullopt);
    state.focusBinderSelection();
    QCOMPARE(state.selectedProjectID(), std::optional<QUuid>(opened->project.id));
    QCOMPARE(state.selectedNoteID(), std::nullopt);

    // No project: the first root folder.
    AppState closed;
    const FolderRecord first = folder(u"First"_qs);
    // This AppState has not opened a project, so its folder and top-level order are set by hand.
    closed.setFolders({first});
    closed.setRootFolderOrder({first.id});
    closed.focusBinderSelection();
    QCOMPARE(closed.selectedFolderID(), std::optional<QUuid>(first.id));
}

void AppStateBinderOrderTest::iconsAndTitlesRequest()
{
    const FolderRecord box = folder(u"Box"_qs);
    const NoteRecord inside = note(u"inside"_qs, box.id);
    auto opened = openProjectWith({box}, {inside});
    AppState &state = *opened->state;
    // Declared before the receiver and so destroyed after it, because the observer holds a
    // reference to this counter.
    int requests = 0;
    QObject receiver;
    NotificationCenter::defaultCenter().addObserver(AppCommandEvents::openIconsAndTitles, &receiver,
                                                    [&requests](const auto &) { ++requests; });

    // A note and its folder are both given, and the note becomes the selection.
    state.presentIconsAndTitlesWindow(IconsTitlesTab::titles, inside.id, box.id, std::nullopt);
    QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(inside.id));
    QCOMPARE(state.iconsAndTitlesInitialTab(), std::optional<IconsTitlesTab>(IconsTitlesTab::titles));
    QCOMPARE(requests, 1);

    // The folder takes precedence over the project, and the note selected by the call before is
    // cleared.
    state.presentIconsAndTitlesWindow(IconsTitlesTab::icons, std::nullopt, box.id, opened->project.id);
    QCOMPARE(state.selectedFolderID(), std::optional<QUuid>(box.id));
    QCOMPARE(state.selectedNoteID(), std::nullopt);

    const QUuid other = QUuid::createUuid();
    // The id is new and is not that of the open project, yet it is selected as given and the
    // folder selection is dropped.
    state.presentIconsAndTitlesWindow(IconsTitlesTab::customIcons, std::nullopt, std::nullopt, other);
    QCOMPARE(state.selectedProjectID(), std::optional<QUuid>(other));
    QCOMPARE(state.selectedFolderID(), std::nullopt);
    QCOMPARE(requests, 3);

    AppState closed;
    // Without a project or an item the tab is still set and the request still sent. The observer
    // also counts this one, since it listens at the shared default center and not at one AppState.
    closed.presentIconsAndTitlesWindow(IconsTitlesTab::icons, std::nullopt, std::nullopt, std::nullopt);
    QCOMPARE(closed.iconsAndTitlesInitialTab(), std::optional<IconsTitlesTab>(IconsTitlesTab::icons));
    QCOMPARE(closed.selectedFolderID(), std::nullopt);
    QCOMPARE(requests, 4);
}

QUILLSTEAD_TEST_MAIN(AppStateBinderOrderTest)
#include "tst_AppStateBinderOrder.moc"
