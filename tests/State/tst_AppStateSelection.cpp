/*
 * Exercises the binder and the selection in AppState: which rows show and in what order, what
 * selecting, opening and stepping do, and what is restored at start. init opens an empty project;
 * openProjectWith then replaces its folders and notes in memory, and tests drive the state and
 * read it back. Orders that are worked out in parts or kept up to date through edits are checked
 * against a plain pass over the same records. The restore tests drop the shared state and build
 * their own AppState, since its constructor is what reopens the remembered project.
 */
#include "AppStateTestSupport.h"

#include "State/Workspace/AppState.h"
#include "Models/Store/NoteContentReadAhead.h"
#include "State/Binder/BinderSelectionNavigator.h"
#include "State/Binder/BinderTagsAndTrash.h"
#include "State/Binder/ContainerNoteOrder.h"
#include "State/Binder/NotesByContainer.h"
#include "State/Binder/VisibleBinderRowWalk.h"
#include "State/Panes/ProjectWorkspaceState.h"
#include "State/QuickSettings/QuickSettingsDefaults.h"

#include "support/RecordingUserInteraction.h"

#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSignalSpy>

using namespace AppStateTest;

namespace {

// The binder rows as "name@depth" for compact comparisons.
QStringList describe(const QList<BinderDisplayRow> &rows)
{
    QStringList out;
    for (const BinderDisplayRow &row : rows)
        out.append((row.isFolder() ? row.folderRecord()->name : row.noteRecord()->title) + u"@"_qs + QString::number(row.depth()));
    return out;
}

QStringList titles(const QList<NoteRecord> &notes)
{
    QStringList out;
    for (const NoteRecord &note : notes)
        out.append(note.title);
    return out;
}

// A Qt message handler is a plain function that cannot carry state, so the lines it receives are
// gathered at namespace level. The test clears the list before it installs the handler.
QStringList capturedLines;

void captureMessages(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    capturedLines.append(QLatin1String(context.category) + u": "_qs + message);
}

// The filter that was active before, called first by enableSelectionDebug. installFilter runs the
// new filter over the existing categories before it returns the old one, so during that first run
// this is still null.
QLoggingCategory::CategoryFilter previousFilter = nullptr;

// The test environment turns debug off by rule; this turns it back on for one category.
void enableSelectionDebug(QLoggingCategory *category)
{
    if (previousFilter)
        previousFilter(category);
    if (qstrcmp(category->categoryName(), "com.quillstead.mac.SelectionSync") == 0)
        category->setEnabled(QtDebugMsg, true);
}

} // namespace

class AppStateSelectionTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    // The state is destroyed after each test, before the next init resets the workspace it was
    // working on.
    void cleanup() { m_state.reset(); }

    void rowIdentity();
    void navigatorStepsWithoutWrapping();
    void visibleRowsWithPinsAndCollapsedFolders();
    void savedOrderFallsBackToDates();
    void notesOrderedAndWalkedInParts();
    void keptNotesFollowEachEdit();
    void filteredNotesFollowTheContext();
    void selectingNotesAndFolders();
    void openNoteExpandsOnlyItsFolder();
    void historyBackForwardAndCap();
    void historySkipsDeletedNotes();
    void historyReadsTheNextStepAhead();
    void keyboardNavigation();
    void activateAndFolderKeys();
    void workspaceStateRestoresSelection_data();
    void workspaceStateRestoresSelection();
    void lastNoteIsRestoredOnlyForLastNote();
    void selectionLogLineIsDebugOnly();

private:
    // A project open in a fresh store, its records replaced in memory.
    void openProjectWith(const QList<FolderRecord> &folders, const QList<NoteRecord> &notes);
    // Refers to whatever m_state holds now. Tests that reset or replace m_state must not keep a
    // reference from before.
    AppState &state() { return *m_state; }

    std::unique_ptr<AppState> m_state;
    // The project that init writes and opens. Notes at the project's root carry its id as their
    // folderID.
    QuillProjectRecord m_project;
};

void AppStateSelectionTest::init()
{
    resetWorkspace();
    // The project has to be on disk before the state is created, because openProject is given
    // nothing but its id.
    m_project = makeProject(u"Binder"_qs);
    m_state = std::make_unique<AppState>();
    m_state->openProject(m_project.id, false);
}

void AppStateSelectionTest::openProjectWith(const QList<FolderRecord> &folders, const QList<NoteRecord> &notes)
{
    QList<FolderRecord> all = folders;
    // setFolders replaces the whole list, so the Trash that came with the opened project has to be
    // added back or it would be lost.
    all.append(state().folders()); // the Trash
    state().setFolders(all);
    state().setNotes(notes);
    QList<QUuid> roots;
    // Only folders without a parent go into the root order, in the order given. The Trash is not
    // among them, since the loop runs over the argument and not over the combined list.
    for (const FolderRecord &folder : folders) {
        if (!folder.parentFolderID)
            roots.append(folder.id);
    }
    state().setRootFolderOrder(roots);
}

void AppStateSelectionTest::rowIdentity()
{
    const QUuid id = QUuid::createUuid();
    // A folder and a note could carry the same UUID, and they must still be two different rows.
    // The kind is therefore part of both the comparison and the hash.
    QVERIFY(BinderRowID::folder(id) != BinderRowID::note(id));
    QVERIFY(qHash(BinderRowID::folder(id)) != qHash(BinderRowID::note(id)));
    NoteRecord record = note(u"N"_qs, id);
    // The row is identified by the note's own id, not by that of the folder it was made in.
    QCOMPARE(BinderDisplayRow::note(record, 3).id(), BinderRowID::note(record.id));

    // With all fields empty the message shows its fixed wording, with gaps where the project name,
    // the location and the error text would go.
    const ProjectLoadProtectionAlert empty{};
    QCOMPARE(empty.message(),
             u"Quillstead could not safely load \"\", so it stopped before opening an empty project.\n\n"
             "The files of the project's notebook store were moved to:\n\n\n"
             "This project will stay closed until the recovery marker is inspected.\n\nError:\n"_qs);
}

void AppStateSelectionTest::navigatorStepsWithoutWrapping()
{
    const QList<int> ids{1, 2, 3};
    using BinderSelectionNavigator::next;
    using BinderSelectionNavigator::previous;
    // The type is spelled out because it cannot be deduced from an empty braced list.
    QCOMPARE(next<int>({}, 1), std::nullopt);
    // With nothing selected, next starts at the first id and previous at the last.
    QCOMPARE(next(ids, std::optional<int>()), 1);
    QCOMPARE(previous(ids, std::optional<int>()), 3);
    // An id that is not in the list counts as no selection, so next starts at the first one again.
    QCOMPARE(next(ids, std::optional<int>(9)), 1);
    // At either end the step returns the same id, and does not wrap round to the other end.
    QCOMPARE(next(ids, std::optional<int>(3)), 3);
    QCOMPARE(previous(ids, std::optional<int>(1)), 1);
    QCOMPARE(previous(ids, std::optional<int>(3)), 2);
}

void AppStateSelectionTest::visibleRowsWithPinsAndCollapsedFolders()
{
    FolderRecord a = folder(u"A"_qs, std::nullopt, 1);
    FolderRecord b = folder(u"B"_qs, std::nullopt, 2);
    FolderRecord pinned = folder(u"P"_qs, std::nullopt, 3);
    pinned.isPinned = true;
    // Left out of the root order set below, and so without a row. Root folders do not fall back to
    // their dates the way child folders do in savedOrderFallsBackToDates.
    const FolderRecord unlisted = folder(u"Unlisted"_qs, std::nullopt, 4);
    const FolderRecord a1 = folder(u"A1"_qs, a.id, 5);
    const FolderRecord a2 = folder(u"A2"_qs, a.id, 6);
    const FolderRecord a2x = folder(u"A2x"_qs, a2.id, 7);
    NoteRecord n1 = note(u"a1 note"_qs, a.id, 1);
    NoteRecord n2 = note(u"a2 note"_qs, a.id, 2);
    n2.isPinned = true;
    const NoteRecord n11 = note(u"deep"_qs, a1.id);
    NoteRecord inB = note(u"in B"_qs, b.id);
    inB.isPinned = true;
    const NoteRecord inP = note(u"in P"_qs, pinned.id);
    NoteRecord trashed = note(u"trashed"_qs, FolderRecord::trashFolderID);
    trashed.isPinned = true;
    const NoteRecord atRoot = note(u"root"_qs, m_project.id);
    // Its folder does not exist, so the note shows nowhere in the binder.
    const NoteRecord orphan = note(u"orphan"_qs, QUuid::createUuid());

    openProjectWith({a, b, pinned, unlisted, a1, a2, a2x}, {n1, n2, n11, inB, inP, trashed, atRoot, orphan});
    // Replaces the order made by openProjectWith, which had listed Unlisted. The Trash is named
    // here, yet it gives no row among the folders.
    state().setRootFolderOrder({a.id, FolderRecord::trashFolderID, b.id, pinned.id});
    // A2x counts as expanded while its parent A2 is closed. Being expanded does not make a folder
    // visible if one above it is collapsed.
    state().setExpandedFolderIDs({a.id, a1.id, a2x.id, pinned.id});

    // Pinned folders and notes come first, all at depth 0 and whatever folder they are in, even
    // the Trash. P does not show its note there although it is expanded. "a2 note" and "in B" are
    // not repeated under A and B. Inside A the note precedes the subfolders, while at the root the
    // folders precede the note.
    QCOMPARE(describe(state().visibleBinderRows()),
             (QStringList{u"P@0"_qs, u"a2 note@0"_qs, u"in B@0"_qs, u"trashed@0"_qs, u"A@0"_qs, u"a1 note@1"_qs,
                          u"A1@1"_qs, u"deep@2"_qs, u"A2@1"_qs, u"B@0"_qs, u"root@0"_qs}));
    QCOMPARE(titles(state().notesInTrash()), QStringList{u"trashed"_qs});

    // With no project open, the root notes go and the tree stays.
    state().setCurrentProject(std::nullopt);
    QVERIFY(!describe(state().visibleBinderRows()).contains(u"root@0"_qs));
    QVERIFY(describe(state().visibleBinderRows()).contains(u"B@0"_qs));

    // Rows keep the records they were made from when the notes change after them.
    const QList<BinderDisplayRow> shown = state().visibleBinderRows();
    const QStringList shownText = describe(shown);
    state().setNotes({n1});
    QVERIFY(!describe(state().visibleBinderRows()).contains(u"deep@2"_qs));
    QCOMPARE(describe(shown), shownText);
}

void AppStateSelectionTest::savedOrderFallsBackToDates()
{
    const FolderRecord parent = folder(u"Parent"_qs, std::nullopt, 0);
    const FolderRecord late = folder(u"late"_qs, parent.id, 9);
    const FolderRecord early = folder(u"early"_qs, parent.id, 1);
    const FolderRecord tieA = folder(u"tieA"_qs, parent.id, 5);
    const FolderRecord tieB = folder(u"tieB"_qs, parent.id, 5);
    const FolderRecord named = folder(u"named"_qs, parent.id, 20);
    const NoteRecord old = note(u"old"_qs, parent.id, 1);
    const NoteRecord recent = note(u"recent"_qs, parent.id, 9);
    const NoteRecord sameA = note(u"sameA"_qs, parent.id, 5);
    const NoteRecord sameB = note(u"sameB"_qs, parent.id, 5);
    const NoteRecord listed = note(u"listed"_qs, parent.id, 0);
    const NoteRecord elsewhere = note(u"elsewhere"_qs, m_project.id, 0);
    openProjectWith({parent, late, early, tieA, tieB, named}, {old, recent, sameA, sameB, listed, elsewhere});
    // "named" has the latest date, so only the saved order can put it first. The second id belongs
    // to no folder and has to be passed over.
    state().setChildFolderOrder({{parent.id, {named.id, QUuid::createUuid()}}});
    // "elsewhere" is listed under Parent but lives at the project root. A saved id counts only if
    // the note is in that folder, so it must not appear there.
    state().setNoteOrderByFolder({{parent.id, {listed.id, elsewhere.id}}});

    QStringList folderNames;
    for (const FolderRecord &child : state().orderedChildFolders(parent.id))
        folderNames.append(child.name);
    // After the saved folder the rest go oldest first, minutes 1, 5, 5 and 9, and the two at 5
    // keep their record order.
    QCOMPARE(folderNames, (QStringList{u"named"_qs, u"early"_qs, u"tieA"_qs, u"tieB"_qs, u"late"_qs}));
    // Notes run the other way: after the saved one they go newest first, 9, 5, 5 and 1, with equal
    // times again in record order.
    QCOMPARE(titles(state().orderedNotes(parent.id)),
             (QStringList{u"listed"_qs, u"recent"_qs, u"sameA"_qs, u"sameB"_qs, u"old"_qs}));
}

// A large project's notes are gathered by folder and ordered a part at a
// time: each folder's order equals orderedNotes() (saved ids first, then
// newest first, ties and times unknown included), and the binder's rows
// walked a few at a time equal the whole list.
void AppStateSelectionTest::notesOrderedAndWalkedInParts()
{
    // The seed is fixed, so a failure can be repeated with the same records.
    QRandomGenerator random(78);
    const FolderRecord a = folder(u"A"_qs, std::nullopt, 1);
    const FolderRecord inner = folder(u"Inner"_qs, a.id, 2);
    FolderRecord pinned = folder(u"P"_qs, std::nullopt, 3);
    pinned.isPinned = true;
    const QList<QUuid> containers{a.id, inner.id, pinned.id, m_project.id};
    QList<NoteRecord> notes;
    for (int i = 0; i < 600; ++i) {
        // With 600 notes spread over four containers and only 20 different minutes, equal times
        // within a container are certain.
        NoteRecord made = note(u"n%1"_qs.arg(i), containers.at(random.bounded(4)), random.bounded(20));
        made.isPinned = random.bounded(40) == 0;
        // Seven notes, from 0 to 582 in steps of 97, get an invalid time, so that the order has to
        // place them too.
        if (i % 97 == 0)
            made.updatedAt = QDateTime();
        notes.append(made);
    }
    openProjectWith({a, inner, pinned}, notes);
    AppState::IdListMap saved;
    for (const NoteRecord &made : notes) {
        if (random.bounded(4) == 0)
            saved[made.folderID].prepend(made.id);
    }
    // An id that belongs to no note, placed among the saved ones, must not cut the walk short or
    // be counted.
    saved[a.id].insert(1, QUuid::createUuid());
    state().setNoteOrderByFolder(saved);
    state().setExpandedFolderIDs({a.id, inner.id, pinned.id});

    ContainerNoteOrder order(state().notes(), state().noteOrderByFolder());
    // gather takes a limit on the work of one call and returns true once everything is gathered,
    // so it is repeated until then. A small limit makes the work stop and resume many times.
    while (!order.gather(7))
        ;
    for (const QUuid &container : containers) {
        const QStringList expected = titles(state().orderedNotes(container));
        QStringList walked;
        // next() returns null after the last note, which ends the loop.
        for (ContainerNoteOrder::Cursor notesIn = order.notesOf(container); const NoteRecord *next = notesIn.next();)
            walked.append(next->title);
        QCOMPARE(walked, expected);
        QCOMPARE(order.listedCount(container), expected.size());
        // Walked again, the same.
        QCOMPARE(order.notesOf(container).next()->title, expected.first());
    }

    const QStringList whole = describe(state().visibleBinderRows());
    // Makes sure that the list is long enough for even the largest part below, 64 rows, to need
    // several calls.
    QVERIFY(whole.size() > 300);
    for (const int part : {1, 5, 64}) {
        // A walk is used up once it has reached the end, so each part size gets a new one.
        VisibleBinderRowWalk walk(state());
        QList<BinderDisplayRow> rows;
        // Each call adds its rows to the same list and returns true at the end. The parts must
        // join without a gap or a repeated row, including where one ends in the middle of a
        // folder.
        while (!walk.next(rows, part))
            ;
        QCOMPARE(describe(rows), whole);
    }
}

// Once gathered, the notes by container follow each kind of edit without
// a pass over every note: after each, the binder's rows equal those of a
// state given the same records at once, each container lists its notes as
// orderedNotes() does (saved ids first, then newest first, equal times in
// record order), and the Tags section and the Trash are those of a pass
// over every note.
void AppStateSelectionTest::keptNotesFollowEachEdit()
{
    QRandomGenerator random(1978);
    const FolderRecord a = folder(u"A"_qs, std::nullopt, 1);
    const FolderRecord inner = folder(u"Inner"_qs, a.id, 2);
    const FolderRecord b = folder(u"B"_qs, std::nullopt, 3);
    FolderRecord pinned = folder(u"P"_qs, std::nullopt, 4);
    pinned.isPinned = true;
    const QList<QUuid> containers{a.id, inner.id, b.id, pinned.id, m_project.id, FolderRecord::trashFolderID};
    QList<NoteRecord> notes;
    for (int i = 0; i < 160; ++i) {
        // Few distinct times: many notes share one.
        NoteRecord made = note(u"n%1"_qs.arg(i), containers.at(random.bounded(containers.size())), random.bounded(6));
        made.isPinned = random.bounded(12) == 0;
        // Four notes, 0, 41, 82 and 123, have no valid time.
        if (i % 41 == 0)
            made.updatedAt = QDateTime();
        // Every fifth note gets one of the tags t0 to t3. Notes 0 and 85 also get "shared" below,
        // so some notes carry two tags.
        if (i % 5 == 0)
            made.tags = {u"t%1"_qs.arg(i % 4)};
        if (i % 17 == 0)
            made.tags.append(u"shared"_qs);
        notes.append(made);
    }
    openProjectWith({a, inner, b, pinned}, notes);
    AppState::IdListMap saved;
    for (const NoteRecord &made : notes) {
        if (random.bounded(3) == 0)
            saved[made.folderID].prepend(made.id);
    }
    saved[b.id].insert(1, QUuid::createUuid());
    state().setNoteOrderByFolder(saved);
    state().setChildFolderOrder({{a.id, {inner.id}}});
    state().setExpandedFolderIDs({a.id, inner.id, b.id, pinned.id});
    // Edits take one of the times the notes already have.
    state().setClock([] { return at(3); });
    // The rows are asked for once before the first edit, so that the notes are already gathered by
    // container. From here on the edits have to carry those groups along.
    QVERIFY(!describe(state().visibleBinderRows()).isEmpty());
    QVERIFY(state().notesByContainer());

    // Looks the note up when the edit runs, so it sees what the edits before it have done. The
    // remainder keeps the place in range as containers shrink, but the container must not be
    // empty, as that would divide by zero. The id is returned by value because the list it comes
    // from is local.
    const auto nth = [this](const QUuid &container, int n) {
        QList<NoteRecord> listed = state().orderedNotes(container);
        return listed.at(n % listed.size()).id;
    };
    // The edits run in this order on one state and build on each other. The one that deletes Inner
    // therefore comes after those that pick notes from it.
    const QList<std::pair<QString, std::function<void()>>> edits{
        {u"tag"_qs, [&] { state().updateNoteTags(nth(a.id, 2), {u"added"_qs}); }},
        {u"tag of a trashed note"_qs, [&] { state().updateNoteTags(nth(FolderRecord::trashFolderID, 0), {u"t1"_qs, u"gone"_qs}); }},
        {u"tags cleared"_qs, [&] { state().updateNoteTags(nth(b.id, 3), {}); }},
        {u"pin"_qs, [&] { state().togglePinNote(nth(b.id, 1)); }},
        {u"unpin"_qs, [&] {
             const auto first = std::find_if(state().notes().cbegin(), state().notes().cend(),
                                             [](const NoteRecord &listed) { return listed.isPinned; });
             // The id is copied first. Passed straight from the iterator, it would refer into the
             // list that the call is about to change.
             state().togglePinNote(QUuid(first->id));
         }},
        {u"rename"_qs, [&] { state().updateNoteBinderTitle(nth(inner.id, 3), u"renamed"_qs, std::nullopt); }},
        {u"to the Trash"_qs, [&] { state().moveNoteToTrash(nth(b.id, 0)); }},
        {u"put back"_qs, [&] { state().restoreNoteFromTrash(nth(FolderRecord::trashFolderID, 2)); }},
        {u"erased"_qs, [&] { state().eraseNotePermanently(nth(FolderRecord::trashFolderID, 1)); }},
        {u"erased first"_qs, [&] { state().eraseNotePermanently(state().notes().first().id); }},
        {u"new note"_qs, [&] {
             // createNote takes no folder, so B is selected first to give the call a known
             // starting point.
             state().selectFolder(b.id);
             state().createNote();
         }},
        {u"duplicated"_qs, [&] { state().duplicateNote(nth(a.id, 4)); }},
        {u"moved"_qs, [&] { state().moveNote(nth(a.id, 1), inner.id, nth(inner.id, 2)); }},
        {u"moved to the root"_qs, [&] { state().moveNote(nth(inner.id, 0), m_project.id, std::nullopt); }},
        {u"folder deleted"_qs, [&] { state().deleteFolder(inner.id); }},
        // Texts equal but for case are listed in the order first met: the pass decides.
        {u"tag in another case"_qs, [&] { state().updateNoteTags(nth(b.id, 4), {u"Added"_qs}); }},
    };
    for (const auto &[name, edit] : edits) {
        edit();
        const QStringList rows = describe(state().visibleBinderRows());
        // The groups must still be there after the edit. They are handed to ContainerNoteOrder
        // below, so what is tested is the kept groups and not a fresh gathering.
        const NotesByContainer *kept = state().notesByContainer();
        QVERIFY2(kept, qPrintable(name));

        // The yardstick: a state that is given the result of the edits and none of the steps. All
        // seven setters are needed, since the rows depend on the project, folders, notes, the
        // three saved orders and the expanded folders.
        AppState whole;
        whole.setCurrentProject(state().currentProject());
        whole.setFolders(state().folders());
        whole.setNotes(state().notes());
        whole.setRootFolderOrder(state().rootFolderOrder());
        whole.setChildFolderOrder(state().childFolderOrder());
        whole.setNoteOrderByFolder(state().noteOrderByFolder());
        whole.setExpandedFolderIDs(state().expandedFolderIDs());
        // The edit's name goes into the message, because a failing line number alone would not
        // tell which of the edits went wrong.
        QVERIFY2(rows == describe(whole.visibleBinderRows()), qPrintable(name));

        ContainerNoteOrder order(state().notes(), state().noteOrderByFolder(), *kept, state().noteIDs());
        // With the groups handed in, one call with the smallest limit must finish. In
        // notesOrderedAndWalkedInParts, where no groups are given, gather is repeated until it is
        // done.
        QVERIFY(order.gather(1));
        for (const QUuid &container : containers) {
            const QList<NoteRecord> expected = state().orderedNotes(container);
            QStringList listed;
            for (ContainerNoteOrder::Cursor notesIn = order.notesOf(container); const NoteRecord *next = notesIn.next();)
                listed.append(next->title);
            QVERIFY2(listed == titles(expected), qPrintable(name));
            // recordCount must agree with the full list, also for Inner once it has been deleted.
            QCOMPARE(order.recordCount(container), expected.size());
        }
        // Pinned notes are kept as places in notes(), in rising order, so they are compared with
        // the indexes found by a full scan.
        QList<qsizetype> pinnedPlaces;
        for (qsizetype i = 0; i < state().notes().size(); ++i) {
            if (state().notes().at(i).isPinned)
                pinnedPlaces.append(i);
        }
        QVERIFY2(order.pinnedNotes() == pinnedPlaces, qPrintable(name));

        // tail is built from the state and can use what it has kept, while pass is given nothing
        // but the records and has to go through them. Their results must agree.
        BinderTagsAndTrash tail(state(), true);
        BinderTagsAndTrash pass(state().notes(), state().folders(), true);
        // At once, but where the names' order hangs on the notes' order.
        QCOMPARE(tail.step(0), name != u"tag in another case"_qs);
        while (!tail.step(64))
            ;
        // A limit as large as the number of notes lets the full pass finish in a single step.
        QVERIFY(pass.step(state().notes().size()));
        const QStringList names = pass.tags().names();
        QVERIFY2(tail.tags().names() == names, qPrintable(name));
        // The names alone could agree while a count was off by one after an edit, so each tag's
        // count is compared too.
        for (const QString &tag : names)
            QVERIFY2(tail.tags().count(tag) == pass.tags().count(tag), qPrintable(name + u" "_qs + tag));
        QCOMPARE(tail.trashedCount(), pass.trashedCount());
        QVERIFY2(titles(tail.trashedNotes()) == titles(pass.trashedNotes()), qPrintable(name));
    }
}

void AppStateSelectionTest::filteredNotesFollowTheContext()
{
    const FolderRecord inbox = folder(u"Inbox"_qs);
    const NoteRecord filed = note(u"filed"_qs, inbox.id, 3);
    const NoteRecord atRoot = note(u"root"_qs, m_project.id, 1);
    const NoteRecord trashed = note(u"trashed"_qs, FolderRecord::trashFolderID, 9);
    openProjectWith({inbox}, {filed, atRoot, trashed});

    // With the root selected, only notes that lie directly in the project are listed, not those in
    // its folders.
    state().selectProjectRoot();
    QCOMPARE(titles(state().filteredNotes()), QStringList{u"root"_qs});
    // With neither a folder nor the project selected but a project open, all notes outside the
    // Trash are listed, newest first: minute 3 before minute 1.
    state().setSelectedProjectID(std::nullopt);
    QCOMPARE(titles(state().filteredNotes()), (QStringList{u"filed"_qs, u"root"_qs}));
    state().selectFolder(inbox.id);
    QCOMPARE(titles(state().filteredNotes()), QStringList{u"filed"_qs});
    // Trashed notes are listed when the Trash itself is the selected folder.
    state().selectFolder(FolderRecord::trashFolderID);
    QCOMPARE(titles(state().filteredNotes()), QStringList{u"trashed"_qs});

    // All three have to be cleared, since any of them would give the list a context.
    state().setCurrentProject(std::nullopt);
    state().setSelectedFolderID(std::nullopt);
    state().setSelectedProjectID(std::nullopt);
    QVERIFY(state().filteredNotes().isEmpty());
}

void AppStateSelectionTest::selectingNotesAndFolders()
{
    const FolderRecord inbox = folder(u"Inbox"_qs);
    const NoteRecord filed = note(u"filed"_qs, inbox.id);
    const NoteRecord atRoot = note(u"root"_qs, m_project.id);
    const NoteRecord trashed = note(u"trashed"_qs, FolderRecord::trashFolderID);
    openProjectWith({inbox}, {filed, atRoot, trashed});
    UserDefaults &defaults = UserDefaults::standard();
    // The last note is remembered per project, under a key that ends in the project's id.
    const QString lastNoteKey = u"session.lastOpenedNoteID."_qs + JsonCodec::uuidString(m_project.id);

    // Selecting a note also selects its folder and its project, and stores both the note and the
    // project as the last ones opened.
    state().selectNote(filed.id);
    QCOMPARE(state().selectedFolderID(), std::optional<QUuid>(inbox.id));
    QCOMPARE(state().selectedProjectID(), std::optional<QUuid>(m_project.id));
    QCOMPARE(defaults.stringValue(lastNoteKey), JsonCodec::uuidString(filed.id));
    QCOMPARE(defaults.stringValue(u"session.lastOpenedProjectID"_qs), JsonCodec::uuidString(m_project.id));
    QCOMPARE(state().selectedBinderRowID(), std::optional<BinderRowID>(BinderRowID::note(filed.id)));

    // Deselecting the note keeps its folder selected but removes the remembered note.
    state().selectNote(std::nullopt);
    QCOMPARE(state().selectedFolderID(), std::optional<QUuid>(inbox.id));
    QVERIFY(!defaults.contains(lastNoteKey));
    // One note has been selected so far, and clearing the selection added no entry to go back to.
    QVERIFY(state().canNavigateMainEditorBack() == false);

    // A note at the root has no folder, so the folder selected before must be cleared and not left
    // standing.
    state().selectNote(atRoot.id);
    QVERIFY(!state().selectedFolderID());

    // openNote does what selectNote does and expands the note's folder as well, here the Trash.
    state().openNote(trashed.id);
    QCOMPARE(state().selectedFolderID(), std::optional<QUuid>(FolderRecord::trashFolderID));
    QVERIFY(state().expandedFolderIDs().contains(FolderRecord::trashFolderID));

    const QUuid missing = QUuid::createUuid();
    // selectNote accepts an id without a record: the id becomes the selection, the folder stays as
    // it was, and no note is remembered any more.
    state().selectNote(missing);
    QCOMPARE(state().selectedNoteID(), std::optional<QUuid>(missing));
    QCOMPARE(state().selectedFolderID(), std::optional<QUuid>(FolderRecord::trashFolderID));
    QVERIFY(!defaults.contains(lastNoteKey));

    // Selecting no folder clears the note as well but leaves the project selected.
    state().selectFolder(std::nullopt);
    QVERIFY(!state().selectedFolderID());
    QVERIFY(!state().selectedNoteID());
    QCOMPARE(state().selectedProjectID(), std::optional<QUuid>(m_project.id));

    // Both side panes are given a note first, to show that selecting the root empties them along
    // with the selection.
    state().setBinderPaneNoteID(filed.id);
    state().setInspectorPaneNoteID(filed.id);
    state().selectNote(filed.id);
    state().selectProjectRoot();
    QVERIFY(!state().selectedNoteID());
    QVERIFY(!state().binderPaneNoteID());
    QVERIFY(!state().inspectorPaneNoteID());

    // Without a project, selection writes no preference and the root cannot be selected.
    defaults.removeObject(lastNoteKey);
    state().setCurrentProject(std::nullopt);
    state().selectNote(filed.id);
    QVERIFY(!defaults.contains(lastNoteKey));
    QVERIFY(!state().selectedProjectID());
    // The call has to do nothing here: the selected note is still there afterwards, whereas with a
    // project open it was cleared above.
    state().selectProjectRoot();
    QCOMPARE(state().selectedNoteID(), std::optional<QUuid>(filed.id));
}

void AppStateSelectionTest::openNoteExpandsOnlyItsFolder()
{
    const FolderRecord top = folder(u"top"_qs);
    const FolderRecord middle = folder(u"middle"_qs, top.id);
    const FolderRecord bottom = folder(u"bottom"_qs, middle.id);
    const NoteRecord deep = note(u"deep"_qs, bottom.id);
    openProjectWith({top, middle, bottom}, {deep});
    state().setExpandedFolderIDs({});

    QSignalSpy selection(&state(), &AppState::selectedNoteIDChanged);
    // Unlike selectNote, openNote ignores an id it does not know, so the selection does not change
    // and no signal is sent.
    state().openNote(QUuid::createUuid());
    QCOMPARE(selection.count(), 0);

    state().openNote(deep.id);
    // Only the note's own folder is opened. Its ancestors stay closed, although the note then has
    // no visible row in the binder.
    QCOMPARE(state().expandedFolderIDs(), QSet<UuidKey>{bottom.id});
    QCOMPARE(state().selectedFolderID(), std::optional<QUuid>(bottom.id));
    QCOMPARE(state().selectedNoteID(), std::optional<QUuid>(deep.id));
}

void AppStateSelectionTest::historyBackForwardAndCap()
{
    RecordingUserInteraction interaction;
    QList<NoteRecord> notes;
    // Four notes for the first part and 81 for the test of the cap.
    for (int i = 0; i < 85; ++i)
        notes.append(note(u"n%1"_qs.arg(i), m_project.id));
    openProjectWith({}, notes);
    const QUuid a = notes[0].id, b = notes[1].id, c = notes[2].id, d = notes[3].id;

    // With an empty history a step only beeps.
    state().navigateMainEditorHistory(-1);
    QCOMPARE(interaction.beeps, 1);
    QVERIFY(!state().canNavigateMainEditorBack());

    state().selectNote(a);
    state().selectNote(a); // the current entry again records nothing
    state().selectNote(b);
    state().selectNote(c);
    state().navigateMainEditorHistory(-1);
    state().navigateMainEditorHistory(-1);
    QCOMPARE(state().selectedNoteID(), std::optional<QUuid>(a));
    QVERIFY(state().canNavigateMainEditorForward());
    // Two steps back led to a, with b and c ahead. A new selection from there drops both, which
    // leaves a and d.
    state().selectNote(d);
    QVERIFY(state().canNavigateMainEditorBack());
    QVERIFY(!state().canNavigateMainEditorForward());
    state().navigateMainEditorHistory(-1);
    QCOMPARE(state().selectedNoteID(), std::optional<QUuid>(a));
    QVERIFY(!state().canNavigateMainEditorBack());
    // A step beyond the oldest entry beeps and leaves the selection where it is.
    state().navigateMainEditorHistory(-1);
    QCOMPARE(interaction.beeps, 2);
    QCOMPARE(state().selectedNoteID(), std::optional<QUuid>(a));

    // 81 selections keep 80 entries: going back 79 steps reaches the second note.
    for (const NoteRecord &record : notes.mid(4, 81))
        state().selectNote(record.id);
    for (int i = 0; i < 79; ++i)
        state().navigateMainEditorHistory(-1);
    QCOMPARE(interaction.beeps, 2);
    // The history had a, and the loop added notes 4 to 84, which makes 82 entries. The oldest two,
    // a and notes[4], are dropped, so 79 steps back from notes[84] end at notes[5].
    QCOMPARE(state().selectedNoteID(), std::optional<QUuid>(notes[5].id));
    QVERIFY(!state().canNavigateMainEditorBack());
}

void AppStateSelectionTest::historySkipsDeletedNotes()
{
    RecordingUserInteraction interaction;
    const NoteRecord a = note(u"a"_qs, m_project.id);
    const NoteRecord b = note(u"b"_qs, m_project.id);
    const NoteRecord c = note(u"c"_qs, m_project.id);
    openProjectWith({}, {a, b, c});
    state().selectNote(a.id);
    state().selectNote(b.id);
    state().selectNote(c.id);
    // Removes b from the records while its id is still in the history.
    state().setNotes({a, c});

    // The step passes over b and lands on a without a beep, because an entry that still exists was
    // found further back.
    state().navigateMainEditorHistory(-1);
    QCOMPARE(state().selectedNoteID(), std::optional<QUuid>(a.id));
    QCOMPARE(interaction.beeps, 0);
    // Going forward from a leads straight to c, the newest entry, with b passed over again.
    state().navigateMainEditorHistory(1);
    QCOMPARE(state().selectedNoteID(), std::optional<QUuid>(c.id));
    QVERIFY(!state().canNavigateMainEditorForward());

    // Forward into a deleted note discards it and beeps.
    state().navigateMainEditorHistory(-1);
    state().setNotes({a});
    state().navigateMainEditorHistory(1);
    QCOMPARE(interaction.beeps, 1);
    QCOMPARE(state().selectedNoteID(), std::optional<QUuid>(a.id));
    // c was the one entry ahead, so with it discarded nothing is left to go forward to.
    QVERIFY(!state().canNavigateMainEditorForward());
}

// Walking back past the notes that keep their content, each next step back
// is read ahead of the step that shows it.
void AppStateSelectionTest::historyReadsTheNextStepAhead()
{
    const FolderRecord inbox = folder(u"Inbox"_qs);
    QList<NoteRecord> notes;
    for (int i = 0; i < 36; ++i)
        notes.append(note(u"n%1"_qs.arg(i), inbox.id));
    // The notes are written to a store here, because reading content ahead needs a project on
    // disk; records set in memory by openProjectWith would not do.
    const QuillProjectRecord project = makeProject(u"History"_qs, NotebookSnapshot{{inbox}, notes, std::nullopt});
    m_state = std::make_unique<AppState>();
    m_state->openProject(project.id, false);
    for (const NoteRecord &record : notes)
        state().selectNote(record.id);
    // notesGiven is a running total that other reads may already have raised, so the test compares
    // the difference.
    const quint64 given = NoteContentReadAhead::notesGiven();
    // 35 steps lead from the last note back to the first. 32 notes still have their content, which
    // leaves four to be read on the way.
    for (qsizetype i = notes.size() - 1; i > 0; --i)
        state().navigateMainEditorHistory(-1);
    QCOMPARE(state().selectedNoteID(), std::optional<QUuid>(notes.first().id));
    QCOMPARE(state().selectedNote()->body, notes.first().body);
    // The four let go when the 33rd to 36th were shown.
    QCOMPARE(NoteContentReadAhead::notesGiven(), given + 4);
}

void AppStateSelectionTest::keyboardNavigation()
{
    RecordingUserInteraction interaction;
    // An empty binder: both directions select the project root.
    state().selectNextBinderItem();
    QCOMPARE(state().selectedProjectID(), std::optional<QUuid>(m_project.id));
    QVERIFY(!state().selectedBinderRowID());

    const FolderRecord first = folder(u"first"_qs);
    const NoteRecord rootNote = note(u"root"_qs, m_project.id);
    openProjectWith({first}, {rootNote});
    // With no row selected the first step takes the top row, the folder.
    state().selectNextBinderItem();
    QCOMPARE(state().selectedBinderRowID(), std::optional<BinderRowID>(BinderRowID::folder(first.id)));
    // Already at the top, so the step back stays there, as the navigator does not wrap.
    state().selectPreviousBinderItem();
    QCOMPARE(state().selectedBinderRowID(), std::optional<BinderRowID>(BinderRowID::folder(first.id)));
    state().selectNextBinderItem();
    // The first of these two steps reaches the root note and the second stays on it, because it is
    // the last row.
    state().selectNextBinderItem();
    QCOMPARE(state().selectedBinderRowID(), std::optional<BinderRowID>(BinderRowID::note(rootNote.id)));

    // Clears the row selection, so that the next step back starts from the bottom.
    state().selectFolder(std::nullopt);
    state().selectPreviousBinderItem();
    QCOMPARE(state().selectedBinderRowID(), std::optional<BinderRowID>(BinderRowID::note(rootNote.id)));
    // Stopping at either end is silent here, unlike a step beyond the end of the history.
    QCOMPARE(interaction.beeps, 0);
}

void AppStateSelectionTest::activateAndFolderKeys()
{
    const FolderRecord empty = folder(u"empty"_qs, std::nullopt, 1);
    const FolderRecord full = folder(u"full"_qs, std::nullopt, 2);
    const NoteRecord older = note(u"older"_qs, full.id, 1);
    const NoteRecord newer = note(u"newer"_qs, full.id, 2);
    const NoteRecord trashed = note(u"trashed"_qs, FolderRecord::trashFolderID, 9);
    const NoteRecord atRoot = note(u"root"_qs, m_project.id, 0);
    openProjectWith({empty, full}, {older, newer, trashed, atRoot});
    state().setExpandedFolderIDs({});

    // With nothing selected this picks the newest note outside the Trash: "newer" at minute 2, not
    // "trashed" at minute 9.
    state().binderActivateEditorSelection();
    QCOMPARE(state().selectedNoteID(), std::optional<QUuid>(newer.id));
    state().selectFolder(empty.id);
    // A folder without notes has nothing to open, so it simply stays selected.
    state().binderActivateEditorSelection();
    QCOMPARE(state().selectedFolderID(), std::optional<QUuid>(empty.id));
    QVERIFY(!state().selectedNoteID());
    state().selectFolder(full.id);
    // For a folder with notes the first in its order is opened, the newest here, and the folder is
    // expanded so that the note can be seen.
    state().binderActivateEditorSelection();
    QCOMPARE(state().selectedNoteID(), std::optional<QUuid>(newer.id));
    QVERIFY(state().expandedFolderIDs().contains(full.id));

    // Collapse on a note selects its folder and leaves the folder open.
    state().binderToggleKeyboardFolder(false);
    QCOMPARE(state().selectedFolderID(), std::optional<QUuid>(full.id));
    QVERIFY(!state().selectedNoteID());
    QVERIFY(state().expandedFolderIDs().contains(full.id));
    state().selectNote(atRoot.id);
    // A note at the root has no folder to move to, so the selection goes to the project root,
    // which has no row.
    state().binderToggleKeyboardFolder(false);
    QVERIFY(!state().selectedBinderRowID());

    // Folder rows open and close only when that changes something; each change is saved.
    QSignalSpy expanded(&state(), &AppState::expandedFolderIDsChanged);
    state().selectFolder(full.id);
    // The folder is open already, so nothing may be signalled.
    state().binderToggleKeyboardFolder(true);
    QCOMPARE(expanded.count(), 0);
    state().binderToggleKeyboardFolder(false);
    QCOMPARE(expanded.count(), 1);
    QVERIFY(!state().expandedFolderIDs().contains(full.id));
    // Read back from the store with no save call in between, which proves that closing the folder
    // wrote the layout itself.
    const std::optional<BinderLayoutSnapshot> layout = loadNotebook(m_project).binderLayout;
    QVERIFY(layout);
    QVERIFY(!layout->expandedFolderIDs.contains(full.id));

    // Expand on a note opens its folder and saves the layout.
    state().selectNote(older.id);
    state().binderToggleKeyboardFolder(true);
    QVERIFY(state().expandedFolderIDs().contains(full.id));
    QVERIFY(loadNotebook(m_project).binderLayout->expandedFolderIDs.contains(full.id));

    // With only trashed notes, activate selects the project root.
    state().setNotes({trashed});
    // Clears the selection first, as activate depends on what is selected.
    state().selectFolder(std::nullopt);
    state().binderActivateEditorSelection();
    QVERIFY(!state().selectedBinderRowID());
    QCOMPARE(state().selectedProjectID(), std::optional<QUuid>(m_project.id));
}

void AppStateSelectionTest::workspaceStateRestoresSelection_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("expected"); // "first", "folder", "root", "none", "last"
    QTest::addColumn<bool>("paneTaken");

    const QString lastNote = u"lastNote"_qs;
    // NOTE, FOLDER and GONE are replaced by real ids in the test; GONE becomes an id that no
    // record has. paneTaken tells whether the binder pane's note in the saved state is expected to
    // be restored.
    QTest::newRow("note") << u"{\"selectedNoteID\":\"NOTE\",\"selectedFolderID\":\"FOLDER\",\"selectedProjectRoot\":false}"_qs
                          << lastNote << u"first"_qs << true;
    // The note is gone, and the folder is tried before the root: the folder wins although
    // selectedProjectRoot is true.
    QTest::newRow("deleted note, folder") << u"{\"selectedNoteID\":\"GONE\",\"selectedFolderID\":\"FOLDER\",\"selectedProjectRoot\":true}"_qs
                                          << lastNote << u"folder"_qs << true;
    // The pane is expected to be empty here because selecting the project root clears the side
    // panes, as selectingNotesAndFolders shows.
    QTest::newRow("neither, root") << u"{\"selectedNoteID\":\"GONE\",\"selectedProjectRoot\":true}"_qs << lastNote << u"root"_qs << false;
    // Nothing in the saved state can be selected, so the note remembered in the preferences is
    // taken. The pane's note is still restored from the state.
    QTest::newRow("neither, last note") << u"{\"selectedFolderID\":\"GONE\",\"selectedProjectRoot\":false}"_qs
                                        << lastNote << u"last"_qs << true;
    // The same dead end, but with lastProject as the destination the remembered note is not used
    // and nothing is selected.
    QTest::newRow("neither, last project") << u"{\"selectedProjectRoot\":false,\"binderVisible\":true}"_qs
                                           << u"lastProject"_qs << u"none"_qs << true;
    // Without selectedProjectRoot the state does not decode. It is then dropped as a whole: the
    // valid note in it is not selected and its pane note is not used.
    QTest::newRow("undecodable state") << u"{\"selectedNoteID\":\"NOTE\"}"_qs << lastNote << u"last"_qs << false;
    // One field of the wrong type, a number for an id, also makes the whole state unusable, not
    // just that pane.
    QTest::newRow("mistyped pane note") << u"{\"selectedNoteID\":\"NOTE\",\"selectedProjectRoot\":false,\"inspectorPaneNoteID\":3}"_qs
                                        << lastNote << u"last"_qs << false;
}

void AppStateSelectionTest::workspaceStateRestoresSelection()
{
    QFETCH(QString, json);
    QFETCH(QString, destination);
    QFETCH(QString, expected);
    QFETCH(bool, paneTaken);
    // The state opened by init is closed first, so that it cannot write while the project and
    // preferences are being prepared.
    m_state.reset();
    const FolderRecord inbox = folder(u"Inbox"_qs);
    const NoteRecord first = note(u"first"_qs, inbox.id);
    const NoteRecord last = note(u"last"_qs, inbox.id);
    const QuillProjectRecord project = makeProject(u"Restored"_qs, NotebookSnapshot{{inbox}, {first, last}, std::nullopt});
    json.replace(u"NOTE"_qs, JsonCodec::uuidString(first.id));
    json.replace(u"FOLDER"_qs, JsonCodec::uuidString(inbox.id));
    json.replace(u"GONE"_qs, JsonCodec::uuidString(QUuid::createUuid()));
    // Goes in right after the opening brace and ends in a comma, so each row must have at least
    // one field of its own. The id is written in lower case and must be read all the same.
    json.insert(1, u"\"binderPaneNoteID\":\"%1\","_qs.arg(JsonCodec::uuidString(last.id).toLower()));
    // The row's fields over a full state without the selection fields.
    QJsonObject full = QuickSettingsDefaults::defaultWorkspaceState().toJson();
    // The defaults would otherwise supply this field, and the "undecodable state" row could not be
    // without it.
    full.remove(u"selectedProjectRoot"_qs);
    const QJsonObject row = QJsonDocument::fromJson(json.toUtf8()).object();
    // Fields of the row replace the defaults of the same name, and all others keep a valid default
    // value.
    for (auto it = row.begin(); it != row.end(); ++it)
        full.insert(it.key(), it.value());
    QFile file(dataDirectory(project) + u"/workspace-state.json"_qs);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(full).toJson());
    file.close();
    // The preferences must be in place before the AppState below is constructed, because its
    // constructor reads them.
    rememberProject(project, destination);
    UserDefaults::standard().setString(u"session.lastOpenedNoteID."_qs + JsonCodec::uuidString(project.id),
                                       JsonCodec::uuidString(last.id));

    AppState restored;
    QCOMPARE(restored.currentProject()->id, project.id);
    if (expected == u"first" || expected == u"last") {
        const NoteRecord &selected = expected == u"first" ? first : last;
        QCOMPARE(restored.selectedNoteID(), std::optional<QUuid>(selected.id));
        // Restoring a note also opens its folder.
        QVERIFY(restored.expandedFolderIDs().contains(inbox.id));
    } else if (expected == u"folder") {
        QCOMPARE(restored.selectedFolderID(), std::optional<QUuid>(inbox.id));
        QVERIFY(!restored.selectedNoteID());
    } else {
        // Covers both "root" and "none", as neither has a row in the binder.
        QVERIFY(!restored.selectedBinderRowID());
    }
    QCOMPARE(restored.binderPaneNoteID(), paneTaken ? std::optional<QUuid>(last.id) : std::nullopt);
}

void AppStateSelectionTest::lastNoteIsRestoredOnlyForLastNote()
{
    m_state.reset();
    const FolderRecord inbox = folder(u"Inbox"_qs);
    const NoteRecord remembered = note(u"remembered"_qs, inbox.id);
    const QuillProjectRecord project = makeProject(u"Remember"_qs, NotebookSnapshot{{inbox}, {remembered}, std::nullopt});
    UserDefaults::standard().setString(u"session.lastOpenedNoteID."_qs + JsonCodec::uuidString(project.id),
                                       JsonCodec::uuidString(remembered.id));

    rememberProject(project, u"lastProject"_qs);
    // A note is remembered for the project, yet it must not be selected when the destination is
    // only the last project.
    QVERIFY(!AppState().selectedNoteID());
    rememberProject(project, u"lastNote"_qs);
    // Nothing but the destination has changed since the check above, so it alone decides whether
    // the note is restored.
    QCOMPARE(AppState().selectedNoteID(), std::optional<QUuid>(remembered.id));
}

void AppStateSelectionTest::selectionLogLineIsDebugOnly()
{
    const NoteRecord only = note(u"Secret title"_qs, m_project.id);
    openProjectWith({}, {only});
    capturedLines.clear();
    const QtMessageHandler previousHandler = qInstallMessageHandler(captureMessages);
    // Debug output is still off here, so this selection must leave no line. That is why three
    // selections give only two captured lines.
    state().selectNote(only.id);
    previousFilter = QLoggingCategory::installFilter(enableSelectionDebug);
    state().selectNote(only.id);
    // With the notes gone the binder has no rows, so the step below selects the project root and
    // logs a line with nil for row and note.
    state().setNotes({});
    state().selectNextBinderItem();
    // Filter and handler are put back before the comparisons. A failing QCOMPARE returns at once
    // and would otherwise leave them installed for whatever runs next.
    QLoggingCategory::installFilter(previousFilter);
    qInstallMessageHandler(previousHandler);

    QCOMPARE(capturedLines.size(), 2);
    // The row is given by its place among the visible rows, 0 for the only note, and a note at the
    // root has nil as its folder.
    QCOMPARE(capturedLines.at(0),
             u"com.quillstead.mac.SelectionSync: binderSelection reason=selectNote selectedRow=0 selectedDocumentID=%1 "
             "selectedDocumentTitle=Secret title selectedFolderID=nil"_qs.arg(JsonCodec::uuidString(only.id)));
    QVERIFY(capturedLines.at(1).contains(u"reason=selectBinderRow.nil selectedRow=nil selectedDocumentID=nil"_qs));
}

QUILLSTEAD_TEST_MAIN(AppStateSelectionTest)
#include "tst_AppStateSelection.moc"
