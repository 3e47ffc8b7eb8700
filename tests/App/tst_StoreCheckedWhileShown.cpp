#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "Views/Projects/RootContentView.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPointer>

#include <sqlite3.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file under `folder` by relative path, except those in `skipping`.
QMap<QString, QByteArray> filesUnder(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

// Runs `sql` on the store and leaves what it committed in the log, as a crash would.
bool executeLeavingTheLog(const QString &store, const char *sql)
{
    sqlite3 *db = nullptr;
    const bool ran = sqlite3_open(QFile::encodeName(store).constData(), &db) == SQLITE_OK
        && sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) == SQLITE_OK
        && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ran;
}

qint64 rootPage(const QString &store, const char *name)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;
    qint64 page = 0;
    if (sqlite3_open(QFile::encodeName(store).constData(), &db) == SQLITE_OK
        && sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?", -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
        if (sqlite3_step(statement) == SQLITE_ROW)
            page = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return page;
}

} // namespace

class StoreCheckedWhileShownTest : public QObject {
    Q_OBJECT
private slots:
    // A store whose outline reads fine but which fails its integrity check
    // is shown while it is checked; once the verdict is in, the project
    // closes with the alert an open refused at once gives, the store and its
    // log are set aside byte for byte, and nothing was written: not the edit
    // made before the verdict, nor the preferences the open changed. A
    // project open before it was closed for it, as for any other open.
    void storeFailingItsCheckOnceShownIsRefused_data()
    {
        QTest::addColumn<bool>("atLaunch");
        QTest::addColumn<bool>("editsBeforeVerdict");
        QTest::addColumn<bool>("anotherOpen");
        QTest::newRow("at launch") << true << false << false;
        QTest::newRow("at launch, an edit before the verdict") << true << true << false;
        QTest::newRow("from the projects browser") << false << false << false;
        QTest::newRow("from the projects browser, an edit before the verdict") << false << true << false;
        QTest::newRow("from the projects browser, another project open") << false << true << true;
    }

    void storeFailingItsCheckOnceShownIsRefused()
    {
        QFETCH(bool, atLaunch);
        QFETCH(bool, editsBeforeVerdict);
        QFETCH(bool, anotherOpen);
        UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
        defaults.setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
        RecordingUserInteraction interaction;

        const QString name = QStringLiteral("Damaged ") + QString::fromLatin1(QTest::currentDataTag());
        const Result<QuillProjectRecord> project = ProjectLibraryController::createProject(name, std::nullopt);
        const Result<QuillProjectRecord> other = ProjectLibraryController::createProject(name + QStringLiteral(" other"), std::nullopt);
        QVERIFY(project && other);
        const QString data = ProjectLibraryController::projectDataDirectoryURL(project->rootURL);
        const QString store = data + QStringLiteral("/Quillstead.store");
        FolderRecord folder;
        folder.id = QUuid::createUuid();
        folder.name = QStringLiteral("Chapters");
        folder.createdAt = QDateTime::currentDateTimeUtc();
        QList<NoteRecord> notes;
        for (int i = 0; i < 300; ++i) {
            NoteRecord note;
            note.id = QUuid::createUuid();
            note.folderID = folder.id;
            note.title = QStringLiteral("Note %1").arg(i);
            note.body = QStringLiteral("Body %1").arg(i);
            note.createdAt = note.updatedAt = folder.createdAt.addSecs(i);
            notes.append(note);
        }
        {
            PersistenceController writer(data);
            QVERIFY(writer.save({{folder}, notes, std::nullopt}));
        }
        // The id index's root page gets an invalid page type: only the check
        // reads it. A commit stays in the log, as after a crash.
        const qint64 indexPage = rootPage(store, "QuillNote_id");
        QVERIFY(indexPage > 1);
        {
            QFile file(store);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek((indexPage - 1) * 4096));
            QCOMPARE(file.write(QByteArray(1, '\x7f')), qint64(1));
        }
        QVERIFY(executeLeavingTheLog(store, "INSERT INTO QuillNotebookMeta (id) VALUES ('scratch')"));
        const QByteArray storeBytes = readFile(store);
        const QByteArray logBytes = readFile(store + QStringLiteral("-wal"));
        QVERIFY(!logBytes.isEmpty());

        const QStringList history = {JsonCodec::uuidString(other->id)};
        defaults.setStringList(QStringLiteral("session.openProjectHistoryIDs.v1"), history);
        defaults.setString(QStringLiteral("session.lastOpenedProjectID"), JsonCodec::uuidString(atLaunch ? project->id : other->id));
        defaults.setString(QStringLiteral("settings.general.launchDestination"),
                           atLaunch || anotherOpen ? QStringLiteral("lastProject") : QStringLiteral("projects"));
        const QMap<QString, QByteArray> projectFiles = filesUnder(project->rootURL);

        QuillsteadApp app;
        AppState *state = app.environment().appState;
        QPointer<SceneWindow> window = app.showInitialWindows();
        QVERIFY(window);
        auto *root = window->findChild<RootContentView *>();
        QVERIFY(root);
        if (anotherOpen) {
            QCOMPARE(state->currentProject()->id, other->id);
            state->presentProjectsBrowser();
        }
        if (!atLaunch) {
            QTRY_VERIFY(root->projectsBrowser());
            state->openProject(project->id, true);
        }
        // Shown while it is checked.
        QCOMPARE(state->currentProject()->id, project->id);
        QCOMPARE(state->notes().size(), notes.size());
        QTRY_VERIFY(root->workspace());
        // Kept in memory only: its save is kept for the verdict, then dropped.
        if (editsBeforeVerdict)
            QVERIFY(state->addTagToNote(notes.first().id, QStringLiteral("never-saved")));

        QTRY_VERIFY(!state->currentProject());
        QVERIFY(state->notes().isEmpty());
        QTRY_VERIFY(root->projectsBrowser());
        QCOMPARE(state->selectedProjectID(), std::optional<QUuid>(project->id));
        // The refusal's alert alone: the refused save's own is not shown.
        QTRY_COMPARE(interaction.alerts.size(), 1);
        QCOMPARE(interaction.alerts.first().title, QStringLiteral("Project Data Protected"));
        QVERIFY2(interaction.alerts.first().message.contains(QStringLiteral("were moved to")),
                 qPrintable(interaction.alerts.first().message));

        // Set aside as it was; beside it, only the recovery's own files.
        const QStringList recoveries = QDir(data).entryList({QStringLiteral("PersistentStoreRecovery-*")}, QDir::Dirs);
        QCOMPARE(recoveries.size(), 1);
        const QString recovery = data + QLatin1Char('/') + recoveries.first();
        QCOMPARE(readFile(recovery + QStringLiteral("/Quillstead.store")), storeBytes);
        QCOMPARE(readFile(recovery + QStringLiteral("/Quillstead.store-wal")), logBytes);
        QMap<QString, QByteArray> after = filesUnder(project->rootURL);
        for (auto it = after.begin(); it != after.end();) {
            const QString path = it.key();
            const bool recoveryFile = path.contains(QStringLiteral("PersistentStoreRecovery"))
                || path.contains(QStringLiteral("/Quillstead.store"));
            it = recoveryFile ? after.erase(it) : std::next(it);
        }
        QMap<QString, QByteArray> before = projectFiles;
        for (auto it = before.begin(); it != before.end();)
            it = it.key().contains(QStringLiteral("/Quillstead.store")) ? before.erase(it) : std::next(it);
        QCOMPARE(after.keys(), before.keys());
        QCOMPARE(after, before);
        QCOMPARE(defaults.stringListValue(QStringLiteral("session.openProjectHistoryIDs.v1")), std::optional<QStringList>(history));
        QCOMPARE(defaults.stringValue(QStringLiteral("session.lastOpenedProjectID")),
                 std::optional<QString>(JsonCodec::uuidString(atLaunch ? project->id : other->id)));

        for (QWidget *each : QApplication::topLevelWidgets())
            each->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QUILLSTEAD_TEST_MAIN(StoreCheckedWhileShownTest)
#include "tst_StoreCheckedWhileShown.moc"
