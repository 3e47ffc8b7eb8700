/*
 * Drives a real AppState over projects written to disk and checks how projects are opened,
 * refused, listed, copied, created, renamed and moved to the trash. A test first seeds manifests,
 * stores and user defaults, in some cases damaging them with raw SQL or file operations, and then
 * constructs AppState, which reads the listing and the defaults as it is built. After calling its
 * methods, a test compares the state in memory and, where saving matters, the store or manifest
 * read back from disk. The workspace on disk and UserDefaults::standard() are shared by all tests,
 * so they are reset before each one, and whatever launch should see has to be written before the
 * AppState exists.
 */
#include "AppStateTestSupport.h"

#include "State/Workspace/AppState.h"

#include "Models/Store/Library/CopiedProjectIDMoves.h"
#include "Models/Store/NotebookDatabase.h"
#include "Models/Store/PersistentStoreRecovery.h"
#include "Models/Store/QuillsteadCoreDataModel.h"

#include "support/GeneratedNotes.h"
#include "support/HardLinkedCopy.h"
#include "support/RecordingUserInteraction.h"
#include "support/StoreSchemaVersion.h"

#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sys/stat.h>
#include <unistd.h>

using namespace AppStateTest;

namespace {

// A store's version, its outline indexes, and whether notes have the column
// added last; read without writing.
QStringList storedSchema(const QString &storePath)
{
    // The connection name is fixed and registered for the whole process, so it has to be removed
    // again before the function returns; the next call adds the same name.
    const QString name = u"storedSchema"_qs;
    QStringList found;
    {
        // The inner scope ends the lives of the query and the database handle before
        // removeDatabase runs; Qt warns that a connection is still in use when a handle outlives
        // it.
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_qs, name);
        database.setDatabaseName(storePath);
        database.setConnectOptions(u"QSQLITE_OPEN_READONLY"_qs);
        // A store that cannot be opened gives an empty list, which fails the caller's comparison.
        if (database.open()) {
            QSqlQuery query(database);
            for (const QString &sql : {u"PRAGMA user_version"_qs,
                                       u"SELECT name FROM sqlite_master WHERE name LIKE 'QuillNote_outline%' ORDER BY name"_qs,
                                       u"SELECT name FROM pragma_table_info('QuillNote') WHERE name = 'pdfSourceURLString'"_qs}) {
                query.exec(sql);
                while (query.next())
                    found.append(sql.startsWith(u"PRAGMA"_qs) ? u"version "_qs + query.value(0).toString()
                                                               : query.value(0).toString());
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return found;
}

} // namespace

// Each private slot is one test. A slot ending in _data only fills the table of rows for the slot
// it is named after, and Qt Test then runs that slot once for each row.
class AppStateProjectsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test and again before every data row, so rows that break a
    // store or write defaults start from a reset workspace.
    void init() { resetWorkspace(); }

    void freshStoreStartsInTheBrowserWithDefaults();
    void launchDecision_data();
    void launchDecision();
    void openingRestoresOrderAndAddsTrash();
    void aFolderListedTwiceShowsOnce();
    void refusedOpenKeepsTheOpenProjectAndItsStore();
    void storeThatCannotOpenIsNeverShownEmpty_data();
    void storeThatCannotOpenIsNeverShownEmpty();
    void unavailableStoreAtLaunchShowsTheBrowser();
    void copiedOpenProjectKeepsItsID();
    void copiedProjectFolderOpensWithItsRootNotes_data();
    void copiedProjectFolderOpensWithItsRootNotes();
    void copyMadeWithHardLinksTakesNoNotes();
    void everyStoredNoteIsShown_data();
    void everyStoredNoteIsShown();
    void strayNotesAreFiledBackUnderTheProject_data();
    void strayNotesAreFiledBackUnderTheProject();
    void unreadableMarkerDoesNotBlock();
    void openHistoryIsMostRecentFirstAndCapped();
    void openHistoryReadsOnlyUuidStrings_data();
    void openHistoryReadsOnlyUuidStrings();
    void projectsByRecentOpenPutsHistoryFirst();
    void browserKeepsTheOpenProject();
    void refreshDropsAVanishedCurrentProjectOnly();
    void createProjectOpensItWithOnlyTheTrash();
    void metadataUpdates();
    void movingProjectsToTheTrash();
    void failedTrashMoveChangesNothing();
    void selectingTheOpenProjectTileClearsTheSelection();
    void showInFileManagerFallsBackToTheFolder();
};

void AppStateProjectsTest::freshStoreStartsInTheBrowserWithDefaults()
{
    // No project was made and no default written, so every value below is the one AppState falls
    // back on when its key is absent.
    AppState state;
    QCOMPARE(state.rootPresentationMode(), RootPresentationMode::projects);
    QVERIFY(!state.currentProject());
    QVERIFY(state.projects().isEmpty());
    QVERIFY(state.folders().isEmpty());
    QVERIFY(state.autoTagEnabled());
    QVERIFY(state.autoColorTagWords());
    QVERIFY(!state.autoCapitalizeTagWords());
    QVERIFY(!state.autoIncreaseTagFontSize());
    QVERIFY(!state.autoBoldTagWords());
    QVERIFY(!state.autoItalicTagWords());
    QVERIFY(!state.autoUnderlineTagWords());
    QCOMPARE(state.autoTagFontSizeDelta(), 2.0);
    QCOMPARE(state.rogueEditorPreferredSize(), QSizeF(820, 760));
    QVERIFY(!state.iconsAndTitlesInitialTab());
}

// The rows vary three inputs around the one that works: the welcome dismissed, a destination that
// opens a project, and a saved id that names a listed project. Each refusing row spoils one of
// them, so a failure points at the condition that was read wrongly.
void AppStateProjectsTest::launchDecision_data()
{
    QTest::addColumn<QVariant>("welcomeDismissed"); // invalid: not stored
    QTest::addColumn<QVariant>("destination");
    QTest::addColumn<QString>("savedProject"); // "older", "older-lower", "absent", "garbage", "unlisted"
    QTest::addColumn<bool>("opensSavedProject");

    // An invalid QVariant means the key is not written at all, which is a different case from a
    // stored false or a value of the wrong type.
    const QVariant absent;
    const QVariant yes(true);
    QTest::newRow("welcome not dismissed") << absent << QVariant(u"lastProject"_qs) << u"older"_qs << false;
    QTest::newRow("welcome false") << QVariant(false) << QVariant(u"lastProject"_qs) << u"older"_qs << false;
    QTest::newRow("lastProject") << yes << QVariant(u"lastProject"_qs) << u"older"_qs << true;
    // A stored integer 1 counts as true for the welcome flag, while the same integer as a
    // destination, further down, is not a string and leads to the browser.
    QTest::newRow("welcome stored as 1") << QVariant(qlonglong(1)) << QVariant(u"lastProject"_qs) << u"older"_qs << true;
    QTest::newRow("lastNote, lower-case id") << yes << QVariant(u"lastNote"_qs) << u"older-lower"_qs << true;
    QTest::newRow("projects") << yes << QVariant(u"projects"_qs) << u"older"_qs << false;
    QTest::newRow("no destination") << yes << absent << u"older"_qs << false;
    QTest::newRow("destination of another type") << yes << QVariant(qlonglong(1)) << u"older"_qs << false;
    // The destination is matched with its exact case, unlike the saved id, which is accepted in
    // lower case above.
    QTest::newRow("LastProject") << yes << QVariant(u"LastProject"_qs) << u"older"_qs << false;
    QTest::newRow("LASTNOTE") << yes << QVariant(u"LASTNOTE"_qs) << u"older"_qs << false;
    QTest::newRow("no saved project") << yes << QVariant(u"lastProject"_qs) << u"absent"_qs << false;
    // The garbage is the right id wrapped in braces. QUuid itself parses that form, so this row
    // fails if the saved id is handed to it without a stricter check.
    QTest::newRow("saved id not a UUID") << yes << QVariant(u"lastNote"_qs) << u"garbage"_qs << false;
    // A trashed project is represented by a well-formed new id that no listed project has.
    QTest::newRow("saved project trashed") << yes << QVariant(u"lastProject"_qs) << u"unlisted"_qs << false;
}

void AppStateProjectsTest::launchDecision()
{
    QFETCH(QVariant, welcomeDismissed);
    QFETCH(QVariant, destination);
    QFETCH(QString, savedProject);
    QFETCH(bool, opensSavedProject);

    // The saved project is deliberately not the newest. The browser selects the most recent
    // project, here Newer at 120 against Older at 60, so the two outcomes can be told apart by the
    // selected id alone.
    const QuillProjectRecord older = makeProject(u"Older"_qs, {}, at(60));
    const QuillProjectRecord newer = makeProject(u"Newer"_qs, {}, at(120));
    UserDefaults &defaults = UserDefaults::standard();
    // The decision is taken while AppState is constructed, so all three defaults have to be in
    // place before that line.
    if (welcomeDismissed.isValid())
        defaults.setValue(u"onboarding.firstLaunchWelcomeDismissed"_qs, welcomeDismissed);
    if (destination.isValid())
        defaults.setValue(u"settings.general.launchDestination"_qs, destination);
    const QString olderID = JsonCodec::uuidString(older.id);
    // "absent" matches none of these branches and leaves the key unset.
    if (savedProject == u"older")
        defaults.setString(u"session.lastOpenedProjectID"_qs, olderID);
    else if (savedProject == u"older-lower")
        defaults.setString(u"session.lastOpenedProjectID"_qs, olderID.toLower());
    else if (savedProject == u"garbage")
        defaults.setString(u"session.lastOpenedProjectID"_qs, u"{"_qs + olderID + u"}"_qs);
    else if (savedProject == u"unlisted")
        defaults.setString(u"session.lastOpenedProjectID"_qs, JsonCodec::uuidString(QUuid::createUuid()));

    AppState state;
    QCOMPARE(state.projects().size(), 2);
    if (opensSavedProject) {
        QCOMPARE(state.rootPresentationMode(), RootPresentationMode::editor);
        QVERIFY(state.currentProject());
        QCOMPARE(state.currentProject()->id, older.id);
        QCOMPARE(state.selectedProjectID(), std::optional<QUuid>(older.id));
    } else {
        QCOMPARE(state.rootPresentationMode(), RootPresentationMode::projects);
        QVERIFY(!state.currentProject());
        QCOMPARE(state.selectedProjectID(), std::optional<QUuid>(newer.id));
    }
}

// Opens a project whose stored layout disagrees with its folders and notes, and checks how each
// disagreement is settled in memory and what is written back.
void AppStateProjectsTest::openingRestoresOrderAndAddsTrash()
{
    // A stored layout naming a deleted note and missing a new one, with the
    // Trash listed among the root folders and no Trash folder in the store.
    const FolderRecord drafts = folder(u"Drafts"_qs, std::nullopt, 1);
    const FolderRecord ideas = folder(u"Ideas"_qs, std::nullopt, 2);
    const FolderRecord nested = folder(u"Nested"_qs, drafts.id, 3);
    const NoteRecord first = note(u"First"_qs, drafts.id, 5);
    const NoteRecord second = note(u"Second"_qs, drafts.id, 9);
    const QUuid deletedNote = QUuid::createUuid();
    BinderLayoutSnapshot layout;
    // Nested is listed only under a parent that does not exist, so its place under Drafts can come
    // only from the parent id in its own record.
    layout.folderOrderEntries = {
        BinderFolderOrderEntry{std::nullopt, {FolderRecord::trashFolderID, ideas.id, QUuid::createUuid()}},
        BinderFolderOrderEntry{std::nullopt, {drafts.id}}, // a second root entry is ignored
        BinderFolderOrderEntry{QUuid::createUuid(), {nested.id}},
    };
    // The order repeats Second, names a note that is gone and leaves out First. The unknown id is
    // dropped and First is appended after the listed notes.
    layout.noteOrderEntries = {BinderNoteOrderEntry{drafts.id, {second.id, deletedNote, second.id}}};
    layout.expandedFolderIDs = {drafts.id, QUuid::createUuid()};
    const QuillProjectRecord project = makeProject(u"Layout"_qs, NotebookSnapshot{{drafts, ideas, nested}, {first, second}, layout}, at(0));

    AppState state;
    state.openProject(project.id, false);
    QCOMPARE(state.rootPresentationMode(), RootPresentationMode::editor);

    // Three stored folders and the Trash that opening adds make four, with the Trash placed last.
    QCOMPARE(state.folders().size(), 4);
    QCOMPARE(state.folders().last().id, FolderRecord::trashFolderID);
    QCOMPARE(state.folders().last().name, u"Trash"_qs);
    QCOMPARE(state.folders().last().iconName, std::optional<QString>(u"trash"_qs));
    // From the first root entry, the Trash and the unknown id are dropped, leaving Ideas. Drafts
    // is missing there and is appended, giving Ideas, Drafts. Had the second root entry replaced
    // the first, Drafts would lead.
    QCOMPARE(state.rootFolderOrder(), (QList<QUuid>{ideas.id, drafts.id}));
    QCOMPARE(state.childFolderOrder().value(drafts.id), (QList<QUuid>{nested.id}));
    QCOMPARE(state.childFolderOrder().size(), 2); // the stale parent's key and list stay
    // A repeated id keeps its first place only.
    QCOMPARE(state.noteOrderByFolder().value(drafts.id), (QList<QUuid>{second.id, first.id}));
    // The Trash gets a note order of its own although it holds no notes.
    QVERIFY(state.noteOrderByFolder().contains(FolderRecord::trashFolderID));
    // The id of an unknown folder stays in the expanded set; opening does not prune it.
    QCOMPARE(state.expandedFolderIDs().size(), 2);

    // Adding the Trash saved the whole notebook and touched the manifest.
    const NotebookSnapshot stored = loadNotebook(project);
    QCOMPARE(stored.folders.size(), 4);
    // The project was made with the date at(0), so a later date can come only from the save made
    // while opening.
    QVERIFY(state.currentProject()->updatedAt > at(0));
}

// Repeated ids in the root list and in a child list have to collapse to one. Otherwise the binder
// would draw a folder twice, and offsets from a drag would refer to a list other than the one
// shown.
void AppStateProjectsTest::aFolderListedTwiceShowsOnce()
{
    const FolderRecord drafts = folder(u"Drafts"_qs, std::nullopt, 1);
    const FolderRecord partOne = folder(u"Part 1"_qs, drafts.id, 2);
    const FolderRecord partTwo = folder(u"Part 2"_qs, drafts.id, 3);
    BinderLayoutSnapshot layout;
    layout.folderOrderEntries = {
        BinderFolderOrderEntry{std::nullopt, {drafts.id, drafts.id}},
        BinderFolderOrderEntry{drafts.id, {partTwo.id, partOne.id, partTwo.id}},
    };
    // Drafts is expanded so that its children are among the visible rows: Drafts, Part 1 and Part
    // 2 make the three counted below.
    layout.expandedFolderIDs = {drafts.id};
    const QuillProjectRecord project =
        makeProject(u"Repeats"_qs, NotebookSnapshot{{drafts, partOne, partTwo}, {}, layout}, at(0));
    AppState state;
    state.openProject(project.id, false);

    QCOMPARE(state.orderedRootFolders().size(), 1);
    QCOMPARE(state.orderedChildFolders(drafts.id).size(), 2);
    QCOMPARE(state.orderedChildFolders(drafts.id).first().id, partTwo.id);
    // The Trash row is left out of the count, because opening added that folder and the layout
    // under test does not name it.
    int shown = 0;
    for (const BinderDisplayRow &row : state.visibleBinderRows())
        shown += row.isFolder() && row.folderRecord()->id != FolderRecord::trashFolderID ? 1 : 0;
    QCOMPARE(shown, 3);
    // The outline page's drag passes offsets of the list it shows.
    state.reorderChildFolders(drafts.id, {1}, 0);
    // The list shown was Part 2, Part 1. Moving offset 1 to offset 0 gives Part 1, Part 2, and the
    // size shows that the repeated id did not come back.
    const QList<FolderRecord> moved = state.orderedChildFolders(drafts.id);
    QCOMPARE(moved.size(), 2);
    QCOMPARE(moved.first().id, partOne.id);
    QList<QUuid> stored;
    // Held here: a range over a member of the temporary would outlive it.
    const NotebookSnapshot reloaded = loadNotebook(project);
    // The list stays empty if the save wrote no entry for Drafts, and the comparison then fails.
    // The stored entry must also have lost the repeated id, not just the list in memory.
    for (const BinderFolderOrderEntry &entry : reloaded.binderLayout->folderOrderEntries) {
        if (entry.parentFolderID == drafts.id)
            stored = entry.childFolderIDs;
    }
    QCOMPARE(stored, (QList<QUuid>{partOne.id, partTwo.id}));
}

// Follows a damaged store through three attempts to open it: the first moves it aside and leaves a
// marker, the second is refused by the marker alone, and the third, with the marker gone, starts a
// new store. The healthy project stays current through both refusals.
void AppStateProjectsTest::refusedOpenKeepsTheOpenProjectAndItsStore()
{
    const FolderRecord inbox = folder(u"Inbox"_qs);
    const NoteRecord kept = note(u"Kept"_qs, inbox.id);
    const QuillProjectRecord healthy = makeProject(u"Healthy"_qs, NotebookSnapshot{{inbox}, {kept}, std::nullopt}, at(10));
    const QuillProjectRecord broken = makeProject(u"Broken"_qs, {}, at(20));
    {
        // These bytes do not start with the header SQLite expects, so the file is not taken for a
        // database. The enclosing block closes the file before AppState looks at it.
        QFile store(dataDirectory(broken) + u"/Quillstead.store"_qs);
        QVERIFY(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
        store.write(QByteArray(4096, '\x5a'));
    }
    // A leftover write-ahead log belongs to the old database, and SQLite could replay its pages
    // over the bytes just written.
    for (const char *suffix : {"-wal", "-shm"})
        QFile::remove(dataDirectory(broken) + u"/Quillstead.store"_qs + QLatin1String(suffix));

    AppState state;
    state.openProject(healthy.id, false);
    QCOMPARE(state.rootPresentationMode(), RootPresentationMode::editor);

    state.openProject(broken.id, true);
    QVERIFY(state.projectLoadProtectionAlert());
    // Kept as a copy, because the state's alert is cleared and replaced below and the two ids are
    // then compared.
    const ProjectLoadProtectionAlert alert = *state.projectLoadProtectionAlert();
    QCOMPARE(alert.projectName, u"Broken"_qs);
    // The backup path is a folder, and the store keeps its own file name inside it.
    QVERIFY(alert.backupPath.contains(u"PersistentStoreRecovery-"_qs));
    QVERIFY(QFileInfo(alert.backupPath + u"/Quillstead.store"_qs).exists());
    QVERIFY(alert.message().contains(alert.backupPath));
    QCOMPARE(state.rootPresentationMode(), RootPresentationMode::projects);
    // The selected tile and the current project are separate: the browser points at the project
    // that was refused while the healthy one remains current.
    QCOMPARE(state.selectedProjectID(), std::optional<QUuid>(broken.id));
    // The project that was open stays open behind the browser, and can still save.
    QVERIFY(state.currentProject());
    QCOMPARE(state.currentProject()->id, healthy.id);
    QVERIFY(state.addTagToNote(kept.id, u"still-saved"_qs));
    QCOMPARE(loadNotebook(healthy).notes.first().tags, QStringList{u"still-saved"_qs});

    // The marker keeps the project closed without touching its store again.
    const QStringList recoveries = QDir(dataDirectory(broken)).entryList({u"PersistentStoreRecovery-*"_qs}, QDir::Dirs);
    // The first refusal made exactly one recovery folder. The same listing is compared after the
    // second attempt to show that no further one was made.
    QCOMPARE(recoveries.size(), 1);
    state.setProjectLoadProtectionAlert(std::nullopt);
    state.openProject(broken.id, true);
    QVERIFY(state.projectLoadProtectionAlert());
    // Every attempt raises a new alert with its own id, even when the project and the marker are
    // the same.
    QVERIFY(state.projectLoadProtectionAlert()->id != alert.id);
    QCOMPARE(QDir(dataDirectory(broken)).entryList({u"PersistentStoreRecovery-*"_qs}, QDir::Dirs), recoveries);

    // Removing the marker by hand lets it open, empty but for its Trash.
    QVERIFY(QFile::remove(dataDirectory(broken) + u"/"_qs + QLatin1String(PersistentStoreRecovery::latestRecordFileName)));
    // The damaged file was moved away earlier, so this opening finds no store and creates one: the
    // only folder is the Trash and there are no notes.
    state.openProject(broken.id, true);
    QCOMPARE(state.rootPresentationMode(), RootPresentationMode::editor);
    QCOMPARE(state.currentProject()->id, broken.id);
    QCOMPARE(state.folders().size(), 1);
    QVERIFY(state.notes().isEmpty());
}

namespace {

// Every file under the data folder with its bytes, to show nothing moved or
// changed. The shared-memory index of an open store is SQLite's scratch space
// (every reader marks it), so only its presence counts.
QMap<QString, QByteArray> filesUnder(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Folders are listed too. They have no bytes to read, but their keys reveal one that appears
    // or disappears, such as a recovery folder.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        const bool index = path.endsWith(u"-shm"_qs);
        // A file that cannot be opened is stored with empty bytes, as the index is. The row with
        // an unreadable store therefore compares equal before and after by the file's presence,
        // not by its content.
        files.insert(QDir(folder).relativeFilePath(path),
                     !index && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return files;
}

// Another program holding the store's write lock.
class StoreLockHolder {
public:
    // While it is held, the app's connections opened after it wait a fifth of
    // a second for the store rather than five seconds: what they do once the
    // wait runs out is the same.
    explicit StoreLockHolder(const QString &path) : m_busyTimeout(NotebookDatabase::busyTimeout())
    {
        // The previous timeout was saved by the initializer list before this line changes it, so
        // the destructor can put it back.
        NotebookDatabase::setBusyTimeout(200);
        // The connection name is fixed, so only one holder can exist at a time.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock-holder"));
        m_db.setDatabaseName(path);
        // BEGIN EXCLUSIVE takes the lock immediately rather than at the first write, so it is held
        // once the constructor returns. The transaction belongs to the connection and outlives the
        // temporary query. A failure aborts the run, since a test without the lock would prove
        // nothing.
        if (!m_db.open() || !QSqlQuery(m_db).exec(QStringLiteral("BEGIN EXCLUSIVE")))
            qFatal("cannot take the store's lock");
    }
    ~StoreLockHolder()
    {
        // The order matters: end the transaction, close the connection, let go of the member's
        // handle, and only then remove the name. The member would otherwise still refer to the
        // connection while it is being removed.
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("lock-holder"));
        NotebookDatabase::setBusyTimeout(m_busyTimeout);
    }

private:
    // The timeout in force before this holder was made.
    const int m_busyTimeout;
    QSqlDatabase m_db;
};

} // namespace

// "problem" selects how the test spoils the store, "says" is a fragment the alert's message must
// contain, and "movedAside" tells whether a recovery folder is expected. Only the damaged store is
// moved, and only it has the title about protected data.
void AppStateProjectsTest::storeThatCannotOpenIsNeverShownEmpty_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("says");
    QTest::addColumn<bool>("movedAside");
    QTest::newRow("locked by another program") << u"locked"_qs << u"Project Not Opened"_qs << u"locked by another program"_qs
                                               << false;
    QTest::newRow("unreadable file") << u"mode 000"_qs << u"Project Not Opened"_qs << u"can't be read"_qs << false;
    QTest::newRow("data folder cannot be made") << u"no folder"_qs << u"Project Not Opened"_qs << u"can't be read"_qs
                                                 << false;
    QTest::newRow("store path is a folder") << u"folder"_qs << u"Project Not Opened"_qs << u"not a file at all"_qs
                                            << false;
    QTest::newRow("damaged") << u"garbage"_qs << u"Project Data Protected"_qs << u"were moved to"_qs << true;
    QTest::newRow("saved by a newer version") << u"newer"_qs << u"Project Not Opened"_qs << u"in version 99 of its format"_qs
                                              << false;
}

// Opening a project whose store exists but will not open is refused with an
// alert that says why; the project that was open stays open and saving, and
// only a damaged store is moved aside.
void AppStateProjectsTest::storeThatCannotOpenIsNeverShownEmpty()
{
    QFETCH(QString, problem);
    QFETCH(QString, title);
    QFETCH(QString, says);
    QFETCH(bool, movedAside);
    if (problem == u"mode 000"_qs && ::geteuid() == 0)
        QSKIP("the superuser reads a file of mode 000");

    const FolderRecord inbox = folder(u"Inbox"_qs);
    const NoteRecord kept = note(u"Kept"_qs, inbox.id);
    const QuillProjectRecord healthy = makeProject(u"Healthy"_qs, NotebookSnapshot{{inbox}, {kept}, std::nullopt}, at(10));
    const FolderRecord other = folder(u"Other"_qs);
    // The troubled project starts out whole and holds one note, so once the problem is lifted, a
    // project shown empty is distinguishable from its real content.
    const QuillProjectRecord troubled =
        makeProject(u"Troubled"_qs, NotebookSnapshot{{other}, {note(u"Theirs"_qs, other.id)}, std::nullopt}, at(20));
    const QString store = dataDirectory(troubled) + u"/Quillstead.store"_qs;
    // A pointer, because only one row takes the lock, and that row has to release it partway
    // through the test, before it tries the project again.
    std::unique_ptr<StoreLockHolder> lock;
    if (problem == u"locked"_qs) {
        lock = std::make_unique<StoreLockHolder>(store);
    } else if (problem == u"mode 000"_qs) {
        // An empty set of permissions gives the file mode 000.
        QVERIFY(QFile::setPermissions(store, {}));
    } else if (problem == u"newer"_qs) {
        QVERIFY(setStoreSchemaVersion(store, 99));
    } else if (problem == u"no folder"_qs) {
        // A file where the data folder should be: nothing can be made in it,
        // whoever runs the program.
        QVERIFY(QDir(dataDirectory(troubled)).removeRecursively());
        QFile blocker(dataDirectory(troubled));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else {
        // The last two problems both begin by removing the store and its companion files; then
        // either a folder or a file of meaningless bytes takes the store's path.
        for (const QString &suffix : {QString(), u"-wal"_qs, u"-shm"_qs})
            QFile::remove(store + suffix);
        if (problem == u"folder"_qs) {
            QVERIFY(QDir().mkpath(store));
        } else {
            QFile garbage(store);
            QVERIFY(garbage.open(QIODevice::WriteOnly));
            garbage.write(QByteArray(4096, '\x5a'));
        }
    }
    // Taken after the damage and before AppState exists, so it is the baseline for "left exactly
    // as it was". Where a file stands in place of the data folder, there is nothing to walk and
    // the map is empty both times.
    const QMap<QString, QByteArray> before = filesUnder(dataDirectory(troubled));

    AppState state;
    state.openProject(healthy.id, false);
    // A note is selected first so that the checks below can show the refused opening did not
    // disturb the selection.
    state.selectNote(kept.id);
    state.openProject(troubled.id, true);

    QVERIFY(state.projectLoadProtectionAlert());
    QCOMPARE(state.projectLoadProtectionAlert()->alertTitle(), title);
    QVERIFY2(state.projectLoadProtectionAlert()->message().contains(says),
             qPrintable(state.projectLoadProtectionAlert()->message()));
    QVERIFY(state.projectLoadProtectionAlert()->message().contains(u"\"Troubled\""_qs));
    QCOMPARE(state.rootPresentationMode(), RootPresentationMode::projects);
    // The open project stays open, with its notes, and still saves.
    QCOMPARE(state.currentProject()->id, healthy.id);
    QCOMPARE(state.notes().size(), 1);
    QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(kept.id));
    QVERIFY(state.addTagToNote(kept.id, u"still-saved"_qs));
    QCOMPARE(loadNotebook(healthy).notes.first().tags, QStringList{u"still-saved"_qs});

    // Counts recovery folders on disk, so a store moved aside without the alert saying so is
    // noticed too.
    const QStringList recoveries = QDir(dataDirectory(troubled)).entryList({u"PersistentStoreRecovery-*"_qs}, QDir::Dirs);
    QCOMPARE(recoveries.size(), movedAside ? 1 : 0);
    if (!movedAside) {
        // Left exactly as it was; once the problem is gone the project opens whole.
        QCOMPARE(filesUnder(dataDirectory(troubled)), before);
        // Releasing the lock also restores the usual busy timeout, so the next opening waits as
        // long as the app normally does. In rows without a lock this does nothing.
        lock.reset();
        // Needed by the mode 000 row only. The result is not checked, because the row without a
        // data folder has no store whose permissions could change.
        QFile::setPermissions(store, QFile::ReadOwner | QFile::WriteOwner);
        // Only the version number had been altered, so putting back the current one is enough to
        // make the store openable.
        if (problem == u"newer"_qs)
            QVERIFY(setStoreSchemaVersion(store, QuillsteadCoreDataModel::schemaVersion));
        // These two rows deleted the original store when they were set up, so there is no note
        // left to find by opening it again.
        if (problem == u"folder"_qs || problem == u"no folder"_qs)
            return;
        state.openProject(troubled.id, true);
        QCOMPARE(state.currentProject()->id, troubled.id);
        QCOMPARE(state.notes().size(), 1);
        QCOMPARE(state.notes().first().title, u"Theirs"_qs);
    }
}

void AppStateProjectsTest::unavailableStoreAtLaunchShowsTheBrowser()
{
    // The remembered project is the one launch goes for, and its store is locked before the
    // AppState exists.
    const QuillProjectRecord project = makeProject(u"Busy"_qs);
    rememberProject(project);
    // Declared before the state and therefore destroyed after it, so the lock is held for the
    // state's whole life.
    StoreLockHolder lock(dataDirectory(project) + u"/Quillstead.store"_qs);
    AppState state;
    // Shown while its store is checked, then refused: the store cannot be
    // set up for writing once the lock's wait runs out.
    QTRY_COMPARE_WITH_TIMEOUT(state.rootPresentationMode(), RootPresentationMode::projects, 30000);
    // No other project was open before, so the refusal leaves none current; only the tile of the
    // refused project is selected.
    QVERIFY(!state.currentProject());
    QVERIFY(state.projectLoadProtectionAlert());
    QCOMPARE(state.selectedProjectID(), std::optional<QUuid>(project.id));
}

// A copy of the open project's folder gets a new id; the open project keeps
// its own, so every tile acts on its own folder.
void AppStateProjectsTest::copiedOpenProjectKeepsItsID()
{
    const FolderRecord inbox = folder(u"Inbox"_qs);
    const QuillProjectRecord project = makeProject(u"Novel"_qs, NotebookSnapshot{{inbox}, {}, std::nullopt});
    const QString copy = project.rootURL + u" copy"_qs;
    // Only the manifest is copied, so two folders claim one id and the copy has no store whose
    // notes would have to move. The listing can therefore be compared at once, without the wait
    // needed when a store is copied too.
    QVERIFY(QDir().mkpath(copy));
    QVERIFY(QFile::copy(project.rootURL + u"/quillstead-project.json"_qs, copy + u"/quillstead-project.json"_qs));

    AppState state;
    state.openProject(project.id, false);
    state.refreshProjects();
    QCOMPARE(state.projects().size(), 2);
    QCOMPARE(state.currentProject()->id, project.id);
    QCOMPARE(state.currentProject()->rootURL, project.rootURL);
    // The order of the two records is not assumed; the copy is whichever one does not have the
    // original's id.
    const QuillProjectRecord other = state.projects().at(0).id == project.id ? state.projects().at(1) : state.projects().at(0);
    QCOMPARE(other.rootURL, copy);
    QVERIFY(other.id != project.id);
}

// Copied as a file manager does, store and all: the copy's root notes named
// the original's id as their container.
// Rows stored without a value that may be absent, or in a table without its
// column (as a build that kept no tags wrote them), opened as the app opens a
// project: every note is in the binder, with no tags, unpinned and without
// what it lacks, in a small store and in one whose notes arrive beside the
// window. A row no note can be read from (no id) is named in one alert, and
// stays in the store through the whole save the open makes.
void AppStateProjectsTest::everyStoredNoteIsShown_data()
{
    // The statements are run on the finished store before AppState opens it, and apply to all of
    // its notes, generated ones included.
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<int>("noteCount");
    // What the written notes, or the folder, then read without.
    QTest::addColumn<QStringList>("none");
    QTest::addColumn<bool>("unreadableRow");
    // Whether the notes arrive beside the window (a large store with its indexes).
    QTest::addColumn<bool>("arrive");
    // SQLite refuses to drop a column that an index uses, so rows that drop a note column remove
    // the indexes first. Without the indexes the notes are read at once, whatever their number,
    // which is why such rows expect none to arrive later.
    const QStringList withoutIndexes{u"DROP INDEX QuillNote_outline"_qs, u"DROP INDEX QuillNote_outlineContent"_qs,
                                     u"DROP INDEX QuillNote_containerOrder"_qs, u"DROP INDEX QuillNote_pinned"_qs};
    const QString everyOptional = u"UPDATE QuillNote SET tagsJSON = NULL, bodyRTF = NULL, richContentPayload = NULL, "
                                  "editorTypingAttributesPayload = NULL, titleRTF = NULL, iconName = NULL, "
                                  "embeddedFileType = NULL, embeddedFileAssetID = NULL, embeddedFilePayload = NULL, "
                                  "isPinned = NULL, shapesPayload = NULL, pdfSourceURLString = NULL"_qs;
    const QStringList tags{u"tags"_qs};
    const QStringList pin{u"pin"_qs};
    // With 4, the store holds just the notes written by hand. With 10000 it is large enough for
    // its notes to arrive after the window, provided the indexes are there.
    for (const int count : {4, 10000}) {
        const bool large = count > 4;
        QTest::addRow("tags none, %d notes", count)
            << QStringList{u"UPDATE QuillNote SET tagsJSON = NULL"_qs} << count << tags << false << large;
        QTest::addRow("pin none, %d notes", count)
            << QStringList{u"UPDATE QuillNote SET isPinned = NULL"_qs} << count << pin << false << large;
        QTest::addRow("no tags column, %d notes", count)
            << withoutIndexes + QStringList{u"ALTER TABLE QuillNote DROP COLUMN tagsJSON"_qs} << count << tags << false << false;
        // The folder and dates are taken from an existing row, so the id is the only thing wrong
        // with the new one. The store then holds one row more than the number of notes expected in
        // the binder.
        QTest::addRow("a row without an id, %d notes", count)
            << QStringList{u"INSERT INTO QuillNote (id, folderID, title, body, createdAt, updatedAt) "
                           "SELECT 'not an id', folderID, 'Lost', '', createdAt, updatedAt FROM QuillNote LIMIT 1"_qs}
            << count << QStringList() << true << large;
    }
    QTest::newRow("every optional attribute none")
        << QStringList{everyOptional} << 4 << QStringList{u"tags"_qs, u"pin"_qs, u"icon"_qs} << false << false;
    QTest::newRow("no pin column") << withoutIndexes + QStringList{u"ALTER TABLE QuillNote DROP COLUMN isPinned"_qs} << 4
                                   << pin << false << false;
    QTest::newRow("folder's optional attributes none")
        << QStringList{u"UPDATE QuillFolder SET tagsJSON = NULL, isPinned = NULL, iconName = NULL, titleRTF = NULL"_qs}
        << 4 << QStringList{u"folder"_qs} << false << false;
    // No index has to go first here: the ones dropped above belong to the notes' table, not to the
    // folders'.
    QTest::newRow("folders without tags and pin columns")
        << QStringList{u"ALTER TABLE QuillFolder DROP COLUMN tagsJSON"_qs, u"ALTER TABLE QuillFolder DROP COLUMN isPinned"_qs}
        << 4 << QStringList{u"folder"_qs} << false << false;
}

// Writes four notes with known values, pads the store to the wanted size, strips it with the row's
// statements and opens it. The listed notes are then counted, and the four known ones are compared
// field by field with what should be left of them.
void AppStateProjectsTest::everyStoredNoteIsShown()
{
    QFETCH(QStringList, statements);
    QFETCH(int, noteCount);
    QFETCH(QStringList, none);
    QFETCH(bool, unreadableRow);
    QFETCH(bool, arrive);
    FolderRecord notes = folder(u"Notes"_qs);
    notes.tags = {u"kept"_qs};
    // A pinned folder shows among the pinned rows, closed.
    FolderRecord shelf = folder(u"Shelf"_qs, std::nullopt, 1);
    shelf.tags = {u"shelf"_qs};
    shelf.isPinned = true;
    QList<NoteRecord> written;
    // Only the first note is pinned, so the check catches a reading that loses pins as well as one
    // that pins every note.
    for (int i = 0; i < 4; ++i) {
        NoteRecord each = note(u"Note %1"_qs.arg(i), notes.id, i);
        each.tags = {u"t"_qs};
        each.isPinned = i == 0;
        each.iconName = u"star"_qs;
        written.append(each);
    }
    // With its Trash: one the open adds first takes every note at once.
    FolderRecord trash = folder(u"Trash"_qs);
    trash.id = FolderRecord::trashFolderID;
    const QuillProjectRecord project = makeProject(u"Older"_qs, NotebookSnapshot{{notes, shelf, trash}, written, std::nullopt}, at(0));
    const QString store = dataDirectory(project) + u"/Quillstead.store"_qs;
    // For 10000 notes, 10000 - 4 = 9996 are generated. The update has no condition and puts every
    // note into the Notes folder, so that one folder's rows account for all of them.
    if (noteCount > written.size()) {
        const QString added = GeneratedNotes::addPlainNotes(store, noteCount - int(written.size()));
        QVERIFY2(added.isEmpty(), qPrintable(added));
        QVERIFY(executeInStore(store, ("UPDATE QuillNote SET folderID = '" + JsonCodec::uuidString(notes.id).toLatin1() + "'").constData()));
    }
    for (const QString &statement : std::as_const(statements))
        QVERIFY2(executeInStore(store, statement.toUtf8().constData()), qPrintable(statement));

    AppState state;
    state.openProject(project.id, false);
    QCOMPARE(state.rootPresentationMode(), RootPresentationMode::editor);
    // Checked before the event loop runs again, so notes read beside the main thread have not been
    // taken in yet. In rows where everything is read at once, the notebook must already be
    // complete here.
    QCOMPARE(!state.isNotebookComplete(), arrive);
    QTRY_VERIFY_WITH_TIMEOUT(state.isNotebookComplete() && state.isProjectStoreChecked(), 60000);
    QCOMPARE(state.notes().size(), noteCount);
    // A set of ids, so a note that has more than one row in the binder is counted once.
    QSet<QUuid> listed;
    for (const BinderDisplayRow &row : state.visibleBinderRows()) {
        if (const NoteRecord *shown = row.noteRecord())
            listed.insert(shown->id);
    }
    QCOMPARE(listed.size(), noteCount);
    for (const NoteRecord &each : state.notes()) {
        QVERIFY(listed.contains(each.id));
        // Generated notes have no counterpart among the written ones and are skipped after the
        // check that they are listed.
        const auto original = std::find_if(written.cbegin(), written.cend(), [&each](const NoteRecord &w) { return w.id == each.id; });
        if (original == written.cend())
            continue;
        QCOMPARE(each.tags, none.contains(u"tags"_qs) ? QStringList() : original->tags);
        // When the pins were cleared, false is expected for every note; otherwise true is expected
        // for the first note alone.
        QCOMPARE(each.isPinned, !none.contains(u"pin"_qs) && original->isPinned);
        QCOMPARE(each.iconName, none.contains(u"icon"_qs) ? std::nullopt : original->iconName);
    }
    // Within this loop "written" is a folder and hides the list of notes with the same name.
    for (const FolderRecord &written : {notes, shelf}) {
        const auto shown = std::find_if(state.folders().cbegin(), state.folders().cend(),
                                        [&written](const FolderRecord &each) { return each.id == written.id; });
        QVERIFY(shown != state.folders().cend());
        QCOMPARE(shown->tags, none.contains(u"folder"_qs) ? QStringList() : written.tags);
        QCOMPARE(shown->isPinned, !none.contains(u"folder"_qs) && written.isPinned);
    }

    // A missing optional value does not make a row unreadable, so those rows must raise no alert.
    if (!unreadableRow) {
        QVERIFY(!state.unreadableRowsAlert());
        return;
    }
    QVERIFY(state.unreadableRowsAlert());
    const UnreadableRowsAlert alert = *state.unreadableRowsAlert();
    QCOMPARE(alert.projectID, project.id);
    QCOMPARE(alert.rows.size(), 1);
    QCOMPARE(alert.title(), u"Notes Not Shown"_qs);
    QVERIFY2(alert.message().startsWith(u"1 note stored in \"Older\" can't be read"_qs), qPrintable(alert.message()));
    QVERIFY2(alert.message().contains(u"Note “Lost”: it has no id Quillstead can read."_qs), qPrintable(alert.message()));
    // A whole save (a tag taken off every note) leaves the row as it is.
    state.removeTagFromLibrary(u"t"_qs);
    QTRY_VERIFY(!state.unsavedChangesError());
    // The state moves on to another project before the table is read directly, so the store being
    // counted no longer belongs to its current project.
    const QuillProjectRecord other = makeProject(u"Other"_qs);
    state.openProject(other.id, false);
    const QString connection = u"everyStoredNoteIsShown"_qs;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(u"QSQLITE"_qs, connection);
        raw.setDatabaseName(store);
        QVERIFY(raw.open());
        QSqlQuery query(raw);
        // SQLite evaluates the comparison to 1 or 0, so the sum counts the rows titled "Lost".
        // With 4 notes the table must hold 5 rows, one of them that one.
        QVERIFY(query.exec(u"SELECT count(*), sum(title = 'Lost') FROM QuillNote"_qs) && query.next());
        QCOMPARE(query.value(0).toInt(), noteCount + 1);
        QCOMPARE(query.value(1).toInt(), 1);
        // No remaining "t" in any tag list proves that the whole save did reach the store; without
        // that, the surviving row would say nothing.
        QVERIFY(query.exec(u"SELECT count(*) FROM QuillNote WHERE tagsJSON LIKE '%\"t\"%'"_qs) && query.next());
        QCOMPARE(query.value(0).toInt(), 0);
    }
    QSqlDatabase::removeDatabase(connection);
}

void AppStateProjectsTest::copiedProjectFolderOpensWithItsRootNotes_data()
{
    QTest::addColumn<bool>("earlierVersion");
    QTest::newRow("store of this version") << false;
    // Brought up to date beside the main thread, with the move.
    QTest::newRow("store of an earlier version") << true;
}

// Copies a closed project's folder file by file, lets the listing give the copy its own id, and
// checks that root notes and their order follow that id while the original keeps its own.
void AppStateProjectsTest::copiedProjectFolderOpensWithItsRootNotes()
{
    QFETCH(bool, earlierVersion);
    // Root notes name the project's id as their folder, and that id is known only once the project
    // exists. The store is therefore filled in a second step.
    const QuillProjectRecord project = makeProject(u"Novel"_qs);
    const FolderRecord inbox = folder(u"Inbox"_qs);
    const NoteRecord first = note(u"First"_qs, project.id, 1);
    const NoteRecord second = note(u"Second"_qs, project.id, 2);
    const NoteRecord filed = note(u"Filed"_qs, inbox.id);
    // The layout names the project's id as well, so moving a copy to a new id has to change both
    // the notes and this entry, or the order of the root notes would be lost.
    const BinderLayoutSnapshot layout{{}, {BinderNoteOrderEntry{project.id, {first.id, second.id}}}, {}};
    {
        // The controller goes out of scope before the store is altered with raw SQL and its files
        // are copied.
        PersistenceController store(dataDirectory(project));
        QVERIFY(store.save(NotebookSnapshot{{inbox}, {first, second, filed}, layout}));
    }
    const QString storeName = u"/Quillstead.store"_qs;
    // As an earlier version left it: version 0, without the outline's
    // indexes and a column added since.
    if (earlierVersion) {
        for (const char *sql : {"DROP INDEX QuillNote_outline", "DROP INDEX QuillNote_outlineContent",
                                "ALTER TABLE QuillNote DROP COLUMN pdfSourceURLString"})
            QVERIFY2(executeInStore(dataDirectory(project) + storeName, sql), sql);
        QVERIFY(setStoreSchemaVersion(dataDirectory(project) + storeName, 0));
    }
    const QString copy = project.rootURL + u" copy"_qs;
    // Hidden files are included. Cutting the root's length off a path keeps the leading slash:
    // with the root /p/Novel, the file /p/Novel/a/b gives /a/b, which is appended to "/p/Novel
    // copy".
    QDirIterator files(project.rootURL, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString target = copy + source.mid(project.rootURL.size());
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        QVERIFY(QFile::copy(source, target));
    }

    AppState state;
    // The copy is looked up by its folder, since its new id is not known in advance. The listing
    // is searched afresh on every call, so the lambda can be polled.
    const auto listedCopy = [&]() -> std::optional<QuillProjectRecord> {
        for (const QuillProjectRecord &listed : state.projects()) {
            if (listed.rootURL == copy)
                return listed;
        }
        return std::nullopt;
    };
    // The listing does not wait for the copy's store to be checked: the copy
    // comes once its notes have moved to its new id, while the original is open.
    QVERIFY(!listedCopy());
    // The original is opened before the refresh, so the copy's notes are moved while the project
    // they were copied from is in use.
    state.openProject(project.id, false);
    state.refreshProjects();
    QTRY_VERIFY(listedCopy());
    const QUuid copyID = listedCopy()->id;
    QVERIFY(copyID != project.id);

    // Up to date once listed.
    QCOMPARE(storedSchema(ProjectLibraryController::projectDataDirectoryURL(copy) + storeName),
             (QStringList{u"version 1"_qs, u"QuillNote_outline"_qs, u"QuillNote_outlineContent"_qs, u"pdfSourceURLString"_qs}));

    // Both rows have the same schema by now: the older store regained its two indexes and its
    // column, and its version went from 0 to 1.
    state.openProject(copyID, false);
    QCOMPARE(state.currentProject()->id, copyID);
    const auto titles = [](const QList<NoteRecord> &notes) {
        QStringList titles;
        for (const NoteRecord &note : notes)
            titles.append(note.title);
        return titles;
    };
    // Root notes are asked for under the project's own id, here the copy's. Their order comes from
    // the layout entry that moved with them, while a note in a real folder keeps its folder id.
    QCOMPARE(titles(state.orderedNotes(copyID)), (QStringList{u"First"_qs, u"Second"_qs}));
    QCOMPARE(titles(state.orderedNotes(inbox.id)), QStringList{u"Filed"_qs});
    // The id stays the copy's, and the original is as it was.
    state.refreshProjects();
    QCOMPARE(state.currentProject()->id, copyID);
    // Read from the original's own store: had the move touched the wrong file, its root notes
    // would now name the copy's id.
    const NotebookSnapshot original = loadNotebook(project);
    QCOMPARE(original.notes.size(), 3);
    for (const NoteRecord &note : original.notes)
        QVERIFY(note.folderID == project.id || note.folderID == inbox.id);
    const QList<BinderNoteOrderEntry> &entries = original.binderLayout->noteOrderEntries;
    QVERIFY(std::any_of(entries.cbegin(), entries.cend(),
                        [&](const BinderNoteOrderEntry &entry) { return entry.folderID == project.id; }));
}

// A copy made as `cp -al` makes it has folders of its own around the
// original's files, its store included: giving it an id of its own moved the
// root notes in the one store, and each opening of either project took them
// back from the other. It is listed as damaged, and nothing of either moves.
void AppStateProjectsTest::copyMadeWithHardLinksTakesNoNotes()
{
    const QuillProjectRecord project = makeProject(u"Novel"_qs);
    const NoteRecord first = note(u"First"_qs, project.id, 1);
    const NoteRecord second = note(u"Second"_qs, project.id, 2);
    {
        PersistenceController store(dataDirectory(project));
        const BinderLayoutSnapshot layout{{}, {BinderNoteOrderEntry{project.id, {first.id, second.id}}}, {}};
        QVERIFY(store.save(NotebookSnapshot{{folder(u"Inbox"_qs)}, {first, second}, layout}));
    }
    const QString copy = project.rootURL + u" copy"_qs;
    QVERIFY(copyWithHardLinks(project.rootURL, copy));
    const QString copyManifest = ProjectLibraryController::manifestURL(copy);
    // The inode is recorded to catch a manifest replaced by a new file. A rewrite within the same
    // file would keep the inode, and the id decoded at the end covers that case.
    struct stat manifestBefore {};
    QCOMPARE(::stat(QFile::encodeName(copyManifest).constData(), &manifestBefore), 0);

    // Reads the store rather than the state, since a state could still show notes that had been
    // moved away on disk. The titles are sorted, so only membership counts.
    const auto rootNotesStored = [&] {
        QStringList titles;
        for (const NoteRecord &stored : loadNotebook(project).notes) {
            if (stored.folderID == project.id)
                titles.append(stored.title);
        }
        titles.sort();
        return titles;
    };
    AppState state;
    // Repeated because notes that change hands between two ids can look right after a single
    // opening.
    for (int opening = 0; opening < 3; ++opening) {
        state.refreshProjects();
        QCOMPARE(state.projects().size(), 1);
        QCOMPARE(state.projects().first().rootURL, project.rootURL);
        QCOMPARE(state.projects().first().id, project.id);
        // Nothing is under way that would write into the shared store.
        QVERIFY(!CopiedProjectIDMoves::instance().isUnderWay(copy));
        // The copy is reported among the damaged folders and not among the projects, so there is
        // no tile through which it could be opened.
        QCOMPARE(state.damagedProjectFolders().size(), 1);
        QCOMPARE(state.damagedProjectFolders().first().rootURL, copy);
        QVERIFY2(state.damagedProjectFolders().first().problem.contains(u"same store file as those of “Novel”"_qs),
                 qPrintable(state.damagedProjectFolders().first().problem));
        state.openProject(project.id, false);
        QCOMPARE(state.currentProject()->id, project.id);
        QTRY_COMPARE(state.orderedNotes(project.id).size(), 2);
        QCOMPARE(rootNotesStored(), (QStringList{u"First"_qs, u"Second"_qs}));
    }
    // The copy's manifest is still the original's file, never rewritten.
    struct stat manifestAfter {};
    QCOMPARE(::stat(QFile::encodeName(copyManifest).constData(), &manifestAfter), 0);
    QCOMPARE(manifestAfter.st_ino, manifestBefore.st_ino);
    QFile manifest(copyManifest);
    QVERIFY(manifest.open(QIODevice::ReadOnly));
    QCOMPARE(QuillProjectManifest::decode(manifest.readAll())->id, project.id);
}

void AppStateProjectsTest::strayNotesAreFiledBackUnderTheProject_data()
{
    QTest::addColumn<bool>("earlierVersion");
    // The notes arrive beside the main thread after the window is built.
    QTest::newRow("notes arriving") << false;
    // Without the outline's indexes, every note is read at once.
    QTest::newRow("notes read at once") << true;
}

// Root notes left under an id the project's manifest no longer names (a
// crash between a copied project's new manifest and its store's commit) are
// in no list of the binder: opening files them back under the project.
void AppStateProjectsTest::strayNotesAreFiledBackUnderTheProject()
{
    // The flag decides which way the notes are read: with the indexes in place they arrive after
    // opening, and without them they are all there at once. The strays have to be found on both
    // paths.
    QFETCH(bool, earlierVersion);
    const QuillProjectRecord project = makeProject(u"Novel"_qs);
    // An id that belongs neither to the project nor to any of its folders, so no list in the
    // binder would show notes filed under it.
    const QUuid lost = QUuid::createUuid();
    const FolderRecord inbox = folder(u"Inbox"_qs);
    const NoteRecord kept = note(u"Kept"_qs, project.id, 1);
    const NoteRecord first = note(u"First"_qs, lost, 2);
    const NoteRecord second = note(u"Second"_qs, lost, 3);
    const NoteRecord filed = note(u"Filed"_qs, inbox.id, 4);
    // The lost id also owns an entry in the layout, as it would if only the manifest had received
    // the new id.
    const BinderLayoutSnapshot layout{{}, {BinderNoteOrderEntry{lost, {second.id, first.id}}}, {}};
    {
        PersistenceController store(dataDirectory(project));
        QVERIFY(store.save(NotebookSnapshot{{inbox}, {kept, first, second, filed}, layout}));
    }
    if (earlierVersion) {
        const QString store = dataDirectory(project) + u"/Quillstead.store"_qs;
        for (const char *sql : {"DROP INDEX QuillNote_outline", "DROP INDEX QuillNote_outlineContent"})
            QVERIFY2(executeInStore(store, sql), sql);
        QVERIFY(setStoreSchemaVersion(store, 0));
    }
    // Takes a copy of the list and sorts the titles, so the comparisons check which notes are in a
    // folder and not their order.
    const auto titles = [](QList<NoteRecord> notes) {
        QStringList titles;
        for (const NoteRecord &note : notes)
            titles.append(note.title);
        titles.sort();
        return titles;
    };
    {
        // The state is destroyed at the end of this block, before the store is read back below.
        AppState state;
        state.openProject(project.id, false);
        // Polled, because in one of the rows the stray notes arrive only after openProject has
        // returned.
        QTRY_COMPARE(titles(state.orderedNotes(project.id)), (QStringList{u"First"_qs, u"Kept"_qs, u"Second"_qs}));
        QCOMPARE(titles(state.orderedNotes(inbox.id)), QStringList{u"Filed"_qs});
        QCOMPARE(state.notes().size(), 4);
        // Filed back, not edited.
        for (const NoteRecord &note : state.notes())
            QCOMPARE(note.updatedAt, note.id == first.id ? first.updatedAt : note.id == second.id ? second.updatedAt : note.updatedAt);
    }
    // Stored there: the next opening finds nothing astray.
    const NotebookSnapshot stored = loadNotebook(project);
    QCOMPARE(stored.notes.size(), 4);
    // Kept, First and Second must now name the project, and Filed must still name its folder:
    // repairing strays may not pull notes out of real folders.
    for (const NoteRecord &note : stored.notes)
        QCOMPARE(note.folderID, note.id == filed.id ? inbox.id : project.id);
}

// A marker that cannot be parsed counts as no marker and the project opens, whereas a readable one
// keeps its project closed, as the test of the refused opening shows.
void AppStateProjectsTest::unreadableMarkerDoesNotBlock()
{
    const QuillProjectRecord project = makeProject(u"Marked"_qs);
    QFile marker(dataDirectory(project) + u"/"_qs + QLatin1String(PersistentStoreRecovery::latestRecordFileName));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.write("{not json");
    // Closing writes out the buffered bytes, so the state finds the malformed text and not an
    // empty file.
    marker.close();

    AppState state;
    state.openProject(project.id, false);
    QVERIFY(!state.projectLoadProtectionAlert());
    QCOMPARE(state.rootPresentationMode(), RootPresentationMode::editor);
}

void AppStateProjectsTest::openHistoryIsMostRecentFirstAndCapped()
{
    // Twenty-one projects, one more than the history holds.
    QList<QuillProjectRecord> made;
    for (int i = 0; i < 21; ++i)
        made.append(makeProject(u"P%1"_qs.arg(i)));
    AppState state;

    state.openProject(QUuid::createUuid(), true); // never listed: nothing changes
    QCOMPARE(state.rootPresentationMode(), RootPresentationMode::projects);
    // Opening an unknown id does not even create the history's key.
    QVERIFY(!UserDefaults::standard().contains(u"session.openProjectHistoryIDs.v1"_qs));

    // Opening P0, P1 and P0 again must give P0, P1: reopening moves an id to the front and does
    // not add it a second time.
    state.openProject(made[0].id, false);
    state.openProject(made[1].id, false);
    state.openProject(made[0].id, false);
    const auto history = [] { return UserDefaults::standard().stringListValue(u"session.openProjectHistoryIDs.v1"_qs).value(); };
    QCOMPARE(history(), (QStringList{JsonCodec::uuidString(made[0].id), JsonCodec::uuidString(made[1].id)}));
    QCOMPARE(UserDefaults::standard().stringValue(u"session.lastOpenedProjectID"_qs), JsonCodec::uuidString(made[0].id));

    for (const QuillProjectRecord &project : made)
        state.openProject(project.id, false);
    // After P0 to P20 were opened in turn, the list runs from P20 back to P1. P0 was the least
    // recent of the 21 and fell off the end.
    QCOMPARE(history().size(), 20);
    QCOMPARE(history().first(), JsonCodec::uuidString(made[20].id));
    QCOMPARE(history().last(), JsonCodec::uuidString(made[1].id));
}

void AppStateProjectsTest::openHistoryReadsOnlyUuidStrings_data()
{
    QTest::addColumn<bool>("withNumber");
    QTest::newRow("a non-UUID string is skipped") << false;
    QTest::newRow("a number empties the history") << true;
}

void AppStateProjectsTest::openHistoryReadsOnlyUuidStrings()
{
    QFETCH(bool, withNumber);
    const QuillProjectRecord a = makeProject(u"A"_qs, {}, at(10));
    const QuillProjectRecord b = makeProject(u"B"_qs, {}, at(20));
    // The history names only A, the older project, and in lower case, so A comes first only if
    // this entry was really read.
    QVariantList stored{u"nonsense"_qs, JsonCodec::uuidString(a.id).toLower()};
    if (withNumber)
        stored.append(qlonglong(7));
    UserDefaults::standard().setArray(u"session.openProjectHistoryIDs.v1"_qs, stored);

    AppState state;
    const QList<QuillProjectRecord> order = state.projectsByRecentOpen();
    QCOMPARE(order.size(), 2);
    // Without the number, the nonsense string is skipped and the history is A, so A leads. With
    // it, the whole array is rejected, the history is empty, and B leads by date, 20 against 10.
    QCOMPARE(order.first().id, withNumber ? b.id : a.id);
}

void AppStateProjectsTest::projectsByRecentOpenPutsHistoryFirst()
{
    // B and A are the oldest but lead because the history names them, in its own order and not by
    // date. The other two share a date and are then ordered by name: C precedes d although d was
    // made first.
    const QuillProjectRecord a = makeProject(u"A"_qs, {}, at(600));
    const QuillProjectRecord b = makeProject(u"B"_qs, {}, at(660));
    const QuillProjectRecord d = makeProject(u"d"_qs, {}, at(720));
    const QuillProjectRecord c = makeProject(u"C"_qs, {}, at(720));
    UserDefaults::standard().setStringList(u"session.openProjectHistoryIDs.v1"_qs,
                                           {JsonCodec::uuidString(b.id), JsonCodec::uuidString(a.id)});
    AppState state;
    QList<QUuid> ids;
    for (const QuillProjectRecord &project : state.projectsByRecentOpen())
        ids.append(project.id);
    QCOMPARE(ids, (QList<QUuid>{b.id, a.id, c.id, d.id}));
}

void AppStateProjectsTest::browserKeepsTheOpenProject()
{
    const FolderRecord inbox = folder(u"Inbox"_qs);
    const QuillProjectRecord project = makeProject(u"Open"_qs, NotebookSnapshot{{inbox}, {note(u"N"_qs, inbox.id)}, std::nullopt});
    // Dated a day ahead, this project is the most recent one, so the browser would select it if it
    // went by date and not by the open project.
    makeProject(u"Other"_qs, {}, QDateTime::currentDateTimeUtc().addDays(1));
    AppState state;
    state.openProject(project.id, false);
    state.presentProjectsBrowser();
    QCOMPARE(state.rootPresentationMode(), RootPresentationMode::projects);
    QCOMPARE(state.selectedProjectID(), std::optional<QUuid>(project.id));
    QCOMPARE(state.notes().size(), 1);
    QVERIFY(state.currentProject());
}

// A project whose folder has disappeared stops being current on refresh, but the editor stays up
// with the notes already in memory.
void AppStateProjectsTest::refreshDropsAVanishedCurrentProjectOnly()
{
    const FolderRecord inbox = folder(u"Inbox"_qs);
    const QuillProjectRecord project = makeProject(u"Gone"_qs, NotebookSnapshot{{inbox}, {note(u"N"_qs, inbox.id)}, std::nullopt});
    AppState state;
    state.openProject(project.id, false);
    QVERIFY(QDir(project.rootURL).removeRecursively());
    state.refreshProjects();
    QVERIFY(!state.currentProject());
    QCOMPARE(state.rootPresentationMode(), RootPresentationMode::editor);
    QCOMPARE(state.notes().size(), 1);
}

void AppStateProjectsTest::createProjectOpensItWithOnlyTheTrash()
{
    AppState state;
    Result<QuillProjectRecord> created = state.createProject(u"  Notes "_qs, u"sf:book"_qs);
    // Checked first, because the lines below dereference the result.
    QVERIFY(created);
    // Spaces around the given name are trimmed: "  Notes " becomes "Notes".
    QCOMPARE(created->name, u"Notes"_qs);
    QCOMPARE(state.rootPresentationMode(), RootPresentationMode::editor);
    QCOMPARE(state.currentProject()->id, created->id);
    QCOMPARE(state.folders().size(), 1);
    QCOMPARE(state.folders().first().id, FolderRecord::trashFolderID);
    QVERIFY(state.notes().isEmpty());
    // A new project opens with nothing selected, not even its Trash.
    QVERIFY(!state.selectedNoteID());
    QVERIFY(!state.selectedFolderID());
    QCOMPARE(UserDefaults::standard().stringListValue(u"session.openProjectHistoryIDs.v1"_qs)->first(),
             JsonCodec::uuidString(created->id));
    // The Trash has to be in the store too, not just in the state that created it.
    const NotebookSnapshot stored = loadNotebook(*created);
    QCOMPARE(stored.folders.size(), 1);
    QCOMPARE(stored.folders.first().name, u"Trash"_qs);
}

void AppStateProjectsTest::metadataUpdates()
{
    const QuillProjectRecord project = makeProject(u"Plans"_qs);
    AppState state;
    state.openProject(project.id, false);
    const QString manifestPath = ProjectLibraryController::manifestURL(project.rootURL);
    // Reads the file anew on every call, so each check sees what the last update wrote. An
    // unreadable manifest gives an empty object.
    const auto manifest = [&manifestPath] {
        QFile file(manifestPath);
        file.open(QIODevice::ReadOnly);
        return JsonCodec::parseObject(file.readAll()).value_or(QJsonObject());
    };

    // A name of nothing but spaces is replaced by the default title, while the rich title and the
    // icon are still stored.
    state.updateProjectMetadata(project.id, u"   "_qs, QByteArray("{\\rtf1 Rich}"), u"sf:star"_qs);
    QCOMPARE(state.currentProject()->name, u"Untitled Project"_qs);
    QCOMPARE(state.currentProject()->iconName, std::optional<QString>(u"sf:star"_qs));
    QVERIFY(manifest().contains(u"titleRTF"_qs));

    // The two absent values are treated differently: no rich title removes the stored one, whereas
    // no icon leaves the icon as it was.
    state.updateProjectMetadata(project.id, u"Plans"_qs, std::nullopt, std::nullopt);
    QVERIFY(!manifest().contains(u"titleRTF"_qs));
    QCOMPARE(manifest().value(u"iconName"_qs).toString(), u"sf:star"_qs);
    QCOMPARE(state.projects().first().name, u"Plans"_qs);

    state.updateProjectMetadata(project.id, u" Spaced"_qs, std::nullopt, std::nullopt);
    QCOMPARE(state.currentProject()->name, u"Spaced"_qs);
    QCOMPARE(manifest().value(u"name"_qs).toString(), u"Spaced"_qs);
    // Changing the icon by itself must leave the name alone.
    state.updateProjectIcon(project.id, u"emoji:🌱"_qs);
    QCOMPARE(state.currentProject()->iconName, std::optional<QString>(u"emoji:🌱"_qs));
    QCOMPARE(state.currentProject()->name, u"Spaced"_qs);

    const QList<QuillProjectRecord> before = state.projects();
    // An id that no project has leaves the listing unchanged.
    state.updateProjectMetadata(QUuid::createUuid(), u"Nobody"_qs, std::nullopt, std::nullopt);
    QCOMPARE(state.projects(), before);
}

void AppStateProjectsTest::movingProjectsToTheTrash()
{
    const QuillProjectRecord open = makeProject(u"Open"_qs, {}, at(10));
    const QuillProjectRecord other = makeProject(u"Other"_qs, {}, at(20));
    const QuillProjectRecord third = makeProject(u"Third"_qs, {}, at(30));
    AppState state;
    state.openProject(open.id, false);

    // Trashing a project that is not open leaves the editor and the current project alone, and the
    // selection goes to the first project still listed.
    state.moveProjectToTrash(other.id);
    QCOMPARE(state.rootPresentationMode(), RootPresentationMode::editor);
    QCOMPARE(state.currentProject()->id, open.id);
    QCOMPARE(state.projects().size(), 2);
    QCOMPARE(state.selectedProjectID(), std::optional<QUuid>(state.projects().first().id));
    QVERIFY(!QFileInfo::exists(other.rootURL));

    // Trashing the open project closes it: its folders are cleared from memory, the browser
    // appears, and the one remaining project is selected.
    state.moveProjectToTrash(open.id);
    QCOMPARE(state.rootPresentationMode(), RootPresentationMode::projects);
    QVERIFY(!state.currentProject());
    QVERIFY(state.folders().isEmpty());
    QCOMPARE(state.projects().size(), 1);
    QCOMPARE(state.selectedProjectID(), std::optional<QUuid>(third.id));
    QVERIFY(!QFileInfo::exists(open.rootURL));
}

void AppStateProjectsTest::failedTrashMoveChangesNothing()
{
    const FolderRecord inbox = folder(u"Inbox"_qs);
    const NoteRecord only = note(u"Only"_qs, inbox.id);
    const QuillProjectRecord open = makeProject(u"Open"_qs, NotebookSnapshot{{inbox}, {only}, std::nullopt}, at(10));
    const QuillProjectRecord gone = makeProject(u"Gone"_qs, {}, at(20));
    AppState state;
    state.openProject(open.id, false);
    // Selecting a tile first gives the failed move a known selection to leave in place.
    state.selectProjectTile(open.id);
    QVERIFY(QDir(gone.rootURL).removeRecursively()); // still listed, but cannot move

    // A copy of the listing, so it can be compared with the one after the failed move; the
    // vanished project has to remain in it.
    const QList<QuillProjectRecord> listed = state.projects();
    state.moveProjectToTrash(gone.id);
    QCOMPARE(state.projects(), listed);
    QCOMPARE(state.selectedProjectID(), std::optional<QUuid>(open.id));
    QCOMPARE(state.currentProject()->id, open.id);
    // Saving a tag and reading it back shows that the open project's store was not closed by the
    // attempt.
    QVERIFY(state.addTagToNote(only.id, u"saved"_qs));
    QCOMPARE(loadNotebook(open).notes.first().tags, QStringList{u"saved"_qs});
}

// Clicking the tile of the project that is already open drops the selected note and folder. The
// note shown in the binder's pane is separate state and stays.
void AppStateProjectsTest::selectingTheOpenProjectTileClearsTheSelection()
{
    const FolderRecord inbox = folder(u"Inbox"_qs);
    const NoteRecord only = note(u"Only"_qs, inbox.id);
    const QuillProjectRecord project = makeProject(u"Open"_qs, NotebookSnapshot{{inbox}, {only}, std::nullopt});
    AppState state;
    state.openProject(project.id, false);
    state.openNote(only.id);
    state.setBinderPaneNoteID(only.id);
    state.selectProjectTile(project.id);
    QVERIFY(!state.selectedNoteID());
    QVERIFY(!state.selectedFolderID());
    QCOMPARE(state.binderPaneNoteID(), std::optional<QUuid>(only.id));
}

void AppStateProjectsTest::showInFileManagerFallsBackToTheFolder()
{
    // Without a session bus address, a file manager cannot be asked over D-Bus to show the folder,
    // which leaves opening the folder as a URL. The variable stays unset for the rest of the
    // process.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Has to exist before the calls below, since it records the URLs they ask to open.
    RecordingUserInteraction interaction;
    const QuillProjectRecord project = makeProject(u"Shown"_qs);
    AppState state;
    // An unknown id opens nothing, which also proves the list is empty before the real request.
    state.showProjectInFinder(QUuid::createUuid());
    QVERIFY(interaction.openedUrls.isEmpty());
    state.showProjectInFinder(project.id);
    QCOMPARE(interaction.openedUrls, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(project.rootURL).absolutePath())});
}

// The class is declared in a .cpp file and uses Q_OBJECT, so its .moc file has to be included
// here, after the class definition.
QUILLSTEAD_TEST_MAIN(AppStateProjectsTest)
#include "tst_AppStateProjects.moc"
