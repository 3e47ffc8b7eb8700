/*
 * Drives the Google Drive settings pane with an in-memory secret store and the shared user
 * defaults, then reads its labels and buttons back by object name. A case first sets the client ID
 * in the environment and seeds the account email and token, because makeView builds the service
 * and the pane from that state. Later cases change the defaults under a live pane and expect it to
 * follow, or click its buttons and collect the commands posted to the notification center. The
 * permission rule is also checked on its own, as a plain function of three inputs.
 */
#include "Integrations/GoogleDrive/GoogleDriveOAuthService.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Views/Settings/Panes/IntegratedAppsSettingsView.h"
#include "support/InMemorySecretStore.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QPushButton>

using View = IntegratedAppsSettingsView;
// QTest data columns hold their values by metatype, so both enums are registered for addColumn and
// QFETCH. The macro specializes a Qt template and has to stand at global scope, outside the
// anonymous namespace.
Q_DECLARE_METATYPE(View::TokenState)
Q_DECLARE_METATYPE(View::PermissionColor)

namespace {

// The keys come from the service's own constants, so the values seeded here land where the service
// and the pane look for them.
const QString emailKey = QLatin1String(GoogleDriveOAuthService::connectedAccountEmailKey);
const QString folderNameKey = QLatin1String(GoogleDriveOAuthService::lastUsedFolderNameKey);
const QString folderIDKey = QLatin1String(GoogleDriveOAuthService::lastUsedFolderIDKey);
const QString webURLKey = QLatin1String(GoogleDriveOAuthService::lastExportWebURLKey);
// Key of the token in the store's items map, formed from the same service and account names the
// OAuth service uses. Inserting under it looks like an earlier sign-in.
const QString itemKey = InMemorySecretStore::itemKey(QLatin1String(GoogleDriveOAuthService::keychainService),
                                                     QLatin1String(GoogleDriveOAuthService::keychainAccount));

// Builds an encoded token that expires an hour from now. Access token, type and lifetime are the
// same for each caller, so cases differ only by the scope string.
QByteArray token(const QString &scope)
{
    GoogleDriveOAuthToken stored;
    stored.accessToken = QStringLiteral("AT");
    stored.tokenType = QStringLiteral("Bearer");
    stored.scope = scope;
    stored.expiresAt = QDateTime::currentDateTimeUtc().addSecs(3600);
    return stored.encoded();
}

} // namespace

class tst_IntegratedAppsSettingsView : public QObject {
    Q_OBJECT

    std::unique_ptr<InMemorySecretStore> m_store;
    // The service borrows the store and the view borrows the service, both as raw pointers.
    // Members are destroyed in reverse order of declaration, so keep these three in this order.
    std::unique_ptr<GoogleDriveOAuthService> m_service;
    std::unique_ptr<View> m_view;

    // The variable belongs to the whole process and outlives a case, and cleanup does not touch
    // it. Each case that builds a view therefore sets or clears it first, or it would inherit the
    // previous row's choice.
    void configure(bool configured)
    {
        if (configured)
            qputenv("GOOGLE_DRIVE_OAUTH_CLIENT_ID", "42-test.apps.googleusercontent.com");
        else
            qunsetenv("GOOGLE_DRIVE_OAUTH_CLIENT_ID");
    }

    // Call this after configure and after seeding the defaults and the store. The view has to be
    // shown, because isVisible on a child is false while its window is hidden, and the visibility
    // checks would then say nothing about the pane's own choice.
    void makeView()
    {
        GoogleDriveOAuthService::Dependencies dependencies;
        dependencies.secretStore = m_store.get();
        m_service = std::make_unique<GoogleDriveOAuthService>(dependencies);
        m_view = std::make_unique<View>(m_service.get());
        m_view->resize(560, 520);
        m_view->show();
    }

    // The name must match the object name the pane sets exactly; findChild returns null when
    // nothing of that type has it.
    template <typename T>
    T *child(const char *name) const
    {
        return m_view->findChild<T *>(QLatin1String(name));
    }

    QString text(const char *name) const { return child<QLabel>(name)->text(); }

private slots:
    // Starts each case, and each row of a data table, with reset defaults and an empty store, so
    // an email or token from an earlier row cannot make the next one look connected.
    void init()
    {
        TestEnvironment::instance().resetDefaults();
        m_store = std::make_unique<InMemorySecretStore>();
    }

    // Takes the objects down from borrower to lender: the view uses the service, and the service
    // uses the store.
    void cleanup()
    {
        m_view.reset();
        m_service.reset();
        m_store.reset();
    }

    // The rows follow the order of precedence: missing configuration first, then a missing
    // connection, then the state of the token. Where an earlier condition decides, the token is
    // given as good, so the result cannot come from it.
    void permissionRules_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<View::TokenState>("token");
        QTest::addColumn<View::PermissionColor>("color");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("refresh");
        using T = View::TokenState;
        using C = View::PermissionColor;
        // Both configuration and connection are missing here, and the setup message is the one
        // expected to show.
        QTest::newRow("setup wins over not connected") << false << false << T::hasDriveFileScope << C::orange << "Setup needed" << false;
        QTest::newRow("setup needed while connected") << false << true << T::hasDriveFileScope << C::orange << "Setup needed" << false;
        QTest::newRow("not connected") << true << false << T::hasDriveFileScope << C::orange << "Not connected" << false;
        // An unreadable token and one without the scope lead to the same title, and these two rows
        // are the ones that offer the refresh button, since signing in again can cure both.
        QTest::newRow("token unreadable") << true << true << T::unreadable << C::orange << "Needs sign-in refresh" << true;
        QTest::newRow("token without scope") << true << true << T::lacksDriveFileScope << C::orange << "Needs sign-in refresh" << true;
        QTest::newRow("ready") << true << true << T::hasDriveFileScope << C::green << "Ready" << false;
    }

    void permissionRules()
    {
        QFETCH(bool, configured);
        QFETCH(bool, connected);
        QFETCH(View::TokenState, token);
        QFETCH(View::PermissionColor, color);
        QFETCH(QString, title);
        QFETCH(bool, refresh);
        // The rule is called on the class, without a view, service or store, so a failure here
        // points at the decision and not at the loading of the token.
        const View::ExportPermission permission = View::exportPermission(configured, connected, token);
        QCOMPARE(permission.color, color);
        QCOMPARE(permission.title, title);
        QCOMPARE(permission.showsRefreshButton, refresh);
    }

    void paneFollowsTheConnectionAndTheToken_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("permission");
        QTest::addColumn<bool>("refreshShown");
        QTest::addColumn<QString>("png");
        // The empty email and empty token mean that nothing is stored, not that empty values are.
        // The last column names a picture to render; an empty name skips it.
        QTest::newRow("no configuration") << false << "" << QByteArray() << "Not connected"
                                          << "Export permission: Setup needed" << false << "integrations-setup-needed";
        // An email with no token in the store still counts as connected, but the permission asks
        // for a fresh sign-in.
        QTest::newRow("connected without a token") << true << "me@example.com" << QByteArray() << "Connected as me@example.com"
                                                   << "Export permission: Needs sign-in refresh" << true
                                                   << "integrations-needs-refresh";
        QTest::newRow("token without the scope") << true << "me@example.com" << token("openid email")
                                                 << "Connected as me@example.com"
                                                 << "Export permission: Needs sign-in refresh" << true << "";
        // The scope string is a list separated by spaces. The Drive scope comes second here, so it
        // has to be found inside the list and not by comparing the whole string.
        QTest::newRow("ready") << true << "me@example.com" << token("openid https://www.googleapis.com/auth/drive.file")
                               << "Connected as me@example.com" << "Export permission: Ready" << false << "integrations-ready";
    }

    void paneFollowsTheConnectionAndTheToken()
    {
        QFETCH(bool, configured);
        QFETCH(QString, email);
        QFETCH(QByteArray, stored);
        QFETCH(QString, status);
        QFETCH(QString, permission);
        QFETCH(bool, refreshShown);
        QFETCH(QString, png);
        configure(configured);
        if (!email.isEmpty())
            UserDefaults::standard().setString(emailKey, email);
        if (!stored.isEmpty())
            m_store->items.insert(itemKey, stored);
        // The folder name is stored in each row, even the unconfigured one, because the last used
        // folder is expected to show whatever the connection state is.
        UserDefaults::standard().setString(folderNameKey, QStringLiteral("Reports"));
        makeView();

        // The permission title is polled, since the token's state may reach the label after the
        // pane is shown. Once it is right, the remaining widgets are compared without waiting.
        QTRY_COMPARE(text("permissionTitle"), permission);
        QCOMPARE(text("connectionStatus"), status);
        QCOMPARE(child<QLabel>("configurationWarning")->isVisible(), !configured);
        QCOMPARE(child<QPushButton>("refreshPermissionButton")->isVisible(), refreshShown);
        QCOMPARE(child<QPushButton>("connectionButton")->text(), email.isEmpty() ? QStringLiteral("Sign In…") : QStringLiteral("Disconnect"));
        // Exporting depends on the email alone: the button is enabled even in the rows that need a
        // sign-in refresh. Importing is enabled in all rows, including the one without
        // configuration.
        QCOMPARE(child<QPushButton>("exportCurrentNoteButton")->isEnabled(), !email.isEmpty());
        QVERIFY(child<QPushButton>("importButton")->isEnabled());
        QCOMPARE(text("lastUsedFolder"), QStringLiteral("Last used folder: Reports"));
        if (!png.isEmpty())
            renderToPng(m_view.get(), png);
    }

    void aSignInOrDisconnectRendersAgain()
    {
        configure(true);
        makeView();
        QTRY_COMPARE(text("permissionTitle"), QStringLiteral("Export permission: Not connected"));
        // The token goes in before the email. Inserting into the map is silent, while the email
        // write is the change the pane reacts to, and at that moment the token should already be
        // there to read.
        m_store->items.insert(itemKey, token("https://www.googleapis.com/auth/drive.file"));
        UserDefaults::standard().setString(emailKey, QStringLiteral("me@example.com"));
        QTRY_COMPARE(text("permissionTitle"), QStringLiteral("Export permission: Ready"));
        QCOMPARE(text("connectionStatus"), QStringLiteral("Connected as me@example.com"));
        // Removing the email is enough to show a disconnect; the token is still in the store.
        UserDefaults::standard().removeObject(emailKey);
        QTRY_COMPARE(text("permissionTitle"), QStringLiteral("Export permission: Not connected"));
    }

    void buttonsPostTheCommands()
    {
        configure(true);
        UserDefaults::standard().setString(emailKey, QStringLiteral("me@example.com"));
        // A token without the Drive scope makes the refresh button appear, so one pane offers all
        // four buttons to click.
        m_store->items.insert(itemKey, token("openid"));
        makeView();
        QTRY_VERIFY(child<QPushButton>("refreshPermissionButton")->isVisible());
        QStringList posted;
        QObject observer;
        // Names are appended in order of arrival, so the comparison below checks which command
        // each button posts, that it posts it once, and that nothing else is posted.
        for (const QString &name : {AppCommandEvents::googleDriveSignIn, AppCommandEvents::googleDriveDisconnect,
                                    AppCommandEvents::googleDriveImport, AppCommandEvents::googleDriveExportCurrentNote})
            NotificationCenter::defaultCenter().addObserver(name, &observer, [&posted](const Notification &n) { posted.append(n.name); });
        // click() does nothing on a disabled button, so a complete list also shows that all four
        // were enabled.
        for (const char *name : {"connectionButton", "refreshPermissionButton", "importButton", "exportCurrentNoteButton"})
            child<QPushButton>(name)->click();
        QCOMPARE(posted, (QStringList{AppCommandEvents::googleDriveDisconnect, AppCommandEvents::googleDriveSignIn,
                                      AppCommandEvents::googleDriveImport, AppCommandEvents::googleDriveExportCurrentNote}));

        // With the email gone the same button posts a sign-in instead of a disconnect. There is no
        // wait before the click, so the button's action has to follow the defaults at once.
        UserDefaults::standard().removeObject(emailKey);
        posted.clear();
        child<QPushButton>("connectionButton")->click();
        QCOMPARE(posted, QStringList{AppCommandEvents::googleDriveSignIn});
    }

    void clearHistory()
    {
        configure(true);
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setString(emailKey, QStringLiteral("me@example.com"));
        makeView();
        auto *clear = child<QPushButton>("clearHistoryButton");
        // An email alone is no history, so there is nothing to clear yet.
        QVERIFY(!clear->isEnabled());
        defaults.setString(folderNameKey, QStringLiteral("Reports"));
        defaults.setString(folderIDKey, QStringLiteral("F1"));
        defaults.setString(webURLKey, QStringLiteral("https://drive.example/x"));
        // Checked without polling: the pane has to react within the setString calls above.
        QVERIFY(clear->isEnabled());
        QVERIFY(child<QLabel>("lastUsedFolder")->isVisible());
        clear->click();
        // Clearing leaves the folder name present but empty, while the folder ID and the web link
        // are removed altogether. The account email is kept, so clearing history does not
        // disconnect.
        QCOMPARE(defaults.stringValue(folderNameKey), std::optional<QString>(QString()));
        QVERIFY(!defaults.contains(folderIDKey));
        QVERIFY(!defaults.contains(webURLKey));
        QCOMPARE(defaults.stringValue(emailKey), std::optional<QString>(QStringLiteral("me@example.com")));
        QVERIFY(!clear->isEnabled());
        QVERIFY(!child<QLabel>("lastUsedFolder")->isVisible());
    }

    void everyControlHasAName()
    {
        configure(true);
        makeView();
        // findChildren also returns hidden buttons, so the refresh button is covered although no
        // account is connected here. On failure the message gives the text of the button that
        // lacks a name.
        for (QPushButton *button : m_view->findChildren<QPushButton *>())
            QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->text()));
    }
};

QUILLSTEAD_TEST_MAIN(tst_IntegratedAppsSettingsView)
#include "tst_IntegratedAppsSettingsView.moc"
