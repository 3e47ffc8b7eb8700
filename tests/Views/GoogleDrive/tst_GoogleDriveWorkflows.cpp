/*
 * Drives the Google Drive export and import commands from start to finish and checks the dialogs,
 * requests, saved settings and notes that come out. Before a test, init() builds a remembered
 * project with two notes and a set of fakes: a Google server for sign-in, a network transport for
 * Drive, a browser, a secret store and recorded dialogs. A test scripts replies and answers first,
 * then posts a command through the notification center and waits until no run is left. Scripted
 * replies for the same method and path are used up in the order they were added, so that order
 * must match the workflow's requests.
 */
#include "State/AppStateTestSupport.h"
#include "Integrations/GoogleDrive/GoogleDriveAPIClient.h"
#include "Integrations/GoogleDrive/GoogleDriveOAuthService.h"
#include "Platform/FileLocations.h"
#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Process/DetachedWork.h"
#include "Views/GoogleDrive/GoogleDriveCommands.h"
#include "Views/GoogleDrive/GoogleDriveProgressWindow.h"
#include "support/FakeBrowser.h"
#include "support/FakeGoogleServer.h"
#include "support/FakeNetworkTransport.h"
#include "support/InMemorySecretStore.h"
#include "support/PdfFixtures.h"
#include "support/RecordingUserInteraction.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

namespace {

using Answer = UserInteraction::Answer;

const QString clientID = QStringLiteral("42-test.apps.googleusercontent.com");
// Where the fake store keeps the token. storeToken() writes under this key, and the sign-in tests
// look here to see whether a session was kept or removed.
const QString itemKey = InMemorySecretStore::itemKey(QLatin1String(GoogleDriveOAuthService::keychainService),
                                                     QLatin1String(GoogleDriveOAuthService::keychainAccount));
// Used with no id for two different requests, the folder list and then the lookup of a file with
// the same name. With "/id" added it serves one file's metadata and content.
const QString drivePath = QStringLiteral("/drive/v3/files");
// New files are sent here with POST. Replacing a file sends PATCH to this path plus the file's id,
// as in "/upload/drive/v3/files/E1".
const QString uploadPath = QStringLiteral("/upload/drive/v3/files");
const QString fileScope = QStringLiteral("https://www.googleapis.com/auth/drive.file");
const QString emailKey = QLatin1String(GoogleDriveOAuthService::connectedAccountEmailKey);
const QString folderIDKey = QLatin1String(GoogleDriveOAuthService::lastUsedFolderIDKey);
const QString folderNameKey = QLatin1String(GoogleDriveOAuthService::lastUsedFolderNameKey);
const QString webURLKey = QLatin1String(GoogleDriveOAuthService::lastExportWebURLKey);
// Follows a blank line at the end of the result and failure alerts, so the tests compare whole
// messages by joining it on.
const QString accessSentence = QStringLiteral("Quillstead only accesses Google Drive when you explicitly import or export. It does "
                                      "not sync, scan, monitor, or automatically upload Drive files.");

// Builds a folder list reply from a flat list of id, name, id, name. {"F1", "Reports", "F2",
// "Travel"} gives two folder objects, and an id without a name at the end is dropped. The strings
// go in unescaped, so a quote or backslash in a name would break the JSON.
QByteArray folders(const QStringList &idsAndNames)
{
    QByteArray json = "{\"files\":[";
    for (qsizetype i = 0; i + 1 < idsAndNames.size(); i += 2) {
        // i moves in steps of two, so the comma goes before the pairs at 2, 4 and so on, and the
        // first pair gets none.
        if (i > 0)
            json += ',';
        json += "{\"id\":\"" + idsAndNames.at(i).toUtf8() + "\",\"name\":\"" + idsAndNames.at(i + 1).toUtf8()
            + "\",\"mimeType\":\"application/vnd.google-apps.folder\"}";
    }
    return json + "]}";
}

// The reply to a finished upload, with the id fixed at U1. Passing false for withLink leaves out
// webViewLink, which takes the open and copy buttons off the success alert.
QByteArray uploaded(const QString &name, bool withLink = true)
{
    QJsonObject object{{"id", "U1"}, {"name", name}, {"mimeType", "text/markdown"}};
    if (withLink)
        object.insert("webViewLink", "https://drive.google.com/file/d/U1/view");
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The status is 403 for a refused folder, a full quota and a missing scope alike. The quota and
// scope tests run the same steps up to the upload, so the message is what leads them to different
// outcomes.
QByteArray forbidden(const QString &message)
{
    return QJsonDocument(QJsonObject{{"error", QJsonObject{{"code", 403}, {"message", message}}}}).toJson();
}

// The "name" and "parents" of a multipart upload's metadata part.
QJsonObject uploadMetadata(const FakeNetworkTransport::Request &request)
{
    // The first blank line ends the headers of the first part, so the metadata must be the first
    // part of the body. The text runs from there to the next boundary, which starts with a line
    // break and two dashes. Text that does not parse gives an empty object, and the comparison in
    // the test then fails.
    const qsizetype start = request.body.indexOf("\r\n\r\n") + 4;
    const qsizetype end = request.body.indexOf("\r\n--", start);
    return QJsonDocument::fromJson(request.body.mid(start, end - start)).object();
}

// A Drive file's metadata reply.
QByteArray driveFile(const QString &id, const QString &name, const QString &mimeType)
{
    return QJsonDocument(QJsonObject{{"id", id}, {"name", name}, {"mimeType", mimeType}}).toJson(QJsonDocument::Compact);
}

// The folders downloads are written to that are still on disk.
QStringList importFolders()
{
    // The list is also empty when there is no private temporary directory.
    // cancellingADownloadKeepsEarlierNotes() expects exactly one folder in the middle of a
    // download, which shows that the name pattern does find them.
    const std::optional<QString> privateTemp = FileLocations::privateTemporaryDirectory();
    if (!privateTemp)
        return {};
    return QDir(*privateTemp).entryList({QStringLiteral("Quillstead-GoogleDrive-Import-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

// The services hold plain pointers to the fakes and to the state, while this class owns them all.
// Whatever replaces or destroys one of these objects must first drop the objects that point to it.
class tst_GoogleDriveWorkflows : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordingUserInteraction> m_ui;
    std::unique_ptr<FakeGoogleServer> m_server;
    std::unique_ptr<FakeBrowser> m_browser;
    std::unique_ptr<InMemorySecretStore> m_store;
    std::unique_ptr<FakeNetworkTransport> m_transport;
    std::unique_ptr<GoogleDriveOAuthService> m_oauth;
    std::unique_ptr<GoogleDriveAPIClient> m_client;
    std::unique_ptr<AppState> m_state;
    // Points to m_state, m_oauth and m_client, so it has to go before any of these is replaced.
    // makeServices(), cleanup() and the long note test all reset it first.
    std::unique_ptr<GoogleDriveCommands> m_commands;
    QuillProjectRecord m_project;
    // The note selected when a test begins. Exporting it asks for a format.
    NoteRecord m_textNote;
    // A note holding a two-page PDF. Its export skips the format prompt, so tests about later
    // steps select it to have one question less to answer.
    NoteRecord m_pdfNote;

    // Puts an encoded session straight into the fake store, without a sign-in. It expires 3600
    // seconds from now, so the access token is still valid during the test and requests can be
    // checked for "Bearer AT-stored". The scope is a parameter so that a test can leave out the
    // Drive permission.
    void storeToken(const QString &scope)
    {
        GoogleDriveOAuthToken token;
        token.accessToken = QStringLiteral("AT-stored");
        token.refreshToken = QStringLiteral("RT");
        token.tokenType = QStringLiteral("Bearer");
        token.scope = scope;
        token.expiresAt = QDateTime::currentDateTimeUtc().addSecs(3600);
        m_store->items.insert(itemKey, token.encoded());
    }

    // Writes the account email and the token before it builds the services, so the session is
    // there whenever they read it. It replaces m_oauth, m_client and m_commands, so call it before
    // posting a command and keep no pointers to the old ones.
    void connectDrive(const QString &scope = QStringLiteral("openid email https://www.googleapis.com/auth/drive.file"))
    {
        UserDefaults::standard().setString(emailKey, QStringLiteral("me@example.com"));
        storeToken(scope);
        makeServices();
    }

    void makeServices()
    {
        // The old commands object points to the OAuth service and the client that are replaced
        // further down, so it must be destroyed before them.
        m_commands.reset();
        GoogleDriveEndpoints endpoints;
        // The four sign-in addresses lead to m_server, while the two Drive bases below are
        // answered by m_transport. A test therefore scripts tokens and user info on one fake and
        // files on the other.
        endpoints.authorization = m_server->url(QStringLiteral("/o/oauth2/v2/auth"));
        endpoints.token = m_server->url(QStringLiteral("/token"));
        endpoints.revocation = m_server->url(QStringLiteral("/revoke"));
        endpoints.userInfo = m_server->url(QStringLiteral("/v1/userinfo"));
        // The path has to agree with drivePath: "/drive/v3" followed by "/files" is what the
        // scripted replies are matched on. The upload base below pairs with uploadPath in the same
        // way.
        endpoints.driveBase = QUrl(QStringLiteral("https://drive.test/drive/v3"));
        endpoints.uploadBase = QUrl(QStringLiteral("https://drive.test/upload/drive/v3"));
        GoogleDriveOAuthService::Dependencies oauth;
        oauth.endpoints = endpoints;
        oauth.secretStore = m_store.get();
        // Sends the sign-in page to the fake browser. m_browser is looked up at the time of the
        // call, so it must exist for as long as a run may open a page.
        oauth.openUrl = [this](const QUrl &url) { return m_browser->open(url); };
        m_oauth = std::make_unique<GoogleDriveOAuthService>(oauth);
        GoogleDriveAPIClient::Dependencies client;
        client.endpoints = endpoints;
        client.network = m_transport.get();
        m_client = std::make_unique<GoogleDriveAPIClient>(client);
        // Built last, because it takes the addresses of the state and of the two services made
        // above.
        m_commands = std::make_unique<GoogleDriveCommands>(GoogleDriveServices{m_state.get(), m_oauth.get(), m_client.get()});
    }

    // Returns without waiting for the run. Tests that have to act while a run is under way use
    // this, and the others use runCommand().
    void post(const QString &command) { NotificationCenter::defaultCenter().post(command); }

    // Waits until every run has ended.
    bool settled()
    {
        // An object passed to deleteLater() stays a child until its deletion event is delivered,
        // so a finished run could still be counted. Delivering those events here lets the check
        // below see only live runs. It looks once, and the waiting comes from the QTRY macro
        // around the call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_commands->findChildren<GoogleDriveRun *>().isEmpty();
    }

    // Script the replies and the answers before calling this, because the dialogs are answered
    // while it waits. If the ten seconds run out, the macro marks the test as failed but returns
    // only from this helper, so the test's later checks still run.
    void runCommand(const QString &command = AppCommandEvents::googleDriveExportCurrentNote)
    {
        post(command);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    }

    // Finds the first question with this title, so a later one with the same title has to be
    // reached through m_ui->questions. Use the reference before another command adds questions. A
    // title that was not asked stops the whole test program through qFatal(), which is why nothing
    // is returned after it.
    const UserInteraction::Question &question(const QString &title) const
    {
        for (const UserInteraction::Question &asked : m_ui->questions) {
            if (asked.title == title)
                return asked;
        }
        qFatal("not asked: %s", qPrintable(title));
    }

    // The picker puts My Drive ahead of these two, so row 0 is My Drive, row 1 is Reports (F1) and
    // row 2 is Travel (F2). The row numbers in the scripted answers depend on this order.
    void scriptFolders() { m_transport->script("GET", drivePath, 200, folders({"F1", "Reports", "F2", "Travel"})); }

    // Connected; the picker returns these ids (comma-separated) with the token "AT-pick".
    void pickInBrowser(const QByteArray &ids)
    {
        connectDrive();
        m_browser->pickedFileIDs = ids;
        // This token differs from the stored "AT-stored", so an import test can tell that the
        // Drive requests carry the one that came with the pick.
        m_server->script(QStringLiteral("/token"), 200, "{\"access_token\":\"AT-pick\",\"token_type\":\"Bearer\"}");
    }

    // The metadata reply, then the content, both on the file's own path.
    void scriptDriveFile(const QString &id, const QString &name, const QString &mimeType, const QByteArray &content)
    {
        // Both requests use the same method and path and differ only in the query alt=media, which
        // script() is not given. The metadata must therefore be scripted before the content.
        m_transport->script("GET", drivePath + '/' + id, 200, driveFile(id, name, mimeType));
        m_transport->script("GET", drivePath + '/' + id, 200, content);
    }

    // The ids whose content was asked for, in order.
    QStringList downloadedIDs() const
    {
        QStringList ids;
        for (const FakeNetworkTransport::Request &request : m_transport->requests) {
            // Only a content request has alt=media. The id is the last part of the path, so
            // "/drive/v3/files/P1" gives "P1".
            if (request.query(QStringLiteral("alt")) == QLatin1String("media"))
                ids.append(request.path().section('/', -1));
        }
        return ids;
    }

    // Gives the first note with this exact title, or null when there is none, so tests check the
    // pointer before reading from it. It points into the list from notes(), so use it before the
    // notes change.
    const NoteRecord *noteTitled(const QString &title) const
    {
        for (const NoteRecord &note : m_state->notes()) {
            if (note.title == title)
                return &note;
        }
        return nullptr;
    }

private slots:
    // Runs once, ahead of the first init(), so the client id is in the environment before any
    // OAuth service is built.
    void initTestCase() { qputenv("GOOGLE_DRIVE_OAUTH_CLIENT_ID", clientID.toUtf8()); }

    void init()
    {
        AppStateTest::resetWorkspace();
        const FolderRecord folder = AppStateTest::folder(QStringLiteral("Drafts"));
        m_textNote = AppStateTest::note(QStringLiteral("Minutes"), folder.id);
        // The upload tests search the request body for this exact text, so a change here must be
        // made there too.
        m_textNote.body = QStringLiteral("# Minutes\nAgreed.");
        m_pdfNote = AppStateTest::note(QStringLiteral("Paper"), folder.id);
        m_pdfNote.embeddedFileType = QString::fromLatin1(NoteRecord::pdfFileType);
        m_pdfNote.embeddedFilePayload = PdfFixtures::makePdf(2);
        NotebookSnapshot notebook;
        notebook.folders = {folder};
        notebook.notes = {m_textNote, m_pdfNote};
        m_project = AppStateTest::makeProject(QStringLiteral("Drive"), notebook);
        // The project has to be remembered before the AppState is created, since the state opens
        // it while starting up. The check on currentProject() below confirms that this worked.
        AppStateTest::rememberProject(m_project);
        m_state = std::make_unique<AppState>();
        QVERIFY(m_state->currentProject());
        m_state->selectNote(m_textNote.id);

        m_ui = std::make_unique<RecordingUserInteraction>();
        m_server = std::make_unique<FakeGoogleServer>();
        m_browser = std::make_unique<FakeBrowser>();
        m_store = std::make_unique<InMemorySecretStore>();
        m_transport = std::make_unique<FakeNetworkTransport>();
        // Comes last because it passes on pointers to the state and the fakes made above.
        makeServices();
    }

    // Destroys users before what they use: the commands first, then the client ahead of its
    // transport, and the OAuth service ahead of the secret store and the browser. The state goes
    // last, long after the commands that point to it.
    void cleanup()
    {
        m_commands.reset();
        m_client.reset();
        m_oauth.reset();
        m_transport.reset();
        m_store.reset();
        m_browser.reset();
        m_server.reset();
        m_ui.reset();
        m_state.reset();
    }

    void signInAndDisconnectCommands()
    {
        m_server->script(QStringLiteral("/token"), 200, "{\"access_token\":\"AT\",\"token_type\":\"Bearer\",\"refresh_token\":\"RT\"}");
        // The reply has no email, so the alert below names the account "Google Account" instead.
        m_server->script(QStringLiteral("/v1/userinfo"), 200, "{}");
        runCommand(AppCommandEvents::googleDriveSignIn);
        QCOMPARE(m_ui->questionTitles(), QStringList{"Google Drive Connected"});
        QCOMPARE(m_ui->questions[0].message, "Connected as Google Account. Quillstead will only access Google Drive when you "
                                             "explicitly import or export.\n\n" + accessSentence);
        QCOMPARE(m_ui->questions[0].buttons, QStringList{"OK"});

        // The browser now refuses the sign-in, and the error code access_denied becomes the text
        // of the alert.
        m_browser->scenario = FakeBrowser::Scenario::Deny;
        runCommand(AppCommandEvents::googleDriveSignIn);
        QCOMPARE(m_ui->questions.last().title, QStringLiteral("Unable to Connect Google Drive"));
        QCOMPARE(m_ui->questions.last().message, "access_denied\n\n" + accessSentence);

        // Stored by hand because nothing has been exported yet. The check after disconnecting then
        // shows that the remembered folder is cleared along with the token.
        UserDefaults::standard().setString(folderNameKey, QStringLiteral("Reports"));
        runCommand(AppCommandEvents::googleDriveDisconnect);
        QCOMPARE(m_ui->questions.last().title, QStringLiteral("Google Drive Disconnected"));
        // Only the first sign-in was given a token, so this one revocation shows that its session
        // outlived the refused second attempt.
        QCOMPARE(m_server->requestsTo(QStringLiteral("/revoke")).size(), 1);
        QVERIFY(!m_store->items.contains(itemKey));
        QVERIFY(!UserDefaults::standard().contains(folderNameKey));
        QVERIFY(!m_oauth->isConnected());
    }

    // Only the https link may open. The other rows, an empty setting among them, must give one
    // beep and open nothing.
    void openLastExportOpensOnlyHttpsLinks_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://drive.google.com/file/d/U1/view" << true;
        QTest::newRow("http") << "http://drive.google.com/file/d/U1/view" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("none") << "" << false;
    }

    void openLastExportOpensOnlyHttpsLinks()
    {
        QFETCH(QString, stored);
        QFETCH(bool, opens);
        // The empty row leaves the setting out altogether, which is the state before any export
        // has been made.
        if (!stored.isEmpty())
            UserDefaults::standard().setString(webURLKey, stored);
        // The results are compared right after posting, with no event loop in between, so this
        // command has to do its work before post() returns.
        post(AppCommandEvents::googleDriveOpenLastExport);
        QCOMPARE(m_ui->openedUrls.size(), opens ? 1 : 0);
        QCOMPARE(m_ui->beeps, opens ? 0 : 1);
    }

    // No answers are scripted, so each question gets its first button and the chooser keeps its
    // preselected row. That takes the export to the last used folder and finally opens the link.
    void pdfNoteExportsWithoutTheFormatPrompt()
    {
        connectDrive();
        m_state->selectNote(m_pdfNote.id);
        UserDefaults::standard().setString(folderIDKey, QStringLiteral("F2"));
        scriptFolders();
        // An empty result means that no file has this name yet, so the upload starts without a
        // "File Already Exists" question.
        m_transport->script("GET", drivePath, 200, "{\"files\":[]}");
        m_transport->script("POST", uploadPath, 200, uploaded(QStringLiteral("Paper.pdf")));
        runCommand();
        QCOMPARE(m_ui->questionTitles(), (QStringList{"Choose Google Drive Destination", "Export to Google Drive",
                                                      "Exported to Google Drive"}));
        const UserInteraction::Question &destination = question(QStringLiteral("Choose Google Drive Destination"));
        QCOMPARE(destination.chooser->items, (QStringList{"My Drive", "Reports", "Travel"}));
        // Row 2 is Travel, because My Drive takes row 0 and the stored folder id F2 is the second
        // one in the list.
        QCOMPARE(destination.chooser->selected, 2);
        QVERIFY(destination.message.startsWith(QLatin1String("Choose where to upload \"Paper.pdf\".\n\nQuillstead lists")));
        QCOMPARE(question(QStringLiteral("Export to Google Drive")).message,
                 QStringLiteral("Quillstead will upload \"Paper.pdf\" to Travel. No other Drive files are scanned or synced."));
        const UserInteraction::Question &success = question(QStringLiteral("Exported to Google Drive"));
        QCOMPARE(success.buttons, (QStringList{"Open in Google Drive", "Copy Drive Link", "Done"}));
        QCOMPARE(success.message, "\"Paper.pdf\" was uploaded to Travel.\n\n" + accessSentence);
        // Every request carries the stored token.
        for (const auto &request : m_transport->requests)
            QCOMPARE(request.headers.value("Authorization"), QByteArray("Bearer AT-stored"));
        // The first GET on this path was the folder list, so the last one is the name lookup. It
        // is limited to the chosen folder and leaves out files in the trash.
        const FakeNetworkTransport::Request lookup = m_transport->requestsTo("GET", drivePath).last();
        QCOMPARE(lookup.query(QStringLiteral("q")), QStringLiteral("'F2' in parents and name = 'Paper.pdf' and trashed = false"));
        const FakeNetworkTransport::Request upload = m_transport->requestsTo("POST", uploadPath).first();
        QCOMPARE(uploadMetadata(upload).value("parents").toArray().first().toString(), QStringLiteral("F2"));
        // "%PDF" comes straight after the blank line, so the file is sent as raw bytes rather than
        // in an encoded form.
        QVERIFY(upload.body.contains("Content-Type: application/pdf\r\n\r\n%PDF"));
        // The destination and the link are saved once the upload has succeeded. The quota and
        // cancel tests check that they stay untouched otherwise.
        QCOMPARE(UserDefaults::standard().stringValue(folderNameKey), std::optional<QString>(QStringLiteral("Travel")));
        QCOMPARE(UserDefaults::standard().stringValue(webURLKey),
                 std::optional<QString>(QStringLiteral("https://drive.google.com/file/d/U1/view")));
        QCOMPARE(m_ui->openedUrls.size(), 1); // the first button, as scripted by default
    }

    void sameNameAsksToReplaceOrCopy_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        // choice is the index of a button in "File Already Exists". Replacing sends PATCH to the
        // existing file E1 and keeps the name, while a copy is a new POST under a changed name.
        QTest::newRow("replace") << 0 << QByteArray("PATCH") << uploadPath + "/E1" << "Minutes.md";
        QTest::newRow("save as copy") << 1 << QByteArray("POST") << uploadPath << "Minutes Copy.md";
    }

    // An Answer holds a button index and then a chooser row, with -1 where nothing is chosen from
    // a list. Here Answer{0, 2} takes Markdown from the format list, Answer{0, 1} takes Reports,
    // and choice picks the button that decides between replacing and copying.
    void sameNameAsksToReplaceOrCopy()
    {
        QFETCH(int, choice);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, name);
        connectDrive();
        scriptFolders();
        // A file with the same name in the chosen folder is what brings up the "File Already
        // Exists" question.
        m_transport->script("GET", drivePath, 200, "{\"files\":[{\"id\":\"E1\",\"name\":\"Minutes.md\",\"mimeType\":\"text/markdown\"}]}");
        m_transport->script(method, path, 200, uploaded(name));
        // Markdown in Reports, Export, then the overwrite choice; the success alert's "Done".
        m_ui->answers = {Answer{0, 2}, Answer{0, 1}, Answer{0, -1}, Answer{choice, -1}, Answer{2, -1}};
        runCommand();
        QCOMPARE(m_ui->questionTitles(), (QStringList{"Export Current Note to Google Drive", "Choose Google Drive Destination",
                                                      "Export to Google Drive", "File Already Exists", "Exported to Google Drive"}));
        const UserInteraction::Question &format = question(QStringLiteral("Export Current Note to Google Drive"));
        QCOMPARE(format.chooser->items, (QStringList{"PDF", "Rich Text (.rtf)", "Markdown (.md)", "Plain Text (.txt)"}));
        // PDF is preselected even for a text note. The test gets Markdown only because its answer
        // names row 2.
        QCOMPARE(format.chooser->selected, 0);
        const UserInteraction::Question &exists = question(QStringLiteral("File Already Exists"));
        QCOMPARE(exists.message, QStringLiteral("\"Minutes.md\" already exists in Reports."));
        QCOMPARE(exists.style, UserInteraction::AlertStyle::Warning);
        QCOMPARE(exists.buttons, (QStringList{"Replace Existing File", "Save as Copy", "Cancel"}));
        const QList<FakeNetworkTransport::Request> sent = m_transport->requestsTo(method, path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(uploadMetadata(sent.first()).value("name").toString(), name);
        // The match runs from the part's headers to the next boundary, which proves that the
        // note's text is sent unchanged and with nothing added after it.
        QVERIFY(sent.first().body.contains("Content-Type: text/markdown\r\n\r\n# Minutes\nAgreed.\r\n--"));
        QCOMPARE(UserDefaults::standard().stringValue(folderIDKey), std::optional<QString>(QStringLiteral("F1")));
        // The last answer pressed button 2, "Done", so the link is saved but not opened.
        QVERIFY(m_ui->openedUrls.isEmpty());
    }

    void aRefusedFolderFallsBackToMyDrive()
    {
        connectDrive();
        m_state->selectNote(m_pdfNote.id);
        scriptFolders();
        // A refused name lookup does not stop the export. The run goes on to the upload, and only
        // a refusal there leads to a question.
        m_transport->script("GET", drivePath, 403, forbidden(QStringLiteral("The caller may not list this folder")));
        // The first upload, to Reports, gets this refusal, and the second one, to My Drive, gets
        // the success scripted below it.
        m_transport->script("POST", uploadPath, 403, forbidden(QStringLiteral("Insufficient permissions for this file")));
        m_transport->script("POST", uploadPath, 200, uploaded(QStringLiteral("Paper.pdf")));
        // In order: Reports in row 1, Export, the first button to accept My Drive instead, and
        // "Done" as button 2.
        m_ui->answers = {Answer{0, 1}, Answer{0, -1}, Answer{0, -1}, Answer{2, -1}};
        runCommand();
        QCOMPARE(m_ui->questionTitles(), (QStringList{"Choose Google Drive Destination", "Export to Google Drive",
                                                      "Folder Access Denied", "Exported to Google Drive"}));
        QCOMPARE(question(QStringLiteral("Folder Access Denied")).message,
                 QStringLiteral("Google Drive would not let Quillstead upload \"Paper.pdf\" to Reports. Upload it to My Drive instead?"));
        const QList<FakeNetworkTransport::Request> uploads = m_transport->requestsTo("POST", uploadPath);
        QCOMPARE(uploads.size(), 2);
        QVERIFY(uploadMetadata(uploads.at(0)).contains("parents"));
        // The second attempt sends the name and no parents, and Drive puts such a file in the top
        // folder of My Drive.
        QCOMPARE(uploadMetadata(uploads.at(1)), QJsonObject({{"name", "Paper.pdf"}}));
        QVERIFY(question(QStringLiteral("Exported to Google Drive")).message.startsWith(QLatin1String("\"Paper.pdf\" was uploaded to My Drive.")));
        // My Drive is remembered under the id "root". What gets saved is the folder that took the
        // file, not the one chosen first.
        QCOMPARE(UserDefaults::standard().stringValue(folderIDKey), std::optional<QString>(QStringLiteral("root")));
        QCOMPARE(UserDefaults::standard().stringValue(folderNameKey), std::optional<QString>(QStringLiteral("My Drive")));
    }

    void aQuotaRefusalFailsWithoutReconnect()
    {
        connectDrive();
        m_state->selectNote(m_pdfNote.id);
        scriptFolders();
        m_transport->script("GET", drivePath, 200, "{\"files\":[]}");
        // A full quota also arrives as 403, but signing in again would not help, so the run must
        // end with "Export Failed" and no permission question.
        m_transport->script("POST", uploadPath, 403, forbidden(QStringLiteral("The user has exceeded their Drive storage quota")));
        // An earlier link and no earlier folder, so that the checks at the end show a failed
        // export changes neither setting.
        UserDefaults::standard().setString(webURLKey, QStringLiteral("https://drive.google.com/old"));
        runCommand();
        QCOMPARE(m_ui->questionTitles(), (QStringList{"Choose Google Drive Destination", "Export to Google Drive", "Export Failed"}));
        QCOMPARE(m_ui->questions.last().message,
                 "Google Drive is temporarily quota-limited. Try again later.\n\n" + accessSentence);
        QCOMPARE(UserDefaults::standard().stringValue(webURLKey), std::optional<QString>(QStringLiteral("https://drive.google.com/old")));
        QVERIFY(!UserDefaults::standard().contains(folderIDKey));
    }

    void aPermissionRefusalReconnectsOnce()
    {
        connectDrive();
        m_state->selectNote(m_pdfNote.id);
        const QByteArray denied = forbidden(QStringLiteral("Insufficient Permission: Request had insufficient authentication scopes."));
        // After the new sign-in the export starts over, with the folder list, the name lookup and
        // the upload once more. Both rounds are scripted with the same refusal, and the second
        // must end in a failure alert instead of another request to reconnect.
        for (int round = 0; round < 2; ++round) {
            scriptFolders();
            m_transport->script("GET", drivePath, 200, "{\"files\":[]}");
            m_transport->script("POST", uploadPath, 403, denied);
        }
        // The reply names the Drive scope, so the new session passes the scope check and the
        // second round gets as far as its upload.
        m_server->script(QStringLiteral("/token"), 200,
                         "{\"access_token\":\"AT-new\",\"token_type\":\"Bearer\",\"scope\":\"openid email https://www.googleapis.com/auth/drive.file\"}");
        m_server->script(QStringLiteral("/v1/userinfo"), 200, "{\"email\":\"me@example.com\"}");
        runCommand();
        QCOMPARE(m_ui->questionTitles(), (QStringList{"Choose Google Drive Destination", "Export to Google Drive",
                                                      "Refresh Google Drive Permission", "Choose Google Drive Destination",
                                                      "Export to Google Drive", "Export Failed"}));
        QVERIFY(question(QStringLiteral("Refresh Google Drive Permission")).message.startsWith(QLatin1String("Google Drive denied the export.")));
        QCOMPARE(m_browser->opened.size(), 1);
        // Reconnecting replaces the session without disconnecting first, so no revocation is sent.
        QVERIFY(m_server->requestsTo(QStringLiteral("/revoke")).isEmpty());
        // The second round runs on the new session.
        QCOMPARE(m_transport->requestsTo("POST", uploadPath).last().headers.value("Authorization"), QByteArray("Bearer AT-new"));
        QCOMPARE(m_ui->questions.last().message,
                 "Quillstead does not have permission to access that Drive item.\n\n" + accessSentence);
    }

    void aSessionWithoutTheScopeAsksToSignInAgain()
    {
        // The stored token is still valid in time but lacks the Drive scope. This is found before
        // any Drive request is made.
        connectDrive(QStringLiteral("openid email"));
        // Button 1 turns down the new sign-in. The run ends there, and the stored session stays as
        // it was.
        m_ui->answers = {Answer{1, -1}};
        runCommand();
        QCOMPARE(m_ui->questionTitles(), QStringList{"Refresh Google Drive Permission"});
        QVERIFY(m_transport->requests.isEmpty());
        QVERIFY(m_store->items.contains(itemKey));
    }

    void noLinkKeepsTheEarlierOne()
    {
        connectDrive();
        m_state->selectNote(m_pdfNote.id);
        scriptFolders();
        m_transport->script("GET", drivePath, 200, "{\"files\":[]}");
        // The upload succeeds, but the reply has no link. The alert then offers only "Done" and
        // the earlier link stays, while the destination is still saved as "root".
        m_transport->script("POST", uploadPath, 200, uploaded(QStringLiteral("Paper.pdf"), false));
        UserDefaults::standard().setString(webURLKey, QStringLiteral("https://drive.google.com/old"));
        runCommand();
        QCOMPARE(m_ui->questions.last().buttons, QStringList{"Done"});
        QCOMPARE(UserDefaults::standard().stringValue(webURLKey), std::optional<QString>(QStringLiteral("https://drive.google.com/old")));
        QCOMPARE(UserDefaults::standard().stringValue(folderIDKey), std::optional<QString>(QStringLiteral("root")));
    }

    void aFolderListTimeoutOffersOnlyMyDrive()
    {
        connectDrive();
        m_state->selectNote(m_pdfNote.id);
        FakeNetworkTransport::Reply timeout;
        // Status 0 together with a network error stands for a request that got no HTTP reply at
        // all.
        timeout.status = 0;
        timeout.error = QNetworkReply::TimeoutError;
        m_transport->script("GET", drivePath, timeout);
        // Button 1 leaves the picker and ends the run, so the destination is the only question
        // recorded. A failed folder list does not end the export by itself: the picker still
        // opens, with My Drive as its one row and the reason in its message.
        m_ui->answers = {Answer{1, 0}};
        runCommand();
        const UserInteraction::Question &destination = question(QStringLiteral("Choose Google Drive Destination"));
        QVERIFY(destination.message.endsWith(QLatin1String("Quillstead could not load Drive folders, so My Drive is available. "
                                                            "Google Drive took too long to respond. Try again.")));
        QCOMPARE(destination.chooser->items, QStringList{"My Drive"});
        QCOMPARE(m_ui->questions.size(), 1);
    }

    void aCancelledUploadChangesNothing()
    {
        connectDrive();
        // A copy, not a reference, so it keeps the values from before the export for the
        // comparison at the end.
        const NoteRecord before = *m_state->selectedNote();
        scriptFolders();
        m_transport->script("GET", drivePath, 200, "{\"files\":[]}");
        FakeNetworkTransport::Reply held;
        held.body = uploaded(QStringLiteral("Minutes.md"));
        held.chunks = 2;
        // The reply is held back, which keeps the upload in progress until the test has looked at
        // the window and pressed Cancel.
        held.hold = true;
        m_transport->script("POST", uploadPath, held);
        // Plain text is row 3 of the formats, which is why the window shows "Minutes.txt". Then
        // come My Drive in row 0 and Export.
        m_ui->answers = {Answer{0, 3}, Answer{0, 0}, Answer{0, -1}};
        // runCommand() would wait for the run to end, and this one cannot end while its reply is
        // held.
        post(AppCommandEvents::googleDriveExportCurrentNote);
        QTRY_VERIFY(m_transport->hasHeldReply());
        GoogleDriveProgressWindow *progress = m_commands->latestProgressWindow();
        QVERIFY(progress && progress->isVisible());
        QCOMPARE(progress->stepText(), QStringLiteral("Uploading to Google Drive…"));
        QCOMPARE(progress->fileText(), QStringLiteral("Minutes.txt"));
        QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(settled());
        // These are the format, the destination and the confirmation. A fourth would mean that
        // cancelling brought up a success or failure alert.
        QCOMPARE(m_ui->questions.size(), 3);
        QVERIFY(!UserDefaults::standard().contains(folderIDKey));
        QVERIFY(!UserDefaults::standard().contains(webURLKey));
        const NoteRecord after = *m_state->selectedNote();
        QCOMPARE(after.body, before.body);
        QCOMPARE(after.updatedAt, before.updatedAt);
    }

    // The upload holds what the editor shows, typed since its last autosave too.
    void uploadHoldsTheEditorsDraft()
    {
        connectDrive();
        scriptFolders();
        m_transport->script("GET", drivePath, 200, "{\"files\":[]}");
        m_transport->script("POST", uploadPath, 200, uploaded(QStringLiteral("Minutes.md")));
        // Plays the part of an open editor: when drafts are to be flushed, it writes the newly
        // typed text into the note. The export must ask for this before it reads the note, or the
        // upload would hold the older text. The connection ends when cleanup() destroys the state.
        connect(m_state.get(), &AppState::noteDraftsFlushRequested, this, [this](const QUuid &id) {
            m_state->updateNote(id, QStringLiteral("Minutes"), QStringLiteral("# Minutes\nAgreed, and typed since."), {}, {}, {}, {});
        });
        // Markdown in Reports, Export; the success alert's "Done".
        m_ui->answers = {Answer{0, 2}, Answer{0, 1}, Answer{0, -1}, Answer{2, -1}};
        runCommand();
        const QList<FakeNetworkTransport::Request> sent = m_transport->requestsTo("POST", uploadPath);
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().body.contains("# Minutes\nAgreed, and typed since.\r\n--"));
    }

    // A long note's PDF is made beside the main thread while the progress
    // window says so; its Cancel ends the run there, nothing more asked or sent.
    void longNotePDFIsPreparedBesideTheWindow()
    {
        const FolderRecord folder = AppStateTest::folder(QStringLiteral("Book"));
        NoteRecord book = AppStateTest::note(QStringLiteral("Manuscript"), folder.id);
        // The phrase has 66 characters, so a line of twelve plus its line break has 793. A body
        // that starts empty passes one million after 1,262 lines, which keeps the PDF in the
        // making long enough for the window to appear.
        const QString line = QStringLiteral("the draft chapter river lantern quiet harbour notes outline scene ").repeated(12);
        for (int i = 0; book.body.size() < 1'000'000; ++i)
            book.body += line + QLatin1Char('\n');
        NotebookSnapshot notebook;
        notebook.folders = {folder};
        notebook.notes = {book};
        m_project = AppStateTest::makeProject(QStringLiteral("Book"), notebook);
        AppStateTest::rememberProject(m_project);
        // The commands point to the state that the next line replaces, so they go first.
        // connectDrive() below builds new ones on the new state and therefore has to come after
        // it.
        m_commands.reset();
        m_state = std::make_unique<AppState>();
        m_state->selectNote(book.id);
        QCOMPARE(m_state->selectedNoteID(), std::optional<QUuid>(book.id));
        connectDrive();
        // Row 0 is PDF. No further answers are needed, as the run is cancelled before it asks for
        // a destination.
        m_ui->answers = {Answer{0, 0}};
        post(AppCommandEvents::googleDriveExportCurrentNote);
        GoogleDriveProgressWindow *progress = nullptr;
        // The window exists only once the format has been answered, so the pointer is fetched
        // again on each try.
        QTRY_VERIFY((progress = m_commands->latestProgressWindow()) && progress->isVisible());
        QCOMPARE(progress->stepText(), QStringLiteral("Preparing the export…"));
        QCOMPARE(progress->fileText(), QStringLiteral("Manuscript"));
        QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(settled());
        QCOMPARE(m_ui->questionTitles(), QStringList{"Export Current Note to Google Drive"});
        QVERIFY(m_transport->requests.isEmpty());
        // settled() looks only at the runs, and the background work can go on after its run has
        // ended. Waiting here keeps it from reaching into the next test.
        QTRY_COMPARE(DetachedWork::running(), 0);
    }

    // Asks for a PDF export with a text note selected and then with no note selected. The two
    // cases have their own messages, and both fail before anything is sent to Drive.
    void selectionChecks()
    {
        connectDrive();
        runCommand(AppCommandEvents::googleDriveExportCurrentPDF);
        QCOMPARE(m_ui->questions.last().message, "Select a PDF before exporting a PDF to Google Drive.\n\n" + accessSentence);
        m_state->selectNote(std::nullopt);
        runCommand(AppCommandEvents::googleDriveExportCurrentPDF);
        QCOMPARE(m_ui->questions.last().title, QStringLiteral("Export Failed"));
        QCOMPARE(m_ui->questions.last().message, "Select a note before exporting to Google Drive.\n\n" + accessSentence);
        QVERIFY(m_transport->requests.isEmpty());
    }

    void noStoredSessionFailsAsExpired()
    {
        // An account email without a token, as if the session had been lost. The export reports it
        // as expired and asks nothing first.
        UserDefaults::standard().setString(emailKey, QStringLiteral("me@example.com"));
        makeServices();
        runCommand();
        QCOMPARE(m_ui->questionTitles(), QStringList{"Export Failed"});
        QCOMPARE(m_ui->questions.last().message, "Google Drive session expired. Please sign in again.\n\n" + accessSentence);
    }

    void importsFilesAndSkipsGoogleDocs()
    {
        // "%2C" is an encoded comma, so the browser returns the three ids P1, D1 and T1, and they
        // are imported in that order.
        pickInBrowser("P1%2CD1%2CT1");
        scriptDriveFile(QStringLiteral("P1"), QStringLiteral("Quarterly Report"), QStringLiteral("application/pdf"),
                        PdfFixtures::makePdf(1));
        // Only the metadata is scripted, because the type alone is enough to skip a Google Doc. It
        // is then listed by name in the closing message.
        m_transport->script("GET", drivePath + "/D1", 200, driveFile("D1", "Plan", "application/vnd.google-apps.document"));
        scriptDriveFile(QStringLiteral("T1"), QStringLiteral("notes.txt"), QStringLiteral("text/plain"), "Hello from Drive");
        const qsizetype notesBefore = m_state->notes().size();
        runCommand(AppCommandEvents::googleDriveImport);

        QCOMPARE(m_ui->questionTitles(), (QStringList{"Import from Google Drive", "Google Drive Import Complete"}));
        QCOMPARE(m_ui->questions[0].buttons, (QStringList{"Open in Main Editor", "Add to Binder Only", "Cancel"}));
        QCOMPARE(m_ui->questions[1].message, "2 files copied into the current Quillstead project.\n\nSkipped unsupported files: Plan\n\n"
                     + accessSentence);
        // The Google Doc's content is never asked for, nor exported.
        QCOMPARE(downloadedIDs(), (QStringList{"P1", "T1"}));
        for (const FakeNetworkTransport::Request &request : m_transport->requests) {
            QVERIFY(!request.path().endsWith(QLatin1String("/export")));
            QCOMPARE(request.headers.value("Authorization"), QByteArray("Bearer AT-pick"));
        }
        QCOMPARE(m_state->notes().size(), notesBefore + 2);
        const NoteRecord *pdf = noteTitled(QStringLiteral("Quarterly Report"));
        QVERIFY(pdf && pdf->isEmbeddedPDF());
        const NoteRecord *text = noteTitled(QStringLiteral("notes"));
        QVERIFY(text);
        QCOMPARE(text->body, QStringLiteral("Hello from Drive"));
        // The first button, "Open in Main Editor", is the default answer. The note left selected
        // is the last one imported.
        QCOMPARE(m_state->selectedNoteID(), std::optional<QUuid>(text->id));
        // The files were downloaded to a temporary folder, which must be gone once the notes are
        // made.
        QVERIFY(importFolders().isEmpty());
    }

    // Drive may not know a PDF's type; its extension, in any case, still makes it one.
    void aPdfUntypedByDriveGoesToThePdfImport()
    {
        pickInBrowser("P1");
        scriptDriveFile(QStringLiteral("P1"), QStringLiteral("Scan.PDF"), QStringLiteral("application/octet-stream"),
                        PdfFixtures::makePdf(1));
        // Button 1 is "Add to Binder Only".
        m_ui->answers = {Answer{1, -1}};
        runCommand(AppCommandEvents::googleDriveImport);
        QCOMPARE(m_ui->questions.last().title, QStringLiteral("Google Drive Import Complete"));
        // The title keeps its extension here, while "notes.txt" and "first.md" in the other tests
        // lose theirs.
        const NoteRecord *pdf = noteTitled(QStringLiteral("Scan.PDF"));
        QVERIFY(pdf && pdf->isEmbeddedPDF());
    }

    // A picked folder counts as an unsupported file. Its metadata is the single request made, so
    // the files inside are not listed, and a count of 0 gives the alert a different title.
    void aFolderAloneImportsNothing()
    {
        pickInBrowser("F1");
        m_transport->script("GET", drivePath + "/F1", 200, driveFile("F1", "Reports", "application/vnd.google-apps.folder"));
        const qsizetype notesBefore = m_state->notes().size();
        runCommand(AppCommandEvents::googleDriveImport);
        QCOMPARE(m_ui->questions.last().title, QStringLiteral("No Drive Files Imported"));
        QCOMPARE(m_ui->questions.last().message,
                 "0 files copied into the current Quillstead project.\n\nSkipped unsupported files: Reports\n\n" + accessSentence);
        QCOMPARE(m_transport->requests.size(), 1);
        QCOMPARE(m_state->notes().size(), notesBefore);
    }

    void cancelInTheOpenChoiceReadsNothing()
    {
        pickInBrowser("T1");
        // Button 2 is "Cancel". The question comes before any metadata is read, so no Drive
        // request has been made.
        m_ui->answers = {Answer{2, -1}};
        runCommand(AppCommandEvents::googleDriveImport);
        QCOMPARE(m_ui->questionTitles(), QStringList{"Import from Google Drive"});
        QVERIFY(m_transport->requests.isEmpty());
    }

    // Notes made before a failure stay, and the message says so instead of
    // claiming nothing was created.
    void aFailedSecondDownloadKeepsTheFirstNote_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        // A 500 has a message of its own, while a 400 falls back to the general one. The server's
        // own text, "Backend Error", is shown in neither case.
        QTest::newRow("server error") << 500 << "Google Drive is temporarily unavailable. Try again later.";
        QTest::newRow("other status") << 400 << "Import failed.";
    }

    void aFailedSecondDownloadKeepsTheFirstNote()
    {
        QFETCH(int, status);
        QFETCH(QString, reason);
        pickInBrowser("T1%2CT2%2CT3");
        scriptDriveFile(QStringLiteral("T1"), QStringLiteral("first.md"), QStringLiteral("text/markdown"), "# First");
        m_transport->script("GET", drivePath + "/T2", 200, driveFile("T2", "second.txt", "text/plain"));
        // The second reply on this path answers the content request. T2 is therefore known by
        // name, and only its download fails.
        m_transport->script("GET", drivePath + "/T2", status, "{\"error\":{\"message\":\"Backend Error\"}}");
        runCommand(AppCommandEvents::googleDriveImport);
        QCOMPARE(m_ui->questions.last().title, QStringLiteral("Import Failed"));
        QCOMPARE(m_ui->questions.last().message, "1 file copied into the current Quillstead project before the import stopped.\n\n"
                     + reason + "\n\n" + accessSentence);
        QVERIFY(noteTitled(QStringLiteral("first")));
        QVERIFY(!noteTitled(QStringLiteral("second")));
        // The import stops at the first failure, so even the metadata of T3 is not asked for.
        QVERIFY(m_transport->requestsTo("GET", drivePath + "/T3").isEmpty());
        QVERIFY(importFolders().isEmpty());
    }

    void cancellingADownloadKeepsEarlierNotes()
    {
        pickInBrowser("T1%2CT2%2CT3");
        scriptDriveFile(QStringLiteral("T1"), QStringLiteral("first.md"), QStringLiteral("text/markdown"), "# First");
        m_transport->script("GET", drivePath + "/T2", 200, driveFile("T2", "second.txt", "text/plain"));
        FakeNetworkTransport::Reply held;
        held.body = QByteArray(64 * 1024, 'x');
        held.chunks = 4;
        // Holding the reply partway leaves an unfinished file on disk, so that its folder and
        // permissions can be examined below.
        held.hold = true;
        m_transport->script("GET", drivePath + "/T2", held);
        m_ui->answers = {Answer{1, -1}};
        post(AppCommandEvents::googleDriveImport);
        QTRY_VERIFY_WITH_TIMEOUT(m_transport->hasHeldReply(), 10000);

        GoogleDriveProgressWindow *progress = m_commands->latestProgressWindow();
        QVERIFY(progress && progress->isVisible());
        QCOMPARE(progress->stepText(), QStringLiteral("Downloading from Google Drive…"));
        QCOMPARE(progress->fileText(), QStringLiteral("second.txt"));
        // The partial download sits in a folder and file only this user can read.
        const QStringList folders = importFolders();
        QCOMPARE(folders.size(), 1);
        // The check above found one folder, which importFolders() can report only if there is a
        // private temporary directory, so the optional has a value here.
        const QString folder = *FileLocations::privateTemporaryDirectory() + '/' + folders.first();
        // The mask keeps Qt's bits for the owner (0x7000), the group (0x0070) and others (0x0007).
        // It drops 0x0700, which describes the current user and would repeat the owner's rights.
        // The folder must come out as 0x7000 and the file as 0x6000, so one bit for the group or
        // others fails the comparison.
        const auto ownerAndOthers = [](const QString &path) { return int(QFileInfo(path).permissions() & 0x7077); };
        QCOMPARE(ownerAndOthers(folder), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QCOMPARE(ownerAndOthers(folder + "/second.txt"), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));

        QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(settled());
        // Unlike a failed download, cancelling ends with the normal completion alert. It counts
        // the one note already made and does not mention the file that was given up.
        QCOMPARE(m_ui->questionTitles(), (QStringList{"Import from Google Drive", "Google Drive Import Complete"}));
        QCOMPARE(m_ui->questions.last().message, "1 file copied into the current Quillstead project.\n\n" + accessSentence);
        QVERIFY(noteTitled(QStringLiteral("first")));
        QVERIFY(!noteTitled(QStringLiteral("second")));
        QVERIFY(m_transport->requestsTo("GET", drivePath + "/T3").isEmpty());
        QVERIFY(importFolders().isEmpty());
    }

    void importWithoutAProjectFailsFirst()
    {
        // No session is stored either, yet the message is about the project. That check comes
        // first, before the browser or the sign-in server is used.
        m_state->setCurrentProject(std::nullopt);
        runCommand(AppCommandEvents::googleDriveImport);
        QCOMPARE(m_ui->questionTitles(), QStringList{"Import Failed"});
        QCOMPARE(m_ui->questions.last().message,
                 "Open or create a Quillstead project before importing from Google Drive.\n\n" + accessSentence);
        QVERIFY(m_browser->opened.isEmpty());
        QVERIFY(m_server->requests.isEmpty());
    }
};

// The test class with Q_OBJECT is defined in a .cpp file, so the code that moc generates for it
// has to be included below, after the class.
QUILLSTEAD_TEST_MAIN(tst_GoogleDriveWorkflows)
#include "tst_GoogleDriveWorkflows.moc"
