/*
 * Exercises how AppState edits notes, folders and the project record, and checks that memory, the
 * store on disk, the version history and the project manifest agree afterwards. A test builds
 * records, opens a project holding them with openProjectWith, edits through the opened state, then
 * reads back both through findNote and through noteOnDisk or history. Time comes from a clock the
 * test advances by hand, so dates and snapshot intervals can be compared exactly. The later tests
 * make writes fail on purpose, by a trigger, a deleted store or a folder in the manifest's place,
 * and count the alerts that follow. In those tests the order matters: the failure has to be in
 * place before the save it should hit.
 */
#include "AppStateOperationsFixture.h"

#include "Models/Store/Library/QuillProjectManifest.h"


#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace AppStateTest;

namespace {

// The content arguments of updateNote, in its parameter order. An absent optional and an empty one
// are different values here: the first clears a stored payload, the second stores an empty one.
// Writing {} for a payload makes it absent.
struct Content {
    QString title;
    QString body;
    std::optional<QByteArray> bodyRTF;
    std::optional<QByteArray> richContentPayload;
    std::optional<QByteArray> typing;
    std::optional<QByteArray> shapes;
};

// Gives a note's present content, so a test can change one field and pass the rest on as they
// were. Leaving a payload out would not keep it, because updateNote clears what it is given as
// absent.
Content contentOf(const NoteRecord &note)
{
    return {note.title, note.body, note.bodyRTF, note.richContentPayload, note.editorTypingAttributesPayload, note.shapesPayload};
}

void update(AppState &state, const QUuid &id, const Content &content)
{
    state.updateNote(id, content.title, content.body, content.bodyRTF, content.richContentPayload, content.typing, content.shapes);
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot named like another with _data
// added supplies that test's rows. A new test has to be declared here as well as defined below, or
// it won't run.
class AppStateNoteUpdatesTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so rows don't
    // build on one another.
    void init() { resetWorkspace(); }

    void updateStoresEveryArgument();
    void snapshotRule_data();
    void snapshotRule();
    void snapshotInterval_data();
    void snapshotInterval();
    void disabledSnapshotsStillAllowManualSave();
    void titleChangeDropsRichTitle_data();
    void titleChangeDropsRichTitle();
    void unknownNoteChangesNothing();
    void pdfAttachmentAndShapes();
    void manifestTouch();
    void manifestTouchReachesDiskWhenManifestsAreRead_data();
    void manifestTouchReachesDiskWhenManifestsAreRead();
    void manifestWriteFailureKeepsProject();
    void presentationMembers_data();
    void presentationMembers();
    void binderTitleTakesSnapshotAndLiveTitleDoesNotSave();
    void updateReportsWhetherTheRowWasWritten();
    void removedStoreFailsItsSavesWithOneAlert();
    void storeAndManifestFailingGiveOneAlert_data();
    void storeAndManifestFailingGiveOneAlert();
    void keptRowFailingLaterKeepsItsText();
    void projectWillChangeComesBeforeTheNotebookGoes();
};

void AppStateNoteUpdatesTest::updateStoresEveryArgument()
{
    // Starts with RTF, shapes and tags but no rich content, so the one update below can show a
    // payload being cleared, a payload being added and an untouched field being kept.
    NoteRecord original = note(u"Plan"_qs, QUuid::createUuid());
    original.bodyRTF = QByteArray("{\\rtf1 old}");
    original.shapesPayload = QByteArray("shapes");
    original.tags = {u"kept"_qs};
    auto opened = openProjectWith({}, {original});

    // Absent payloads replace present ones; fields not passed stay.
    update(*opened->state, original.id, {u"Plan"_qs, u"new body"_qs, std::nullopt, QByteArray("rich"), QByteArray(), std::nullopt});
    const NoteRecord *stored = findNote(*opened->state, original.id);
    QCOMPARE(stored->body, u"new body"_qs);
    QVERIFY(!stored->bodyRTF);
    QCOMPARE(stored->richContentPayload, std::optional<QByteArray>("rich"));
    // An empty array is stored as present and empty, not turned into an absent value.
    QCOMPARE(stored->editorTypingAttributesPayload, std::optional<QByteArray>(QByteArray()));
    QVERIFY(!stored->shapesPayload);
    QCOMPARE(stored->tags, original.tags);
    QCOMPARE(stored->updatedAt, opened->clock.now);
    // Compares the whole record, so a field that reaches memory but not the store, or the reverse,
    // fails here even if no line above names it.
    QCOMPARE(*opened->noteOnDisk(original.id), *stored);

    // The same content again still moves the date and writes the note.
    opened->clock.advance(5);
    update(*opened->state, original.id, contentOf(*stored));
    QCOMPARE(findNote(*opened->state, original.id)->updatedAt, opened->clock.now);
    QCOMPARE(opened->noteOnDisk(original.id)->updatedAt, opened->clock.now);
    // The one entry comes from the first update, which changed the body. The repeat adds none: its
    // content is the same, and it comes only five seconds later.
    QCOMPARE(opened->history(original.id).size(), 1);

    // After reopening, the body can only come from the store, not from what the earlier state held
    // in memory.
    opened->reopen();
    QCOMPARE(opened->state->noteWithContent(original.id)->body, u"new body"_qs);
}

// Each row changes at most one part of the note. Title, body, RTF and rich payload count as a
// change worth a snapshot, while typing attributes and shapes alone don't.
void AppStateNoteUpdatesTest::snapshotRule_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("snapshot");
    QTest::newRow("nothing") << u"none"_qs << false;
    QTest::newRow("title") << u"title"_qs << true;
    QTest::newRow("body") << u"body"_qs << true;
    // Going from no RTF to zero bytes of RTF counts as a change, so the comparison has to be made
    // on the optionals. Comparing the bytes alone would see two empty values and take no snapshot.
    QTest::newRow("RTF absent to empty") << u"rtf-empty"_qs << true;
    QTest::newRow("rich payload") << u"payload"_qs << true;
    QTest::newRow("typing attributes only") << u"typing"_qs << false;
    QTest::newRow("shapes only") << u"shapes"_qs << false;
    // The new body writes é as e followed by U+0301 where the old one has the single U+00E9. A
    // plain QString comparison calls these different; the rule treats them as the same text, so no
    // snapshot is due.
    QTest::newRow("canonically equal body") << u"decomposed"_qs << false;
}

void AppStateNoteUpdatesTest::snapshotRule()
{
    QFETCH(QString, change);
    QFETCH(bool, snapshot);
    NoteRecord original = note(u"Café"_qs, QUuid::createUuid());
    original.body = u"caf\u00e9 au lait"_qs;
    auto opened = openProjectWith({}, {original});

    Content content = contentOf(original);
    // The "none" row matches no branch and passes the content through unchanged. A row with a
    // misspelt name would do the same without a warning, so a new row needs its own branch here.
    if (change == u"title"_qs)
        content.title = u"Tea"_qs;
    else if (change == u"body"_qs)
        content.body = u"tea"_qs;
    else if (change == u"rtf-empty"_qs)
        content.bodyRTF = QByteArray();
    else if (change == u"payload"_qs)
        content.richContentPayload = QByteArray("x");
    else if (change == u"typing"_qs)
        content.typing = QByteArray("t");
    else if (change == u"shapes"_qs)
        content.shapes = QByteArray("s");
    else if (change == u"decomposed"_qs)
        content.body = u"cafe\u0301 au lait"_qs;
    update(*opened->state, original.id, content);

    const QList<NoteVersionSnapshot> history = opened->history(original.id);
    QCOMPARE(history.size(), snapshot ? 1 : 0);
    if (snapshot) {
        // The snapshot holds the content after the edit.
        QCOMPARE(history.first().title, content.title);
        QCOMPARE(history.first().bodyPlain, content.body);
        // An automatic snapshot has no label; that is what tells it from a manual one, which
        // carries the label it was given.
        QVERIFY(!history.first().label);
    }
    // Checked for every row: the note is written and dated even when the edit earns no snapshot.
    QVERIFY(opened->noteOnDisk(original.id)->updatedAt == opened->clock.now);
}

// Only a positive setting is used as the interval. Absent, zero and negative values fall back to
// 300 seconds, so a bad setting can't cause a snapshot on every keystroke.
void AppStateNoteUpdatesTest::snapshotInterval_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<double>("interval");
    QTest::newRow("absent") << QVariant() << 300.0;
    QTest::newRow("zero") << QVariant(0.0) << 300.0;
    QTest::newRow("negative") << QVariant(-5.0) << 300.0;
    QTest::newRow("sixty") << QVariant(60.0) << 60.0;
}

void AppStateNoteUpdatesTest::snapshotInterval()
{
    QFETCH(QVariant, setting);
    QFETCH(double, interval);
    // An invalid QVariant stands for a setting that was never written, which differs from one
    // written as zero.
    if (setting.isValid())
        UserDefaults::standard().setDouble(u"settings.versionHistory.autoSnapshotInterval"_qs, setting.toDouble());
    const NoteRecord original = note(u"Log"_qs, QUuid::createUuid());
    auto opened = openProjectWith({}, {original});
    int edit = 0;
    // The counter gives each edit a new body, "entry 1", "entry 2" and so on. With equal bodies
    // there would be no snapshot whatever the time, and the interval would go untested.
    const auto type = [&] { update(*opened->state, original.id, {u"Log"_qs, u"entry "_qs + QString::number(++edit), {}, {}, {}, {}}); };

    type(); // the first change since launch snapshots at once
    QCOMPARE(opened->history(original.id).size(), 1);
    opened->clock.advance(10);
    type();
    QCOMPARE(opened->history(original.id).size(), 1);
    // Brings the time to a millisecond short of the interval. For 60 the edits fall at 0, 10,
    // 59.999 and 60 seconds; for 300 at 0, 10, 299.999 and 300.
    opened->clock.advance(interval - 10.001);
    type();
    QCOMPARE(opened->history(original.id).size(), 1);
    opened->clock.advance(0.001); // exactly one interval after the first
    type();
    // The interval runs from the last snapshot, not from the last edit. Had the skipped edits at
    // 10 seconds and just before the limit restarted it, this edit would come too early.
    QCOMPARE(opened->history(original.id).size(), 2);
    // New snapshots go to the end of the history. This one holds the fourth text; entries 2 and 3
    // were saved to the note but never got a snapshot of their own.
    QCOMPARE(opened->history(original.id).last().bodyPlain, u"entry 4"_qs);
}

void AppStateNoteUpdatesTest::disabledSnapshotsStillAllowManualSave()
{
    // The switch governs automatic snapshots only. The edit below changes both title and body,
    // which would otherwise give a snapshot at once.
    UserDefaults::standard().setBool(u"settings.versionHistory.autoSnapshotEnabled"_qs, false);
    const NoteRecord original = note(u"Draft"_qs, QUuid::createUuid());
    auto opened = openProjectWith({}, {original});
    update(*opened->state, original.id, {u"Renamed"_qs, u"changed"_qs, {}, {}, {}, {}});
    QVERIFY(opened->history(original.id).isEmpty());

    opened->state->appendVersionSnapshot(original.id, u"Manual Save"_qs);
    // The second call has the same content, label and time as the first and is still kept: manual
    // snapshots are neither merged nor held back by the interval.
    opened->state->appendVersionSnapshot(original.id, u"Manual Save"_qs);
    const QList<NoteVersionSnapshot> history = opened->history(original.id);
    QCOMPARE(history.size(), 2);
    QCOMPARE(history.first().label, std::optional<QString>(u"Manual Save"_qs));
    QCOMPARE(history.first().title, u"Renamed"_qs);

    // A manual snapshot restarts the automatic clock of that note.
    UserDefaults::standard().setBool(u"settings.versionHistory.autoSnapshotEnabled"_qs, true);
    // Thirty seconds is well inside the default 300. If the manual snapshots didn't count, this
    // edit would be the first automatic one since launch and would be taken at once, making three.
    opened->clock.advance(30);
    update(*opened->state, original.id, {u"Renamed"_qs, u"changed again"_qs, {}, {}, {}, {}});
    QCOMPARE(opened->history(original.id).size(), 2);
}

// The rich title belongs to the plain one and is dropped when the plain title really changes.
// Canonically equal spellings count as the same title, as they do for snapshots.
void AppStateNoteUpdatesTest::titleChangeDropsRichTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("kept");
    QTest::newRow("same title") << u"R\u00e9sum\u00e9"_qs << true;
    QTest::newRow("canonically equal") << u"Re\u0301sume\u0301"_qs << true;
    QTest::newRow("new title") << u"CV"_qs << false;
}

void AppStateNoteUpdatesTest::titleChangeDropsRichTitle()
{
    QFETCH(QString, title);
    QFETCH(bool, kept);
    NoteRecord original = note(u"R\u00e9sum\u00e9"_qs, QUuid::createUuid());
    original.titleRTF = QByteArray("{\\rtf1 \\b R\\'e9sum\\'e9}");
    auto opened = openProjectWith({}, {original});
    update(*opened->state, original.id, {title, original.body, {}, {}, {}, {}});
    QCOMPARE(opened->noteOnDisk(original.id)->titleRTF.has_value(), kept);
    // The title is stored exactly as passed, even when it counts as unchanged. In the canonically
    // equal row the rich title stays while the plain title takes the decomposed spelling, since
    // QCOMPARE on strings compares code units.
    QCOMPARE(findNote(*opened->state, original.id)->title, title);
}

// Runs the editing calls with an id that matches neither a note nor a folder. Each has to return
// without touching the other records, in memory or on disk.
void AppStateNoteUpdatesTest::unknownNoteChangesNothing()
{
    const NoteRecord original = note(u"Only"_qs, QUuid::createUuid());
    auto opened = openProjectWith({}, {original});
    // Both lists are copies taken before the calls, so later changes in the state can't alter what
    // is compared.
    const QList<NoteRecord> before = opened->state->notes();
    const QList<NoteRecord> beforeOnDisk = opened->onDisk().notes;
    const QUuid unknown = QUuid::createUuid();
    update(*opened->state, unknown, {u"x"_qs, u"y"_qs, {}, {}, {}, {}});
    opened->state->appendVersionSnapshot(unknown, u"Manual Save"_qs);
    opened->state->updatePDFAttachment(unknown, u"A"_qs, std::nullopt);
    opened->state->saveShapesPayload(QByteArray("s"), unknown);
    opened->state->applyLiveTitle(unknown, u"t"_qs);
    opened->state->updateNoteBinderTitle(unknown, u"t"_qs, std::nullopt);
    opened->state->togglePinNote(unknown);
    opened->state->togglePinFolder(unknown);
    opened->state->updateFolderTags(unknown, {u"a"_qs});
    QCOMPARE(opened->state->notes(), before);
    QCOMPARE(opened->onDisk().notes, beforeOnDisk);
    // The history folder must not even be created. An append that made the folder before looking
    // for the note would leave a trace in the project.
    QVERIFY(!QDir(*NoteVersionHistoryStore::historyDirectoryURL(opened->project.rootURL)).exists());
}

// Contrasts two payload writes: attaching a PDF moves the note's date, saving shapes alone does
// not. Neither takes a snapshot.
void AppStateNoteUpdatesTest::pdfAttachmentAndShapes()
{
    NoteRecord original = note(u"Paper"_qs, QUuid::createUuid());
    original.embeddedFileAssetID = u"OLD"_qs;
    auto opened = openProjectWith({}, {original});
    opened->clock.advance(60);

    // Passing bytes and no asset id also clears the old id "OLD", so the note never points at two
    // different files.
    opened->state->updatePDFAttachment(original.id, std::nullopt, QByteArray("%PDF-1.4"));
    NoteRecord stored = *opened->noteOnDisk(original.id);
    QCOMPARE(stored.embeddedFileType, std::optional<QString>(u"com.adobe.pdf"_qs));
    QVERIFY(!stored.embeddedFileAssetID);
    QCOMPARE(stored.embeddedFilePayload, std::optional<QByteArray>("%PDF-1.4"));
    QCOMPARE(stored.updatedAt, opened->clock.now);

    opened->clock.advance(60);
    opened->state->saveShapesPayload(QByteArray("[shapes]"), original.id);
    const NoteRecord afterShapes = *opened->noteOnDisk(original.id);
    QCOMPARE(afterShapes.shapesPayload, std::optional<QByteArray>("[shapes]"));
    // The clock moved on another 60 seconds before the shapes were saved, so a date set by that
    // save would show here as a difference.
    QCOMPARE(afterShapes.updatedAt, stored.updatedAt);
    QVERIFY(opened->history(original.id).isEmpty());
}

void AppStateNoteUpdatesTest::manifestTouch()
{
    const NoteRecord original = note(u"Touch"_qs, QUuid::createUuid());
    auto opened = openProjectWith({}, {original});
    QuillProjectRecord project = *opened->state->currentProject();
    // The old date is written to disk and then read in by refreshProjects, so memory and manifest
    // both start at -1000 and any later difference comes from the update.
    project.updatedAt = at(-1000);
    QVERIFY(ProjectLibraryController::saveManifest(project).ok());

    opened->state->refreshProjects();

    // The listed project moves at once; its manifest is written only when
    // manifests are read again (or a few seconds later), not on every save.
    update(*opened->state, original.id, {u"Touch"_qs, u"changed"_qs, {}, {}, {}, {}});
    const QDateTime touched = opened->state->currentProject()->updatedAt;
    QVERIFY(touched > at(-1000));
    const auto listed = std::find_if(opened->state->projects().cbegin(), opened->state->projects().cend(),
                                     [&](const QuillProjectRecord &entry) { return entry.id == project.id; });
    QCOMPARE(listed->updatedAt, touched);
    // Reads the manifest from disk: it still has the old date although the state already shows the
    // new one. The touch is waiting to be written.
    QCOMPARE(ProjectLibraryController::loadProjects().first().updatedAt, at(-1000));
    // Refreshing has to write the waiting touch before it reads the manifests. Read the other way
    // round, the old date on disk would replace the newer one in memory.
    opened->state->refreshProjects();
    QCOMPARE(ProjectLibraryController::loadProjects().first().updatedAt, touched);
    QCOMPARE(opened->state->currentProject()->updatedAt, touched);
}

// The rows name the ways a waiting touch must reach the disk without its delay: where manifests
// are read or rewritten, and where the state ends and no later chance would come.
void AppStateNoteUpdatesTest::manifestTouchReachesDiskWhenManifestsAreRead_data()
{
    QTest::addColumn<QString>("reader");
    QTest::newRow("projects browser") << u"browser"_qs;
    QTest::newRow("project renamed") << u"rename"_qs;
    QTest::newRow("another project opened") << u"switch"_qs;
    QTest::newRow("quit") << u"quit"_qs;
    QTest::newRow("store released") << u"release"_qs;
}

void AppStateNoteUpdatesTest::manifestTouchReachesDiskWhenManifestsAreRead()
{
    QFETCH(QString, reader);
    const NoteRecord original = note(u"Touch"_qs, QUuid::createUuid());
    auto opened = openProjectWith({}, {original});
    QuillProjectRecord project = *opened->state->currentProject();
    project.updatedAt = at(-1000);
    QVERIFY(ProjectLibraryController::saveManifest(project).ok());
    opened->state->refreshProjects();
    // Looks the project up by id because the "switch" row leaves two projects on disk. An invalid
    // date means it wasn't listed at all. It uses only the controller and a local record, so it
    // still works after the state is destroyed.
    const auto manifestTime = [&] {
        for (const QuillProjectRecord &listed : ProjectLibraryController::loadProjects()) {
            if (listed.id == project.id)
                return listed.updatedAt;
        }
        return QDateTime();
    };

    update(*opened->state, original.id, {u"Touch"_qs, u"changed"_qs, {}, {}, {}, {}});
    const QDateTime touched = opened->state->currentProject()->updatedAt;
    // Shows that the touch has not been written yet; without this the check at the end could pass
    // before the reader did anything.
    QCOMPARE(manifestTime(), at(-1000));
    if (reader == u"browser"_qs) {
        opened->state->presentProjectsBrowser();
    } else if (reader == u"rename"_qs) {
        opened->state->updateProjectMetadata(project.id, u"Renamed"_qs, std::nullopt, std::nullopt);
        QCOMPARE(ProjectLibraryController::loadProjects().first().name, u"Renamed"_qs);
    } else if (reader == u"switch"_qs) {
        Result<QuillProjectRecord> other = opened->state->createProject(u"Other"_qs, std::nullopt);
        QVERIFY(other.ok());
        QCOMPARE(opened->state->currentProject()->id, other->id);
    } else if (reader == u"quit"_qs) {
        opened->state->handleApplicationWillTerminate();
    } else {
        // Destroying the state has to write the waiting touch as well. From here on opened->state
        // is null and must not be used.
        opened->state.reset();
    }
    // Compared with >= because a reader may itself stamp a later date on the manifest; what
    // matters is that the touch isn't lost.
    QVERIFY(manifestTime() >= touched);
}

// The note's row and the manifest are saved separately. A manifest that can't be written must not
// undo the note's save or close the project, and the user is told once.
void AppStateNoteUpdatesTest::manifestWriteFailureKeepsProject()
{
    const NoteRecord original = note(u"Blocked"_qs, QUuid::createUuid());
    auto opened = openProjectWith({}, {original});
    const QuillProjectRecord before = *opened->state->currentProject();
    // A folder where the manifest should be: the atomic write cannot replace it.
    const QString manifest = ProjectLibraryController::manifestURL(before.rootURL);
    QVERIFY(QFile::remove(manifest));
    QVERIFY(QDir().mkpath(manifest));

    // Listed as saved long ago, so the save touches the manifest.
    QuillProjectRecord listed = before;
    listed.updatedAt = QDateTime::fromSecsSinceEpoch(1000000000, Qt::UTC);
    opened->state->setCurrentProject(listed);
    // Attached before the first failure and kept to the end, so the final count covers both
    // rounds.
    QSignalSpy alerts(opened->state.get(), &AppState::storeSaveFailureAlertChanged);

    update(*opened->state, original.id, {u"Blocked"_qs, u"still saved"_qs, {}, {}, {}, {}});
    // Quitting writes the waiting touch at once, so the failure happens here and the test needn't
    // wait for the delay.
    opened->state->handleApplicationWillTerminate();
    QCOMPARE(opened->noteOnDisk(original.id)->body, u"still saved"_qs);
    QCOMPARE(opened->state->currentProject()->id, before.id);
    QVERIFY(QFileInfo(manifest).isDir());
    // The user hears of it, once, and not only on standard error.
    QVERIFY(opened->state->storeSaveFailureAlert());
    QVERIFY(opened->state->storeSaveFailureAlert()->errorDescription.contains(QFileInfo(manifest).fileName()));
    // The listed date is set back again, one second from the first, so the second update has a
    // touch to write and fails in the same way. The alert count must still be one.
    listed.updatedAt = listed.updatedAt.addSecs(1);
    opened->state->setCurrentProject(listed);
    update(*opened->state, original.id, {u"Blocked"_qs, u"saved again"_qs, {}, {}, {}, {}});
    opened->state->handleApplicationWillTerminate();
    QCOMPARE(alerts.count(), 1);
}

// The second column says whether the edit moves the note's own date. Icon and tags of the note do;
// its pin does not, and neither does an edit of the folder around it.
void AppStateNoteUpdatesTest::presentationMembers_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<bool>("movesDate");
    QTest::newRow("note icon") << u"noteIcon"_qs << true;
    QTest::newRow("note icon removed") << u"noteIconNone"_qs << true;
    QTest::newRow("note tags") << u"noteTags"_qs << true;
    QTest::newRow("note pin") << u"notePin"_qs << false;
    QTest::newRow("folder title") << u"folderTitle"_qs << false;
    QTest::newRow("folder icon") << u"folderIcon"_qs << false;
    QTest::newRow("folder tags") << u"folderTags"_qs << false;
    QTest::newRow("folder pin") << u"folderPin"_qs << false;
}

void AppStateNoteUpdatesTest::presentationMembers()
{
    QFETCH(QString, member);
    QFETCH(bool, movesDate);
    FolderRecord box = folder(u"Box"_qs);
    // Starts pinned, so a single toggle has to unpin it. The note starts unpinned and is toggled
    // twice, which covers both directions.
    box.isPinned = true;
    NoteRecord item = note(u"Item"_qs, box.id);
    // The icon and the tag are there to be removed or replaced; clearing an icon that was never
    // set would prove nothing.
    item.iconName = u"sf:star"_qs;
    item.tags = {u"same"_qs};
    auto opened = openProjectWith({box}, {item});
    AppState &state = *opened->state;
    opened->clock.advance(120);
    // Covers the tag rules in one list: spaces are trimmed, the empty tag is dropped, " work " and
    // "Work" merge into one "work", and "play" comes first although it was given last.
    const QStringList messyTags{u" work "_qs, u"Work"_qs, QString(), u"play"_qs};
    const QStringList normalizedTags{u"play"_qs, u"work"_qs};
    const QByteArray rich("{\\rtf1 \\i Box}");

    if (member == u"noteIcon"_qs) {
        state.updateNoteIcon(item.id, u"emoji:🌲"_qs);
        QCOMPARE(opened->noteOnDisk(item.id)->iconName, std::optional<QString>(u"emoji:🌲"_qs));
    } else if (member == u"noteIconNone"_qs) {
        state.updateNoteIcon(item.id, std::nullopt);
        QVERIFY(!opened->noteOnDisk(item.id)->iconName);
    } else if (member == u"noteTags"_qs) {
        state.updateNoteTags(item.id, messyTags);
        QCOMPARE(opened->noteOnDisk(item.id)->tags, normalizedTags);
    } else if (member == u"notePin"_qs) {
        state.togglePinNote(item.id);
        QVERIFY(opened->noteOnDisk(item.id)->isPinned);
        state.togglePinNote(item.id);
        QVERIFY(!opened->noteOnDisk(item.id)->isPinned);
    } else if (member == u"folderTitle"_qs) {
        // Unlike tags, a folder name keeps its outer spaces.
        state.updateFolderBinderTitle(box.id, u"  Spaced  "_qs, rich);
        QCOMPARE(opened->folderOnDisk(box.id)->name, u"  Spaced  "_qs);
        QCOMPARE(opened->folderOnDisk(box.id)->titleRTF, std::optional<QByteArray>(rich));
        // Leaving out the rich title removes the stored one; it isn't kept from the call before.
        state.updateFolderBinderTitle(box.id, u"Plain"_qs, std::nullopt);
        QVERIFY(!opened->folderOnDisk(box.id)->titleRTF);
    } else if (member == u"folderIcon"_qs) {
        state.updateFolderIcon(box.id, u"text:AB"_qs);
        QCOMPARE(opened->folderOnDisk(box.id)->iconName, std::optional<QString>(u"text:AB"_qs));
    } else if (member == u"folderTags"_qs) {
        state.updateFolderTags(box.id, messyTags);
        QCOMPARE(opened->folderOnDisk(box.id)->tags, normalizedTags);
    } else if (member == u"folderPin"_qs) {
        state.togglePinFolder(box.id);
        QVERIFY(!opened->folderOnDisk(box.id)->isPinned);
    }
    // The clock was advanced 120 seconds before the edit, so a date that moved can be told from
    // one that stayed. In the folder rows this checks the note inside the folder.
    QCOMPARE(opened->noteOnDisk(item.id)->updatedAt, movesDate ? opened->clock.now : item.updatedAt);
    QCOMPARE(findNote(state, item.id)->updatedAt, opened->noteOnDisk(item.id)->updatedAt);
    QVERIFY(opened->history(item.id).isEmpty());
}

void AppStateNoteUpdatesTest::binderTitleTakesSnapshotAndLiveTitleDoesNotSave()
{
    NoteRecord original = note(u"Old"_qs, QUuid::createUuid());
    original.titleRTF = QByteArray("{\\rtf1 Old}");
    auto opened = openProjectWith({}, {original});
    AppState &state = *opened->state;

    // Applying a live title changes the note in memory only: the rich title goes, while the date
    // and the row on disk stay as they were.
    state.applyLiveTitle(original.id, u"Typing"_qs);
    QCOMPARE(findNote(state, original.id)->title, u"Typing"_qs);
    QVERIFY(!findNote(state, original.id)->titleRTF);
    QCOMPARE(findNote(state, original.id)->updatedAt, original.updatedAt);
    QCOMPARE(opened->noteOnDisk(original.id)->title, u"Old"_qs);

    const QByteArray rich("{\\rtf1 \\b New}");
    state.updateNoteBinderTitle(original.id, u"New"_qs, rich);
    const NoteRecord stored = *opened->noteOnDisk(original.id);
    QCOMPARE(stored.title, u"New"_qs);
    QCOMPARE(stored.titleRTF, std::optional<QByteArray>(rich));
    QCOMPARE(stored.updatedAt, opened->clock.now);
    // One snapshot for both calls: the live title took none, and the binder title's snapshot holds
    // the final "New", not the passing "Typing".
    QCOMPARE(opened->history(original.id).size(), 1);
    QCOMPARE(opened->history(original.id).first().title, u"New"_qs);
}

// updateNote returns true when the row was written, and false both for an unknown id and for a
// write the store refused. After a refusal the new text stays in memory while the disk keeps the
// old.
void AppStateNoteUpdatesTest::updateReportsWhetherTheRowWasWritten()
{
    const NoteRecord original = note(u"Row"_qs, QUuid::createUuid());
    auto opened = openProjectWith({}, {original});
    AppState &state = *opened->state;
    QVERIFY(state.updateNote(original.id, u"Row"_qs, u"written"_qs, {}, {}, {}, {}));
    QVERIFY(!state.updateNote(QUuid::createUuid(), u"Row"_qs, u"nowhere"_qs, {}, {}, {}, {}));

    {
        // Another connection makes the store refuse every note write.
        QSqlDatabase raw = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"refuse"_qs);
        raw.setDatabaseName(dataDirectory(opened->project) + u"/Quillstead.store"_qs);
        QVERIFY(raw.open());
        // A trigger is part of the database file, so it also stops the state's own connection,
        // even after this one is closed. RAISE(ABORT) makes the UPDATE statement fail and undoes
        // its changes.
        QVERIFY(QSqlQuery(raw).exec(u"CREATE TRIGGER refuse BEFORE UPDATE ON QuillNote BEGIN SELECT RAISE(ABORT, 'refused'); END"_qs));
        raw.close();
    }
    QSqlDatabase::removeDatabase(u"refuse"_qs);
    QVERIFY(!state.updateNote(original.id, u"Row"_qs, u"refused"_qs, {}, {}, {}, {}));
    QCOMPARE(findNote(state, original.id)->body, u"refused"_qs);
    QCOMPARE(opened->noteOnDisk(original.id)->body, u"written"_qs);
}

// A store deleted while its project is open would take every write into a
// file nobody opens again: each save fails instead, and one alert says so.
void AppStateNoteUpdatesTest::removedStoreFailsItsSavesWithOneAlert()
{
    const NoteRecord original = note(u"Row"_qs, QUuid::createUuid());
    auto opened = openProjectWith({}, {original});
    AppState &state = *opened->state;
    QSignalSpy alerts(&state, &AppState::storeSaveFailureAlertChanged);
    // In WAL mode SQLite keeps recent writes in the -wal file and its index in -shm beside the
    // main file, so all three have to go for the store to count as deleted.
    for (const QString &suffix : {QString(), u"-wal"_qs, u"-shm"_qs})
        QFile::remove(dataDirectory(opened->project) + u"/Quillstead.store"_qs + suffix);

    QVERIFY(!state.updateNote(original.id, u"Row"_qs, u"first"_qs, {}, {}, {}, {}));
    QVERIFY(state.storeSaveFailureAlert());
    QVERIFY(state.storeSaveFailureAlert()->errorDescription.contains(u"moved or deleted"_qs));
    QVERIFY(!state.updateNote(original.id, u"Row"_qs, u"second"_qs, {}, {}, {}, {}));
    // Here true means the tag was added in memory; unlike the result of updateNote, it says
    // nothing about the disk.
    QVERIFY(state.addTagToNote(original.id, u"tag"_qs)); // kept in memory, its save fails too
    // Three saves have failed by now, but only the first raised the alert.
    QCOMPARE(alerts.count(), 1);
    // The edits stay in memory.
    QCOMPARE(findNote(state, original.id)->body, u"second"_qs);
}

// A full disk fails the store's saves and the manifest's touch alike: the
// user gets one "Changes Not Saved", whichever fails first.
void AppStateNoteUpdatesTest::storeAndManifestFailingGiveOneAlert_data()
{
    QTest::addColumn<bool>("manifestFirst");
    QTest::newRow("store first") << false;
    QTest::newRow("manifest first") << true;
}

void AppStateNoteUpdatesTest::storeAndManifestFailingGiveOneAlert()
{
    QFETCH(bool, manifestFirst);
    const NoteRecord original = note(u"Row"_qs, QUuid());
    auto opened = openProjectWith({}, {original});
    AppState &state = *opened->state;
    QuillProjectRecord listed = *state.currentProject();
    // An old listed date makes the next successful save leave a manifest touch waiting, which is
    // needed for the manifest to fail later.
    listed.updatedAt = QDateTime::fromSecsSinceEpoch(1000000000, Qt::UTC);
    state.setCurrentProject(listed);
    // Saved while the disk had room: the manifest's touch waits its turn.
    QVERIFY(state.updateNote(original.id, u"Row"_qs, u"saved"_qs, {}, {}, {}, {}));
    const QString manifest = ProjectLibraryController::manifestURL(listed.rootURL);
    // Both targets are broken only after the good save above: a folder takes the manifest's place,
    // and the store's files are removed.
    QVERIFY(QFile::remove(manifest));
    QVERIFY(QDir().mkpath(manifest));
    for (const QString &suffix : {QString(), u"-wal"_qs, u"-shm"_qs})
        QFile::remove(dataDirectory(opened->project) + u"/Quillstead.store"_qs + suffix);
    QSignalSpy alerts(&state, &AppState::storeSaveFailureAlertChanged);

    // Quitting first writes the waiting touch, so the manifest fails before the store does. In the
    // other row the refused update comes first and the manifest fails on the quit below. Both
    // orders must give a single alert.
    if (manifestFirst)
        state.handleApplicationWillTerminate();
    QVERIFY(!state.updateNote(original.id, u"Row"_qs, u"refused"_qs, {}, {}, {}, {}));
    state.handleApplicationWillTerminate();
    QCOMPARE(alerts.count(), 1);
    // The error stays set after the alert has been given, so the state still knows that something
    // is unsaved.
    QVERIFY(state.unsavedChangesError());
}

// A row saved before the store's check is done is kept and written after it.
// When that write fails, the text is in memory only, even where the note's
// content had since been given up as held by the store: a retry writes it.
void AppStateNoteUpdatesTest::keptRowFailingLaterKeepsItsText()
{
    // More than AppState keeps read.
    QList<NoteRecord> notes;
    // One note to be pushed out of memory and 39 others to do it. With too few notes the first one
    // would keep its content, and the check of contentLoaded below would fail.
    for (int i = 0; i < 40; ++i)
        notes.append(note(u"Note %1"_qs.arg(i), QUuid()));
    auto opened = openProjectWith({}, notes);
    opened->reopen();
    AppState &state = *opened->state;
    // The edits below must come before the store's check ends. If it were already done, the rows
    // would be written straight away and nothing would be kept.
    QVERIFY(!state.isProjectStoreChecked());
    const QUuid first = notes.first().id;
    // True here means the row was accepted and kept for writing; it has not reached the store yet,
    // as the check of the disk further down shows.
    QVERIFY(state.updateNote(first, u"Note 0"_qs, u"typed before the check"_qs, {}, {}, {}, {}));
    // Edits of enough other notes give the first one's content up.
    for (const NoteRecord &other : notes.mid(1))
        QVERIFY(state.updateNote(other.id, other.title, u"other"_qs, {}, {}, {}, {}));
    // The note in the list no longer holds its body, so after a failed write the typed text has to
    // come from the kept row. Reading it again from the store would bring back the old text.
    QVERIFY(!findNote(state, first)->contentLoaded);

    QSignalSpy alerts(&state, &AppState::storeSaveFailureAlertChanged);
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"refuse"_qs);
        raw.setDatabaseName(dataDirectory(opened->project) + u"/Quillstead.store"_qs);
        QVERIFY(raw.open());
        QVERIFY(QSqlQuery(raw).exec(u"CREATE TRIGGER refuse BEFORE UPDATE ON QuillNote BEGIN SELECT RAISE(ABORT, 'refused'); END"_qs));
        // QTRY_VERIFY runs the event loop while it waits, which lets the check finish and the kept
        // rows be written. The trigger is in place by then, so those writes fail.
        QTRY_VERIFY(state.isProjectStoreChecked());
        QTRY_VERIFY(state.unsavedChangesError());
        // The trigger has to go before the retry, which would otherwise be refused like the first
        // attempt.
        QVERIFY(QSqlQuery(raw).exec(u"DROP TRIGGER refuse"_qs));
        raw.close();
    }
    QSqlDatabase::removeDatabase(u"refuse"_qs);
    QCOMPARE(alerts.count(), 1);
    QCOMPARE(opened->noteOnDisk(first)->body, notes.first().body);

    // The retry writes every row that failed: the first note, whose content had left memory, and
    // the last one edited are both checked.
    QVERIFY(state.retryFailedSaves());
    QCOMPARE(opened->noteOnDisk(first)->body, u"typed before the check"_qs);
    QCOMPARE(opened->noteOnDisk(notes.last().id)->body, u"other"_qs);
}

// projectWillChange is sent while the leaving project is still current and its store can still be
// written, once for each change. It comes both when another project is opened and when the open
// one is trashed.
void AppStateNoteUpdatesTest::projectWillChangeComesBeforeTheNotebookGoes()
{
    const NoteRecord first = note(u"First"_qs, QUuid::createUuid());
    auto opened = openProjectWith({}, {first});
    AppState &state = *opened->state;
    const QuillProjectRecord other = makeProject(u"Other"_qs);
    // The second project was made on disk only; the state has to list it before openProject can
    // find it by id.
    state.refreshProjects();

    // Observers still see the leaving project and can save into it.
    QList<QUuid> seenProjects;
    // The slot runs directly inside the signal, so its save is finished before the switch goes on.
    // The test on the id limits the save to the first project, because the note doesn't exist in
    // the other.
    QObject::connect(&state, &AppState::projectWillChange, &state, [&] {
        seenProjects.append(state.currentProject()->id);
        if (state.currentProject()->id == opened->project.id)
            state.updateNote(first.id, u"First"_qs, u"flushed"_qs, {}, {}, {}, {});
    });
    state.openProject(other.id, false);
    QCOMPARE(seenProjects, QList<QUuid>{opened->project.id});
    QCOMPARE(opened->noteOnDisk(first.id)->body, u"flushed"_qs);
    QCOMPARE(state.currentProject()->id, other.id);

    // The connection is still active, so the list is emptied to count the trashing on its own.
    seenProjects.clear();
    state.moveProjectToTrash(other.id);
    QCOMPARE(seenProjects, QList<QUuid>{other.id});
    QVERIFY(!state.currentProject());

    // Trashing a project that is not open leaves the workspace alone.
    QSignalSpy spy(&state, &AppState::projectWillChange);
    state.moveProjectToTrash(opened->project.id);
    QCOMPARE(spy.count(), 0);
}

// A Q_OBJECT class defined in a .cpp file needs its moc output included in that same file, after
// the class, because no other source can see the class.
QUILLSTEAD_TEST_MAIN(AppStateNoteUpdatesTest)
#include "tst_AppStateNoteUpdates.moc"
