#include "support/LyingIndexes.h"
#include "support/PdfFixtures.h"
#include "support/RecordingUserInteraction.h"
#include "support/StoreSchemaVersion.h"
#include "support/TestEnvironment.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "Models/Records/ShownTitle.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Platform/ApplicationTermination.h"
#include "Platform/JsonCodec.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/Workspace/History/NoteVersionHistoryStore.h"
#include "Utilities/Text/PastedTextCap.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Editor/Pane/EditorTitleLine.h"
#include "Views/Editor/Pane/OverlongNoteView.h"
#include "Views/Projects/DamagedProjectFoldersView.h"
#include "Views/Window/PaneFileLauncher/PaneReadOnlyAttributedText.h"
#include "Views/Projects/ProjectTileModel.h"
#include "Views/Projects/ProjectsBrowserView.h"
#include "Views/Projects/RootContentView.h"
#include "Views/Binder/Rows/BinderListModel.h"
#include "Views/Binder/Rows/BinderListView.h"
#include "State/Workspace/AppStateSupport.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QListView>
#include <QLocale>
#include <QTextEdit>
#include <QTimer>

#include <sqlite3.h>
#include <signal.h>
#include <sys/stat.h>

namespace {

// The ids the folder-making script names its files after.
const QUuid hostileNote(QStringLiteral("0A11CE00-0000-4000-8000-00000000B0D1"));
const QString hostileAsset = QStringLiteral("0A11CE00-0000-4000-8000-0000000000F1");

// Everything under `folder` as it lies, links not followed: what each entry
// is, where a link points, a file's bytes.
QMap<QString, QByteArray> entriesUnder(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QByteArray what;
        if (info.isSymLink()) {
            what = "link to " + QFile::encodeName(info.symLinkTarget());
        } else if (info.isDir()) {
            what = "folder";
        } else {
            QFile file(info.filePath());
            what = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
        }
        entries.insert(QDir(folder).relativeFilePath(info.filePath()), what);
    }
    return entries;
}

// Folders at the root and notes spread over them, added to the closed store
// at `path` with ids made of the row number, each tagged. What went wrong, or
// nothing.
QByteArray addPatternedRecords(const QString &path, int folderCount, int noteCount)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "The store did not open.";
    }
    const QByteArray sql =
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + QByteArray::number(folderCount) + "),"
        " start(t) AS (SELECT min(createdAt) FROM QuillNote)"
        " INSERT INTO QuillFolder (id, name, createdAt, tagsJSON, isPinned)"
        " SELECT printf('%08X-0000-4000-9000-%012X', i, i), 'Folder ' || i, start.t + i,"
        " '[\"Tag ' || i || '\"]', 0 FROM n, start;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + QByteArray::number(noteCount) + "),"
        " start(t) AS (SELECT min(createdAt) FROM QuillNote)"
        " INSERT INTO QuillNote (id, folderID, title, body, createdAt, updatedAt, tagsJSON, isPinned)"
        " SELECT printf('%08X-0000-4000-8000-%012X', i, i),"
        " printf('%08X-0000-4000-9000-%012X', 1 + i % " + QByteArray::number(folderCount) + ", 1 + i % "
        + QByteArray::number(folderCount) + "), 'Note ' || i, 'Body ' || i, start.t + i, start.t + i,"
        " '[\"Tag ' || i || '\"]', 0 FROM n, start;"
        "COMMIT;";
    char *error = nullptr;
    const int added = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error);
    const QByteArray problem = added == SQLITE_OK ? QByteArray() : QByteArray(error ? error : "failed");
    sqlite3_free(error);
    sqlite3_close(db);
    return problem;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isFileOfItsOwn(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// A note with the id the script uses and a PDF note with its asset.
void writeStoreWithHostileNotes(const QString &projectRoot)
{
    const QString data = ProjectLibraryController::projectDataDirectoryURL(projectRoot);
    FolderRecord folder;
    folder.id = QUuid::createUuid();
    folder.name = QStringLiteral("Notes");
    folder.createdAt = QDateTime::currentDateTimeUtc();
    NoteRecord text;
    text.id = hostileNote;
    text.folderID = folder.id;
    text.title = QStringLiteral("Text");
    text.body = QStringLiteral("Words");
    text.createdAt = text.updatedAt = folder.createdAt;
    NoteRecord pdf = text;
    pdf.id = QUuid::createUuid();
    pdf.title = QStringLiteral("Paper");
    pdf.body.clear();
    pdf.embeddedFileType = QStringLiteral("com.adobe.pdf");
    pdf.embeddedFileAssetID = hostileAsset;
    QVERIFY(QDir().mkpath(data + QStringLiteral("/assets/pdfs")));
    QVERIFY(PdfFixtures::writePdf(data + QStringLiteral("/assets/pdfs/") + hostileAsset + QStringLiteral(".pdf"), 2));
    PersistenceController store(data);
    QVERIFY(store.save({{folder}, {text, pdf}, std::nullopt}));
}

// The next launch opens the project on that note, past the welcome.
void launchIntoNote(const QUuid &project, const QUuid &note)
{
    UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
    defaults.setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
    defaults.setString(QStringLiteral("settings.general.launchDestination"), QStringLiteral("lastNote"));
    defaults.setString(QStringLiteral("session.lastOpenedProjectID"), JsonCodec::uuidString(project));
    defaults.setString(QStringLiteral("session.lastOpenedNoteID.") + JsonCodec::uuidString(project),
                       JsonCodec::uuidString(note));
}

// A fresh library holding one project, with a folder and a note in it for
// the caller to fill in and store.
struct OneNoteProject {
    QuillProjectRecord project;
    QString data;
    FolderRecord folder;
    NoteRecord note;
};

std::optional<OneNoteProject> freshProjectWithOneNote(const QString &projectName, const QString &folderName)
{
    QDir(ProjectLibraryController::projectsDirectoryURL()).removeRecursively();
    const Result<QuillProjectRecord> project = ProjectLibraryController::createProject(projectName, std::nullopt);
    if (!project)
        return std::nullopt;
    OneNoteProject made{*project, ProjectLibraryController::projectDataDirectoryURL(project->rootURL), {}, {}};
    made.folder.id = QUuid::createUuid();
    made.folder.name = folderName;
    made.folder.createdAt = QDateTime::currentDateTimeUtc();
    made.note.id = QUuid::createUuid();
    made.note.folderID = made.folder.id;
    made.note.createdAt = made.note.updatedAt = made.folder.createdAt;
    return made;
}

// Notes "First", "Second" and "Third" in the project's folder, stored as
// the app saves them; none when the store could not be written.
QList<NoteRecord> storeThreeNotes(const OneNoteProject &made)
{
    QList<NoteRecord> notes;
    for (const char *title : {"First", "Second", "Third"}) {
        NoteRecord note = made.note;
        note.id = QUuid::createUuid();
        note.title = QString::fromLatin1(title);
        note.body = QStringLiteral("Body of ") + note.title;
        notes.append(note);
    }
    PersistenceController writer(made.data);
    return writer.save({{made.folder}, notes, std::nullopt}) ? notes : QList<NoteRecord>();
}

// Runs `sql` (statements of any kind) on the closed store at `path`, and
// gives its schema and notes as they then stand; empty when it failed.
struct StoreContents {
    QStringList schema;
    QStringList notes;
    bool operator==(const StoreContents &) const = default;
};

std::optional<StoreContents> runInStore(const QString &path, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    std::optional<StoreContents> contents;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK) {
        contents.emplace();
        const auto rows = [db](const char *select, QStringList &into) {
            sqlite3_stmt *statement = nullptr;
            if (sqlite3_prepare_v2(db, select, -1, &statement, nullptr) == SQLITE_OK) {
                while (sqlite3_step(statement) == SQLITE_ROW) {
                    QStringList fields;
                    for (int i = 0; i < sqlite3_column_count(statement); ++i)
                        fields.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i))));
                    into.append(fields.join(QLatin1Char('|')));
                }
            }
            sqlite3_finalize(statement);
        };
        rows("SELECT type, name, sql FROM sqlite_master ORDER BY name", contents->schema);
        // A view in place of the notes' table reads as one.
        rows("SELECT id, title, body FROM QuillNote ORDER BY id", contents->notes);
    }
    // The last connection: its log goes into the file, which is then all there is.
    sqlite3_close(db);
    return contents;
}

} // namespace

// Project folders arrive from elsewhere holding links and special files.
// Each is opened through the real launch: nothing outside the project
// changes, the window keeps answering, and what is refused is said.
class HostileProjectFoldersTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const QString script = QFINDTESTDATA("../support/make-hostile-projects.sh");
        QVERIFY(!script.isEmpty());
        // Made once (its processes took most of each case's time under load),
        // then copied as it is, links, FIFOs and socket included, for each case.
        QVERIFY(m_outside.isValid() && m_made.isValid());
        QProcess make;
        make.start(QStringLiteral("/bin/sh"), {script, m_made.filePath(QStringLiteral("library")), m_outside.path()});
        QVERIFY2(make.waitForFinished() && make.exitCode() == 0, make.readAllStandardError().constData());
    }

    void launchOpensOrRefusesWithoutWritingOutside_data()
    {
        QTest::addColumn<QString>("project");
        // Empty when the project opens; else the refusal's alert title and words.
        QTest::addColumn<QString>("alertTitle");
        QTest::addColumn<QString>("alertSays");
        QTest::newRow("visible manifest a link") << "Visible Manifest Link" << QString() << QString();
        QTest::newRow("lock file a dangling link") << "Dangling Lock Link" << QString() << QString();
        QTest::newRow("recovery marker a link, store damaged")
            << "Recovery Marker Link" << "Project Data Protected" << "were moved to";
        QTest::newRow("data folder a link out") << "Data Folder Link" << "Project Not Opened"
                                                << "is a link that leads outside the project";
        QTest::newRow("store log a link") << "Store Log Link" << "Project Not Opened" << "not a file at all";
        QTest::newRow("workspace state a FIFO") << "Workspace State FIFO" << QString() << QString();
        QTest::newRow("workspace state endless") << "Workspace State Endless" << QString() << QString();
        QTest::newRow("workspace state a socket") << "Workspace State Socket" << QString() << QString();
        QTest::newRow("teleprompter library a FIFO") << "Teleprompter Library FIFO" << QString() << QString();
        QTest::newRow("palette a FIFO") << "Palette FIFO" << QString() << QString();
        QTest::newRow("history a FIFO") << "History FIFO" << QString() << QString();
        QTest::newRow("PDF sidecar a FIFO") << "PDF Sidecar FIFO" << QString() << QString();
        QTest::newRow("history folder a link out") << "History Folder Link" << QString() << QString();
    }

    void launchOpensOrRefusesWithoutWritingOutside()
    {
        QFETCH(QString, project);
        QFETCH(QString, alertTitle);
        QFETCH(QString, alertSays);
        const QString library = makeHostileLibrary();
        const QString root = library + QLatin1Char('/') + project;
        if (project.startsWith(QLatin1String("History")) || project == QLatin1String("PDF Sidecar FIFO"))
            writeStoreWithHostileNotes(root);
        const QMap<QString, QByteArray> outsideBefore = entriesUnder(m_outside.path());
        std::optional<QUuid> id;
        for (const QuillProjectRecord &listed : ProjectLibraryController::loadProjects()) {
            if (listed.name == project)
                id = listed.id;
        }
        QVERIFY(id);
        launchIntoNote(*id, hostileNote);
        RecordingUserInteraction interaction;

        {
            QuillsteadApp app;
            AppState *state = app.environment().appState;
            QPointer<SceneWindow> window = app.showInitialWindows();
            QVERIFY(window);
            auto *rootView = window->findChild<RootContentView *>();
            QVERIFY(rootView);
            QVERIFY(answers());
            if (alertTitle.isEmpty()) {
                QTRY_VERIFY(rootView->workspace());
                QCOMPARE(state->currentProject()->id, *id);
                QVERIFY(interaction.alerts.isEmpty());
                // What the project's own files are written by: a note, a
                // snapshot of it, the manifest's time, the workspace state.
                if (state->notes().isEmpty()) {
                    state->createFolder(QStringLiteral("Drafts"));
                    state->createNote(QStringLiteral("Written here"), std::nullopt);
                }
                const NoteRecord note = state->notes().first();
                state->selectNote(note.id);
                QVERIFY(state->updateNote(note.id, note.title, QStringLiteral("Changed"), std::nullopt, std::nullopt,
                                          std::nullopt, std::nullopt));
                state->appendVersionSnapshot(note.id, QStringLiteral("Manual Save"));
                NoteVersionHistoryStore::waitForPendingAppends();
                for (const NoteRecord &each : state->notes())
                    state->selectNote(each.id);
                QVERIFY(answers());
                state->presentProjectsBrowser();
            } else {
                QTRY_VERIFY(rootView->projectsBrowser());
                QTRY_COMPARE(interaction.alerts.size(), 1);
                QCOMPARE(interaction.alerts.first().title, alertTitle);
                QVERIFY2(interaction.alerts.first().message.contains(alertSays),
                         qPrintable(interaction.alerts.first().message));
                QVERIFY(!state->currentProject());
            }
            QVERIFY(answers());
            for (QWidget *each : QApplication::topLevelWidgets())
                each->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }

        QCOMPARE(entriesUnder(m_outside.path()), outsideBefore);
        // What stood in the way of a write is now a file of the project's own.
        if (project == QLatin1String("Visible Manifest Link"))
            QVERIFY(isFileOfItsOwn(root + QStringLiteral("/quillstead-project.json")));
        if (project == QLatin1String("Dangling Lock Link"))
            QVERIFY(isFileOfItsOwn(root + QStringLiteral("/.quillstead/Quillstead.store.lock")));
        if (project == QLatin1String("Recovery Marker Link"))
            QVERIFY(isFileOfItsOwn(root + QStringLiteral("/.quillstead/PersistentStoreRecovery.latest.json")));
        if (project == QLatin1String("History FIFO"))
            QVERIFY(isFileOfItsOwn(root + QStringLiteral("/.quillstead/history/") + JsonCodec::uuidString(hostileNote)
                                   + QStringLiteral(".json")));
    }

    // "Alias Project" is a link to "Linked Project" beside it. Listing and
    // opening the library over and over in a child, killed at several
    // moments, never gives the project a new id nor moves its notes, and
    // each next launch to its last note opens it at once, every note in its
    // binder, the link listed as damaged.
    void linkedProjectSurvivesListingOpeningAndKills()
    {
        const QString library = makeHostileLibrary();
        const QString root = library + QStringLiteral("/Linked Project");
        const QString manifest = root + QStringLiteral("/.quillstead-project.json");
        const QByteArray manifestBytes = readAll(manifest);
        const QUuid id = QuillProjectManifest::decode(manifestBytes)->id;
        FolderRecord drafts;
        drafts.id = QUuid::createUuid();
        drafts.name = QStringLiteral("Drafts");
        drafts.createdAt = QDateTime::currentDateTimeUtc();
        NoteRecord startHere;
        startHere.id = QUuid::createUuid();
        startHere.folderID = id;
        startHere.title = QStringLiteral("Start Here");
        startHere.createdAt = startHere.updatedAt = drafts.createdAt;
        NoteRecord mine = startHere;
        mine.id = QUuid::createUuid();
        mine.title = QStringLiteral("My Note");
        NoteRecord filed = startHere;
        filed.id = QUuid::createUuid();
        filed.folderID = drafts.id;
        filed.title = QStringLiteral("Filed");
        {
            PersistenceController store(ProjectLibraryController::projectDataDirectoryURL(root));
            QVERIFY(store.save({{drafts, AppStateSupport::makeTrashFolder()}, {startHere, mine, filed}, std::nullopt}));
        }
        const QString relister = QCoreApplication::applicationDirPath() + QStringLiteral("/library_relister");

        // The number of steps ("listed", "opened") the child reports before it is killed.
        for (const int steps : {0, 1, 2, 3, 5, 8}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(relister);
            QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
            int reported = 0;
            while (reported < steps) {
                if (!child.canReadLine())
                    QVERIFY2(child.waitForReadyRead(60000), "the child stopped reporting");
                while (child.canReadLine() && reported < steps) {
                    child.readLine();
                    ++reported;
                }
            }
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished());
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            QCOMPARE(readAll(manifest), manifestBytes);

            launchIntoNote(id, mine.id);
            RecordingUserInteraction interaction;
            {
                QuillsteadApp app;
                AppState *state = app.environment().appState;
                QPointer<SceneWindow> window = app.showInitialWindows();
                QVERIFY(window);
                auto *rootView = window->findChild<RootContentView *>();
                QVERIFY(rootView);
                QTRY_VERIFY(rootView->workspace());
                // A store the killed child held is free: no "open in another copy".
                QVERIFY2(interaction.alerts.isEmpty(), qPrintable(interaction.alerts.value(0).message));
                QCOMPARE(state->currentProject()->id, id);
                QCOMPARE(state->selectedNoteID(), std::optional<QUuid>(mine.id));
                auto *binder = window->findChild<BinderListView *>();
                QVERIFY(binder);
                const auto rows = [binder] {
                    QStringList titles;
                    for (int row = 0; row < binder->model()->rowCount(); ++row)
                        titles.append(binder->model()->index(row, 0).data(Qt::AccessibleTextRole).toString());
                    return titles;
                };
                QTRY_VERIFY2(rows().contains(startHere.title) && rows().contains(mine.title) && rows().contains(drafts.name),
                             qPrintable(rows().join(u", ")));
                QCOMPARE(state->orderedNotes(drafts.id).value(0).id, filed.id);
                QCOMPARE(state->notes().size(), 3);
                bool aliasDamaged = false;
                for (const DamagedProjectFolder &damaged : state->damagedProjectFolders())
                    aliasDamaged |= damaged.rootURL.endsWith(QStringLiteral("/Alias Project"))
                        && damaged.problem.contains(QStringLiteral("inside the projects folder"));
                QVERIFY(aliasDamaged);
                for (QWidget *each : QApplication::topLevelWidgets())
                    each->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            QCOMPARE(QuillProjectManifest::decode(readAll(manifest))->id, id);
            const NotebookSnapshot stored = PersistenceController::loadReadOnly(ProjectLibraryController::projectDataDirectoryURL(root));
            QCOMPARE(stored.notes.size(), 3);
            for (const NoteRecord &note : stored.notes)
                QCOMPARE(note.folderID, note.id == filed.id ? drafts.id : id);
        }
    }

    // Folders whose manifest does not read stay in the browser as damaged,
    // with what is wrong and a way to them in the file manager.
    void damagedManifestsAreListedInTheBrowser()
    {
        makeHostileLibrary();
        UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
        defaults.setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
        RecordingUserInteraction interaction;
        QuillsteadApp app;
        QPointer<SceneWindow> window = app.showInitialWindows();
        QVERIFY(window);
        auto *rootView = window->findChild<RootContentView *>();
        QTRY_VERIFY(rootView && rootView->projectsBrowser());
        QVERIFY(answers());
        auto *damaged = rootView->projectsBrowser()->findChild<DamagedProjectFoldersView *>();
        QVERIFY(damaged);
        QTRY_VERIFY(damaged->isVisible());

        const QMap<QString, QString> expected{
            {QStringLiteral("Manifest FIFO"), QStringLiteral("isn't a file")},
            {QStringLiteral("Manifest Endless"), QStringLiteral("isn't a file")},
            {QStringLiteral("Manifest Damaged"), QStringLiteral("isn't valid JSON")},
        };
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            QLabel *label = nullptr;
            for (QLabel *each : damaged->findChildren<QLabel *>()) {
                if (each->accessibleName().endsWith(it.key()))
                    label = each;
            }
            QVERIFY2(label, qPrintable(it.key()));
            QVERIFY2(label->text().contains(it.value()), qPrintable(label->text()));
            QVERIFY(label->isVisible());
        }
        QPushButton *reveal = nullptr;
        for (QPushButton *each : damaged->findChildren<QPushButton *>()) {
            if (each->accessibleName().contains(QStringLiteral("Manifest Damaged")))
                reveal = each;
        }
        QVERIFY(reveal);
        interaction.openedUrls.clear();
        reveal->click();
        // Without a file manager on the bus, the folder that holds it opens.
        QCOMPARE(interaction.openedUrls.size(), 1);
        QCOMPARE(interaction.openedUrls.first(), QUrl::fromLocalFile(ProjectLibraryController::projectsDirectoryURL()));
        renderToPng(window, QStringLiteral("damaged-project-folders"));

        for (QWidget *each : QApplication::topLevelWidgets())
            each->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A store saved by a newer version, opened from its tile: refused with
    // the version named, its files left exactly as they were.
    void newerStoreIsRefusedFromTheBrowser()
    {
        QDir(ProjectLibraryController::projectsDirectoryURL()).removeRecursively();
        const Result<QuillProjectRecord> project = ProjectLibraryController::createProject(QStringLiteral("From Later"), std::nullopt);
        QVERIFY(project);
        const QString data = ProjectLibraryController::projectDataDirectoryURL(project->rootURL);
        {
            PersistenceController store(data);
            QVERIFY(store.save({}));
        }
        QVERIFY(setStoreSchemaVersion(data + QStringLiteral("/Quillstead.store"), 99));
        const QMap<QString, QByteArray> before = entriesUnder(project->rootURL);
        UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
        defaults.setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
        RecordingUserInteraction interaction;
        QuillsteadApp app;
        QPointer<SceneWindow> window = app.showInitialWindows();
        auto *rootView = window->findChild<RootContentView *>();
        QTRY_VERIFY(rootView && rootView->projectsBrowser());
        ProjectsBrowserView *browser = rootView->projectsBrowser();
        const QModelIndex tile = browser->tileModel()->indexOfProject(project->id);
        QVERIFY(tile.isValid());
        const QPoint centre = browser->projectGrid()->visualRect(tile).center();
        QWidget *viewport = browser->projectGrid()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centre);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, centre);
        QTRY_COMPARE(interaction.alerts.size(), 1);
        QCOMPARE(interaction.alerts.first().title, QStringLiteral("Project Not Opened"));
        QVERIFY2(interaction.alerts.first().message.contains(QStringLiteral("newer version of Quillstead")),
                 qPrintable(interaction.alerts.first().message));
        QVERIFY(interaction.alerts.first().message.contains(QStringLiteral("version 99")));
        QVERIFY(rootView->projectsBrowser());
        QVERIFY(answers());
        QCOMPARE(entriesUnder(project->rootURL), before);

        for (QWidget *each : QApplication::topLevelWidgets())
            each->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A project whose store carries SQL of its own, which would run as the
    // app saves, or whose indexes lie (the app's names and statements, the
    // entries of a copy of its notes with two ids swapped), which SQLite's
    // quick check passes. Opened at launch onto a note, in which a word is
    // typed once the user was told: either the parts the app did not make
    // are gone, or the indexes made again from the notes, before anything
    // is written, a copy of the store as it came kept aside and the user
    // told where, and every note is stored as the app saved it; or the store
    // was not one to open at all, and it is set aside whole, the user told.
    void storeCarryingItsOwnSqlNeverRunsIt_data()
    {
        QTest::addColumn<QByteArray>("sql");
        // Empty when the project is refused.
        QTest::addColumn<QString>("removed");
        QTest::addColumn<bool>("indexesLie");
        QTest::newRow("trigger deleting the other notes")
            << QByteArray("CREATE TRIGGER wipe AFTER UPDATE ON QuillNote BEGIN DELETE FROM QuillNote WHERE id <> NEW.id; END;")
            << "trigger “wipe”" << false;
        QTest::newRow("trigger appending to the body")
            << QByteArray("CREATE TRIGGER inject AFTER UPDATE OF body ON QuillNote BEGIN "
                          "UPDATE QuillNote SET body = body || ' INJECTED' WHERE rowid = NEW.rowid; END;")
            << "trigger “inject”" << false;
        QTest::newRow("trigger logging every body")
            << QByteArray("CREATE TABLE keylog (body TEXT);"
                          "CREATE TRIGGER logger AFTER UPDATE ON QuillNote BEGIN INSERT INTO keylog VALUES (NEW.body); END;")
            << "table “keylog”" << false;
        QTest::newRow("index of the app's name defined otherwise")
            << QByteArray("DROP INDEX QuillNote_pinned; CREATE UNIQUE INDEX QuillNote_pinned ON QuillNote (createdAt, id);")
            << "index “QuillNote_pinned”" << false;
        QTest::newRow("notes' table replacing rows of the same title")
            << QByteArray("ALTER TABLE QuillNote RENAME TO earlier;"
                          "CREATE TABLE QuillNote (id TEXT NOT NULL, folderID TEXT NOT NULL, "
                          "title TEXT NOT NULL UNIQUE ON CONFLICT REPLACE, body TEXT NOT NULL, createdAt REAL NOT NULL, "
                          "updatedAt REAL NOT NULL, tagsJSON TEXT, bodyRTF BLOB, richContentPayload BLOB, "
                          "editorTypingAttributesPayload BLOB, titleRTF BLOB, iconName TEXT, embeddedFileType TEXT, "
                          "embeddedFileAssetID TEXT, embeddedFilePayload BLOB, isPinned INTEGER, shapesPayload BLOB, "
                          "pdfSourceURLString TEXT);"
                          "INSERT INTO QuillNote SELECT * FROM earlier; DROP TABLE earlier;")
            << "a changed definition of table “QuillNote”" << false;
        QTest::newRow("view named as the notes' table")
            << QByteArray("ALTER TABLE QuillNote RENAME TO rows; CREATE VIEW QuillNote AS SELECT * FROM rows;") << QString() << false;
        QTest::newRow("indexes that lie") << QByteArray() << "Rebuilt:\nindex “QuillNote_outline”\nindex “QuillNote_id”"
                                          << true;
    }

    void storeCarryingItsOwnSqlNeverRunsIt()
    {
        QFETCH(QByteArray, sql);
        QFETCH(QString, removed);
        QFETCH(bool, indexesLie);
        std::optional<OneNoteProject> made = freshProjectWithOneNote(QStringLiteral("Handed Over"), QStringLiteral("Notes"));
        QVERIFY(made);
        const QList<NoteRecord> notes = storeThreeNotes(*made);
        QCOMPARE(notes.size(), 3);
        const QString store = made->data + QLatin1Char('/') + QLatin1String(PersistenceController::storeFileName);
        // The schema every store the app makes has.
        const QString reference = QDir(made->data).filePath(QStringLiteral("reference"));
        QVERIFY(QDir().mkpath(reference));
        {
            PersistenceController writer(reference);
            QVERIFY(writer.save({}));
        }
        const std::optional<StoreContents> appMade = runInStore(reference + QStringLiteral("/Quillstead.store"), "");
        QVERIFY(appMade && QDir(reference).removeRecursively());

        if (indexesLie)
            QCOMPARE(LyingIndexes::makeLie(store), QString());
        const std::optional<StoreContents> handedOver = runInStore(store, sql);
        QVERIFY(handedOver);
        const QByteArray handedOverBytes = readAll(store);
        QVERIFY(!QFileInfo::exists(store + QStringLiteral("-wal")));
        const QUuid edited = notes.at(1).id;
        launchIntoNote(made->project.id, edited);
        RecordingUserInteraction interaction;
        QString savedBody;
        {
            QuillsteadApp app;
            AppState *state = app.environment().appState;
            QPointer<SceneWindow> window = app.showInitialWindows();
            auto *rootView = window->findChild<RootContentView *>();
            QVERIFY(rootView);
            if (removed.isEmpty()) {
                QTRY_COMPARE(interaction.alerts.size(), 1);
                QCOMPARE(interaction.alerts.first().title, QStringLiteral("Project Data Protected"));
                QVERIFY2(interaction.alerts.first().message.contains(QStringLiteral("project's notebook store were moved to")),
                         qPrintable(interaction.alerts.first().message));
                QVERIFY(!state->currentProject());
            } else {
                // Shown once the store is repaired, which for indexes is once its check is done.
                // The check and the rebuild run beside the window: room for busy cores.
                QTRY_COMPARE_WITH_TIMEOUT(interaction.alerts.size(), 1, 30000);
                QTRY_VERIFY_WITH_TIMEOUT(rootView->workspace(), 30000);
                auto *pane = window->findChild<EditorPaneView *>();
                QVERIFY(pane);
                QTRY_VERIFY_WITH_TIMEOUT(
                    pane->editor() && pane->editor()->textView()->editorNoteID() == std::optional<QUuid>(edited), 30000);
                QuillsteadTextView *text = pane->editor()->textView();
                text->setFocus(Qt::OtherFocusReason);
                QTRY_VERIFY(text->hasFocus());
                QTest::keyClicks(text, QStringLiteral("Typed "));
                const auto shown = [state, edited] {
                    return std::find_if(state->notes().cbegin(), state->notes().cend(),
                                        [&edited](const NoteRecord &each) { return each.id == edited; });
                };
                QTRY_VERIFY(shown()->body.contains(QStringLiteral("Typed ")));
                savedBody = shown()->body;
                QCOMPARE(state->notes().size(), notes.size());
            }
            QVERIFY(answers());
            for (QWidget *each : QApplication::topLevelWidgets())
                each->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }

        if (removed.isEmpty()) {
            // Moved whole, nothing written to it.
            const QStringList recoveries = QDir(made->data).entryList({QStringLiteral("PersistentStoreRecovery-*")}, QDir::Dirs);
            QCOMPARE(recoveries.size(), 1);
            QCOMPARE(readAll(made->data + QLatin1Char('/') + recoveries.first() + QStringLiteral("/Quillstead.store")),
                     handedOverBytes);
            return;
        }
        // Every note as the app saved it, in a store holding only what the app makes.
        const std::optional<StoreContents> after = runInStore(store, "");
        QVERIFY(after);
        QStringList expected;
        for (const NoteRecord &note : notes)
            expected.append(QStringList{JsonCodec::uuidString(note.id), note.title,
                                        note.id == edited ? savedBody : note.body}.join(QLatin1Char('|')));
        expected.sort();
        QCOMPARE(after->notes, expected);
        QCOMPARE(after->schema, appMade->schema);
        // The user was told what went and where the store as it came is kept.
        QCOMPARE(interaction.alerts.size(), 1);
        const UserInteraction::Alert &alert = interaction.alerts.first();
        QCOMPARE(alert.title, QStringLiteral("Project Data Repaired"));
        QVERIFY2(alert.message.contains(removed), qPrintable(alert.message));
        const QStringList copies = QDir(made->data).entryList({QStringLiteral("StoreBeforeRepair-*")}, QDir::Dirs);
        QCOMPARE(copies.size(), 1);
        const QString copyFolder = QDir(made->data).filePath(copies.first());
        QVERIFY2(alert.message.contains(copyFolder), qPrintable(alert.message));
        const std::optional<StoreContents> copy = runInStore(copyFolder + QStringLiteral("/Quillstead.store"), "");
        QVERIFY(copy);
        QCOMPARE(*copy, *handedOver);
    }

    // A store whose indexes come to lie while its project is open: the save
    // of a word typed fails, and the user is told the store is damaged, not
    // that the disk is full, and offered a repair; chosen, the indexes are
    // rebuilt after a copy, the user is told so, and the word is saved.
    // Chosen from the question a Quit asks, the quit goes on once the word
    // is saved.
    void storeDamagedWhileOpenIsRepairedFromItsAlert_data()
    {
        QTest::addColumn<bool>("fromQuit");
        QTest::newRow("from its alert") << false;
        QTest::newRow("from the question of a quit") << true;
    }
    void storeDamagedWhileOpenIsRepairedFromItsAlert()
    {
        QFETCH(bool, fromQuit);
        std::optional<OneNoteProject> made = freshProjectWithOneNote(QStringLiteral("Damaged Later"), QStringLiteral("Notes"));
        QVERIFY(made);
        const QList<NoteRecord> notes = storeThreeNotes(*made);
        QCOMPARE(notes.size(), 3);
        const QString store = made->data + QLatin1Char('/') + QLatin1String(PersistenceController::storeFileName);
        // One of the two notes whose index entries will lie.
        const QUuid edited = notes.first().id;
        launchIntoNote(made->project.id, edited);
        RecordingUserInteraction interaction;
        {
            QuillsteadApp app;
            AppState *state = app.environment().appState;
            QPointer<SceneWindow> window = app.showInitialWindows();
            auto *rootView = window->findChild<RootContentView *>();
            QTRY_VERIFY(rootView && rootView->workspace());
            auto *pane = window->findChild<EditorPaneView *>();
            QVERIFY(pane);
            QTRY_VERIFY(pane->editor() && pane->editor()->textView()->editorNoteID() == std::optional<QUuid>(edited));
            QTRY_VERIFY(state->isProjectStoreChecked());
            QCOMPARE(LyingIndexes::makeLie(store), QString());

            QuillsteadTextView *text = pane->editor()->textView();
            text->setFocus(Qt::OtherFocusReason);
            QTRY_VERIFY(text->hasFocus());
            QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(text, QStringLiteral(" Typed"));
            // Not Now, then Repair from the quit's question.
            if (fromQuit)
                interaction.answers = {UserInteraction::Answer{1}, UserInteraction::Answer{0}};
            NotificationCenter::defaultCenter().post(AppCommandEvents::saveDocument);
            QTRY_COMPARE(interaction.questions.size(), 1);
            const UserInteraction::Question &asked = interaction.questions.first();
            QCOMPARE(asked.title, QStringLiteral("Changes Not Saved"));
            QVERIFY2(asked.message.contains(QStringLiteral("its notebook store is damaged")), qPrintable(asked.message));
            QVERIFY(!asked.message.contains(QStringLiteral("disk space")));
            QCOMPARE(asked.buttons, (QStringList{QStringLiteral("Repair"), QStringLiteral("Not Now")}));
            if (fromQuit) {
                QVERIFY(state->unsavedChangesError());
                app.commands().command(QStringLiteral("quit"))->perform();
                QCOMPARE(interaction.questions.size(), 2);
                QCOMPARE(interaction.questions.at(1).title, QStringLiteral("Changes Not Saved"));
                QCOMPARE(interaction.questions.at(1).buttons.first(), QStringLiteral("Repair"));
                // The window waits for the repair, then the quit goes on.
                QVERIFY(window && window->isVisible());
                QTRY_VERIFY_WITH_TIMEOUT(!window || !window->isVisible(), 30000);
                QVERIFY(!state->unsavedChangesError());
                QVERIFY(interaction.alerts.isEmpty());
                QCOMPARE(interaction.questions.size(), 2);
            } else {
                // Answered with its first button: the repair runs beside the window.
                QTRY_COMPARE(interaction.alerts.size(), 1);
                QCOMPARE(interaction.alerts.first().title, QStringLiteral("Project Data Repaired"));
                QVERIFY2(interaction.alerts.first().message.contains(QStringLiteral("Rebuilt:\nindex “QuillNote_outline”")),
                         qPrintable(interaction.alerts.first().message));
                QVERIFY(!state->unsavedChangesError());
                QVERIFY(answers());
            }
            for (QWidget *each : QApplication::topLevelWidgets())
                each->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ApplicationTermination::shared().abandon();
        }
        // Read through the rebuilt id index, in its order.
        const std::optional<StoreContents> after = runInStore(store, "");
        QVERIFY(after);
        QVERIFY(std::any_of(after->notes.cbegin(), after->notes.cend(), [&edited](const QString &row) {
            return row.startsWith(JsonCodec::uuidString(edited) + QStringLiteral("|First|Body of First Typed"));
        }));
        QCOMPARE(QDir(made->data).entryList({QStringLiteral("StoreBeforeRepair-*")}, QDir::Dirs).size(), 1);
    }

    // A title of a million characters and a stored body of 60 MB, each shown
    // at launch: the window keeps answering; the title is shown cut, the
    // body's beginning read-only (only that much read from the store), and
    // neither is written back, through a retitle, saves and a switch to
    // another note and back.
    void longTitleAndHugeBodyKeepTheWindowAnswering_data()
    {
        QTest::addColumn<int>("titleLength");
        QTest::addColumn<int>("bodyLength");
        QTest::newRow("1 MB title") << 1'000'000 << 100;
        QTest::newRow("60 MB body") << 10 << 60'000'000;
    }

    void longTitleAndHugeBodyKeepTheWindowAnswering()
    {
        QFETCH(int, titleLength);
        QFETCH(int, bodyLength);
        std::optional<OneNoteProject> made = freshProjectWithOneNote(QStringLiteral("Long"), QStringLiteral("Notes"));
        QVERIFY(made);
        const QString &data = made->data;
        const FolderRecord &folder = made->folder;
        NoteRecord &note = made->note;
        note.title = QString(titleLength, QLatin1Char('t'));
        const QString line = QStringLiteral("Words of a very long stored body, line after line of them.\n");
        note.body.reserve(bodyLength + line.size());
        while (note.body.size() < bodyLength)
            note.body += line;
        NoteRecord other = note;
        other.id = QUuid::createUuid();
        other.title = QStringLiteral("Other");
        other.body = QStringLiteral("A short note.");
        other.updatedAt = note.updatedAt.addSecs(-60);
        {
            PersistenceController store(data);
            QVERIFY(store.save({{folder}, {note, other}, std::nullopt}));
        }
        launchIntoNote(made->project.id, note.id);
        const bool hugeBody = titleLength <= ShownTitle::maxLength;
        RecordingUserInteraction interaction;
        {
            QuillsteadApp app;
            QPointer<SceneWindow> window = app.showInitialWindows();
            auto *rootView = window->findChild<RootContentView *>();
            QTRY_VERIFY(rootView && rootView->workspace());
            AppState *state = app.environment().appState;
            QCOMPARE(state->selectedNoteID(), std::optional<QUuid>(note.id));
            QVERIFY(answers());
            auto *pane = window->findChild<EditorPaneView *>();
            QVERIFY(pane);
            if (!hugeBody) {
                QCOMPARE(pane->presentation(), EditorPaneView::Presentation::note);
                const QString shown = pane->titleOnBlackCanvas()->findChild<QTextEdit *>()->toPlainText();
                QCOMPARE(shown, note.title.left(ShownTitle::maxLength));
            } else {
                QCOMPARE(pane->presentation(), EditorPaneView::Presentation::overlongNote);
                const auto shownRecord = std::find_if(state->notes().cbegin(), state->notes().cend(),
                                                      [&note](const NoteRecord &each) { return each.id == note.id; });
                QVERIFY(shownRecord->bodyCut);
                QCOMPARE(shownRecord->body.size(), NoteRecord::cutBodyCharacters);
                auto *overlong = pane->findChild<OverlongNoteView *>();
                QVERIFY(overlong && overlong->isVisible());
                QVERIFY2(overlong->notice()->text().contains(QLocale().toString(PastedTextCap::maximumCharacters(false))),
                         qPrintable(overlong->notice()->text()));
                QCOMPARE(overlong->textView()->toPlainText(), note.body.left(OverlongNoteView::shownCharacters));
                renderToPng(window, QStringLiteral("overlong-note"));

                // Retitled and saved; another note edited; back again, saved.
                auto *title = pane->titleOnBlackCanvas()->findChild<QTextEdit *>();
                title->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(title, Qt::Key_End);
                // One key: each rewrites the note's row, body and all.
                QTest::keyClick(title, Qt::Key_Exclam);
                NotificationCenter::defaultCenter().post(AppCommandEvents::saveDocument);
                state->selectNote(other.id);
                QTRY_COMPARE(pane->presentation(), EditorPaneView::Presentation::note);
                auto *editor = pane->findChild<RichTextViewRepresentable *>();
                QVERIFY(editor && editor->textView());
                editor->textView()->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(editor->textView(), Qt::Key_End, Qt::ControlModifier);
                QTest::keyClicks(editor->textView(), QStringLiteral(" Edited."));
                NotificationCenter::defaultCenter().post(AppCommandEvents::saveDocument);
                state->selectNote(note.id);
                QTRY_COMPARE(pane->presentation(), EditorPaneView::Presentation::overlongNote);
                NotificationCenter::defaultCenter().post(AppCommandEvents::saveDocument);
                QVERIFY(answers());
            }
            for (QWidget *each : QApplication::topLevelWidgets())
                each->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        const NotebookSnapshot stored = PersistenceController::loadReadOnly(data);
        QCOMPARE(stored.notes.size(), 2);
        const auto storedNote = std::find_if(stored.notes.cbegin(), stored.notes.cend(),
                                             [&note](const NoteRecord &each) { return each.id == note.id; });
        QVERIFY(storedNote != stored.notes.cend());
        QCOMPARE(storedNote->body.size(), note.body.size());
        QVERIFY(storedNote->body == note.body);
        if (hugeBody) {
            QCOMPARE(storedNote->title, note.title + QStringLiteral("!"));
            const auto storedOther = std::find_if(stored.notes.cbegin(), stored.notes.cend(),
                                                  [&other](const NoteRecord &each) { return each.id == other.id; });
            QCOMPARE(storedOther->body, other.body + QStringLiteral(" Edited."));
        } else {
            QCOMPARE(storedNote->title.size(), note.title.size());
        }
    }

    // Ids made in a pattern (0000000N-0000-4000-8000-00000000000N) all fall in
    // one bucket of Qt's own hash of a QUuid, so every id map the store's
    // readers and the binder build became a list scanned from its start. A
    // store of 100,000 such notes in 20,000 such folders opens, shows every
    // note and closes as one of random ids does.
    void patternedIdsOpenShowAndClose()
    {
        constexpr int noteCount = 100000;
        constexpr int folderCount = 20000;
        std::optional<OneNoteProject> made = freshProjectWithOneNote(QStringLiteral("Patterned"), QStringLiteral("Written"));
        QVERIFY(made);
        const QString &data = made->data;
        const FolderRecord &folder = made->folder;
        NoteRecord &note = made->note;
        note.title = QStringLiteral("Written by the app");
        note.body = QStringLiteral("The note the window opens on.");
        {
            PersistenceController store(data);
            QVERIFY(store.save({{folder}, {note}, std::nullopt}));
        }
        const QByteArray problem = addPatternedRecords(
            data + QLatin1Char('/') + QLatin1String(PersistenceController::storeFileName), folderCount, noteCount);
        QVERIFY2(problem.isEmpty(), problem.constData());
        launchIntoNote(made->project.id, note.id);
        RecordingUserInteraction interaction;
        {
            QuillsteadApp app;
            QPointer<SceneWindow> window = app.showInitialWindows();
            auto *rootView = window->findChild<RootContentView *>();
            QTRY_VERIFY(rootView && rootView->workspace());
            AppState *state = app.environment().appState;
            // Bounds for a loaded two-core machine; with Qt's hash of the
            // ids this took minutes.
            QTRY_VERIFY_WITH_TIMEOUT(state->isNotebookComplete(), 120000);
            QCOMPARE(state->notes().size(), noteCount + 1);
            QCOMPARE(state->selectedNoteID(), std::optional<QUuid>(note.id));
            const QList<BinderDisplayRow> rows = state->visibleBinderRows();
            QVERIFY2(rows.size() > folderCount, qPrintable(QString::number(rows.size())));
            const QUuid last(QStringLiteral("%1-0000-4000-8000-%2")
                                 .arg(noteCount, 8, 16, QLatin1Char('0'))
                                 .arg(noteCount, 12, 16, QLatin1Char('0')));
            const auto lastRecord = std::find_if(state->notes().cbegin(), state->notes().cend(),
                                                 [&last](const NoteRecord &each) { return each.id == last; });
            QVERIFY(lastRecord != state->notes().cend());
            QCOMPARE(state->bodyPrefix(*lastRecord, AppState::previewBodyPrefixLength),
                     QStringLiteral("Body %1").arg(noteCount));
            QVERIFY(answers());
            QElapsedTimer closing;
            closing.start();
            for (QWidget *each : QApplication::topLevelWidgets())
                each->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY2(closing.elapsed() < 60000, qPrintable(QString::number(closing.elapsed())));
        }
        QVERIFY(interaction.alerts.isEmpty());
    }

    // A store written by a build that kept no tags, or left a note's tags
    // without a value, opened at launch: the binder lists every note, in a
    // small project and in one whose notes arrive beside the window, and
    // nothing is said. A row that gives no note is named in one alert.
    void olderStoresShowEveryNoteInTheBinder_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<int>("noteCount");
        QTest::addColumn<QString>("alertSays");
        for (const int count : {4, 10000})
            QTest::addRow("tags without a value, %d notes", count)
                << QByteArray("UPDATE QuillNote SET tagsJSON = NULL") << count << QString();
        QTest::newRow("no tags column")
            << QByteArray("DROP INDEX QuillNote_outline; DROP INDEX QuillNote_outlineContent;"
                          "DROP INDEX QuillNote_containerOrder; DROP INDEX QuillNote_pinned;"
                          "ALTER TABLE QuillNote DROP COLUMN tagsJSON")
            << 4 << QString();
        QTest::newRow("a row without an id")
            << QByteArray("UPDATE QuillNote SET tagsJSON = NULL;"
                          "INSERT INTO QuillNote (id, folderID, title, body, createdAt, updatedAt) "
                          "SELECT 'lost', folderID, 'Lost', '', createdAt, updatedAt FROM QuillNote LIMIT 1")
            << 4 << QStringLiteral("Note “Lost”: it has no id Quillstead can read.");
    }
    void olderStoresShowEveryNoteInTheBinder()
    {
        QFETCH(QByteArray, sql);
        QFETCH(int, noteCount);
        QFETCH(QString, alertSays);
        std::optional<OneNoteProject> made = freshProjectWithOneNote(QStringLiteral("Older"), QStringLiteral("Notes"));
        QVERIFY(made);
        QList<NoteRecord> notes = storeThreeNotes(*made);
        QCOMPARE(notes.size(), 3);
        const QString store = made->data + QLatin1Char('/') + QLatin1String(PersistenceController::storeFileName);
        const QByteArray problem = addPatternedRecords(store, 1, noteCount - int(notes.size()));
        QVERIFY2(problem.isEmpty(), problem.constData());
        // With its Trash: one the open adds first takes every note at once.
        QVERIFY(runInStore(store, "INSERT INTO QuillFolder (id, name, createdAt, tagsJSON, isPinned) "
                                  "VALUES ('00000000-0000-4000-8000-000000000001', 'Trash', 0, '[]', 0)"));
        QVERIFY(runInStore(store, sql));
        launchIntoNote(made->project.id, notes.first().id);
        RecordingUserInteraction interaction;
        {
            QuillsteadApp app;
            QPointer<SceneWindow> window = app.showInitialWindows();
            AppState *state = app.environment().appState;
            // A large store's notes arrive beside the window.
            QCOMPARE(state->isNotebookComplete(), noteCount < 2000);
            auto *rootView = window->findChild<RootContentView *>();
            QTRY_VERIFY(rootView && rootView->workspace());
            auto *binder = window->findChild<BinderListView *>();
            QVERIFY(binder);
            QSet<QUuid> listed;
            const auto listedNotes = [&] {
                listed.clear();
                for (const BinderListRow &row : binder->binderModel()->rows()) {
                    if (row.kind == BinderListRow::Kind::note)
                        listed.insert(row.id);
                }
                return listed.size();
            };
            // The rows come a part per turn once the notes are in.
            QTRY_VERIFY_WITH_TIMEOUT(state->isNotebookComplete(), 60000);
            QTRY_COMPARE_WITH_TIMEOUT(listedNotes(), noteCount, 60000);
            for (const NoteRecord &note : std::as_const(notes))
                QVERIFY(listed.contains(note.id));
            QCOMPARE(state->selectedNoteID(), std::optional<QUuid>(notes.first().id));
            if (!alertSays.isEmpty())
                QTRY_COMPARE(interaction.alerts.size(), 1);
            for (QWidget *each : QApplication::topLevelWidgets())
                each->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        if (alertSays.isEmpty()) {
            QVERIFY(interaction.alerts.isEmpty());
            return;
        }
        QCOMPARE(interaction.alerts.size(), 1);
        QCOMPARE(interaction.alerts.first().title, QStringLiteral("Notes Not Shown"));
        QVERIFY2(interaction.alerts.first().message.contains(alertSays), qPrintable(interaction.alerts.first().message));
    }

private:
    // A fresh library of the script's folders.
    QString makeHostileLibrary()
    {
        const QString library = ProjectLibraryController::projectsDirectoryURL();
        QDir(library).removeRecursively();
        QProcess copy;
        copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), m_made.filePath(QStringLiteral("library")), library});
        if (!copy.waitForFinished() || copy.exitCode() != 0)
            qWarning("%s", copy.readAllStandardError().constData());
        return library;
    }

    // The event loop keeps turning: a zero-time timer fires again and again.
    static bool answers()
    {
        int turns = 0;
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
        ticker.start();
        return QTest::qWaitFor([&turns] { return turns >= 20; }, 10000);
    }

    // What the links lead to: no case may change it.
    QTemporaryDir m_outside;
    QTemporaryDir m_made;
};

QUILLSTEAD_TEST_MAIN(HostileProjectFoldersTest)
#include "tst_HostileProjectFolders.moc"
