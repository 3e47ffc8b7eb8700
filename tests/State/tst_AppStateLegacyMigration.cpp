/*
 * Launches AppState against an older single-store library and checks when its notebook becomes a
 * project. The slots run in declaration order and share one workspace, reset once in initTestCase,
 * so a store filled by one test is still there for the next. That is why the launch without a
 * legacy store comes first. Each AppState stands for one launch, and its scope ends before the
 * next launch begins.
 */
#include "AppStateTestSupport.h"

#include "State/Workspace/AppState.h"

using namespace AppStateTest;

// Its own program: the legacy library is opened once per process, so it is
// filled before the first AppState that finds it.
class AppStateLegacyMigrationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void aFirstLaunchMakesNoLegacyStore();
    void undecodableManifestPreventsTheMigration();
    void legacyNotebookMovesIntoANewProjectOnce();

private:
    void fillLegacyLibrary();

    // Both fills save these same records, so the migrated note can be matched by id.
    FolderRecord m_legacyFolder;
    NoteRecord m_legacyNote;
};

void AppStateLegacyMigrationTest::initTestCase()
{
    resetWorkspace();
    m_legacyFolder = folder(u"Legacy folder"_qs);
    m_legacyNote = note(u"Legacy note"_qs, m_legacyFolder.id);
}

void AppStateLegacyMigrationTest::fillLegacyLibrary()
{
    // The controller is local, so it is gone before the caller builds an AppState over the same
    // directory.
    PersistenceController legacy(PersistenceController::legacyLibraryDirectoryURL());
    QVERIFY(legacy.save(NotebookSnapshot{{m_legacyFolder}, {m_legacyNote}, std::nullopt}));
}

void AppStateLegacyMigrationTest::aFirstLaunchMakesNoLegacyStore()
{
    // Hidden entries are listed too, so any file a launch adds shows as an extra name. Only names
    // are compared, not contents.
    const QDir library(PersistenceController::legacyLibraryDirectoryURL());
    const QStringList before = library.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    {
        AppState state;
        QVERIFY(state.projects().isEmpty());
        QCOMPARE(state.rootPresentationMode(), RootPresentationMode::projects);
    }
    QCOMPARE(library.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void AppStateLegacyMigrationTest::undecodableManifestPreventsTheMigration()
{
    fillLegacyLibrary();
    // An empty object parses as JSON but describes no project. The project list stays empty, yet
    // that alone must not start the migration while a project directory is there that cannot be
    // decoded.
    const QString broken = ProjectLibraryController::projectsDirectoryURL() + u"/Broken"_qs;
    QVERIFY(QDir().mkpath(broken));
    QFile manifest(broken + u"/quillstead-project.json"_qs);
    QVERIFY(manifest.open(QIODevice::WriteOnly));
    manifest.write("{}");
    manifest.close();

    AppState state;
    QVERIFY(state.projects().isEmpty());
    QCOMPARE(state.rootPresentationMode(), RootPresentationMode::projects);
    // Left in place, this directory would hold back the migration in the next test.
    QVERIFY(QDir(broken).removeRecursively());
}

void AppStateLegacyMigrationTest::legacyNotebookMovesIntoANewProjectOnce()
{
    fillLegacyLibrary();
    {
        AppState first;
        QCOMPARE(first.projects().size(), 1);
        const QuillProjectRecord migrated = first.projects().first();
        QCOMPARE(migrated.name, u"Quillstead Library"_qs);
        QCOMPARE(migrated.iconName, std::optional<QString>(u"sf:archivebox.fill"_qs));
        QCOMPARE(first.rootPresentationMode(), RootPresentationMode::projects);
        QCOMPARE(first.selectedProjectID(), std::optional<QUuid>(migrated.id));
        const NotebookSnapshot notebook = loadNotebook(migrated);
        QCOMPARE(notebook.folders.size(), 1);
        QCOMPARE(notebook.folders.first().name, u"Legacy folder"_qs);
        QCOMPARE(notebook.notes.size(), 1);
        QCOMPARE(notebook.notes.first().id, m_legacyNote.id);
    }
    {
        // A second migration would make this count two.
        AppState relaunched;
        QCOMPARE(relaunched.projects().size(), 1);
        // Moving every project to the Trash brings the legacy notebook back at the next launch.
        relaunched.moveProjectToTrash(relaunched.projects().first().id);
        QVERIFY(relaunched.projects().isEmpty());
    }
    AppState afterTrash;
    QCOMPARE(afterTrash.projects().size(), 1);
    QCOMPARE(afterTrash.projects().first().name, u"Quillstead Library"_qs);
}

QUILLSTEAD_TEST_MAIN(AppStateLegacyMigrationTest)
#include "tst_AppStateLegacyMigration.moc"
