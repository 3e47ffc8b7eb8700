/*
 * Runs the Google Drive OAuth service through sign-in, file picking, token refresh and disconnect,
 * with a fake server, a fake browser, an in-memory secret store and a fixed clock in place of the
 * real ones. A test scripts server replies and a browser scenario, starts a call, lets the event
 * loop run until the answer arrives, and then checks the requests sent, the stored token and the
 * saved defaults. init builds a fresh set of these objects for each row. A test that presets the
 * account e-mail in the defaults builds the service again afterwards, so that the service starts
 * out connected.
 */
#include "Integrations/GoogleDrive/GoogleDriveLoopbackReceiver.h"
#include "Integrations/GoogleDrive/GoogleDriveOAuthService.h"
#include "Integrations/GoogleDrive/GoogleDrivePKCE.h"
#include "Platform/UserDefaults.h"
#include "support/FakeBrowser.h"
#include "support/FakeGoogleServer.h"
#include "support/InMemorySecretStore.h"
#include "support/TestEnvironment.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

using namespace std::chrono_literals;

// Needed for the test table column that holds an optional filter. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

using Kind = GoogleDriveOAuthError::Kind;

const QString clientID = QStringLiteral("42-test.apps.googleusercontent.com");
// The key under which the store files the service's token. With it the tests read and write the
// stored item directly, without going through the service.
const QString itemKey = InMemorySecretStore::itemKey(QLatin1String(GoogleDriveOAuthService::keychainService),
                                                     QLatin1String(GoogleDriveOAuthService::keychainAccount));
// A complete reply. Its lifetime is 3599 and not 3600, the value assumed when a reply gives none,
// so a matching expiry shows that the field was really read.
const QByteArray tokenReply =
    R"({"access_token":"AT","expires_in":3599,"refresh_token":"RT","scope":"openid email https://www.googleapis.com/auth/drive.file","token_type":"Bearer","id_token":"ID"})";

// The answer of one asynchronous call.
template <typename T>
struct Pending {
    // Empty until the callback has run, which is how a call still under way is told from one that
    // succeeded or failed.
    std::optional<GoogleDriveResult<T>> result;
    // The callback writes through this, so the object must stay alive and at the same address
    // until the answer has arrived.
    std::function<void(GoogleDriveResult<T>)> handler()
    {
        return [this](GoogleDriveResult<T> delivered) { result = std::move(delivered); };
    }
    bool done() const { return result.has_value(); }
    // Empty in three cases: no answer yet, success, or an error of another type such as a keyring
    // error. Comparing with an expected kind therefore also proves that the call failed with an
    // OAuth error.
    std::optional<Kind> oauthKind() const
    {
        if (!result || result->ok())
            return std::nullopt;
        const GoogleDriveOAuthError *error = oauthError(result->error());
        return error ? std::optional<Kind>(error->kind) : std::nullopt;
    }
    // Empty while the call is pending and after success, so it can be passed as the failure text
    // of a check without testing the state first.
    QString message() const { return result && !result->ok() ? errorDescription(result->error()) : QString(); }
};


// Port 0 lets the system choose a free port. The probe stops listening when it is destroyed on
// return, so a connection to that port is refused, which stands in for being offline.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class tst_GoogleDriveOAuthService : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeGoogleServer> m_server;
    std::unique_ptr<InMemorySecretStore> m_store;
    std::unique_ptr<FakeBrowser> m_browser;
    // Holds a plain pointer to the store and callbacks that reach the browser and the clock
    // through this test object, so it has to go before they do.
    std::unique_ptr<GoogleDriveOAuthService> m_service;
    // The service's idea of the present. It does not move by itself, so expiry times can be
    // compared exactly instead of within a tolerance.
    QDateTime m_now;

    // Points all four addresses at the fake server, which must already exist. Tests that need a
    // bad address take this set and replace one entry.
    GoogleDriveEndpoints endpoints() const
    {
        GoogleDriveEndpoints endpoints;
        endpoints.authorization = m_server->url(QStringLiteral("/o/oauth2/v2/auth"));
        endpoints.token = m_server->url(QStringLiteral("/token"));
        endpoints.revocation = m_server->url(QStringLiteral("/revoke"));
        endpoints.userInfo = m_server->url(QStringLiteral("/v1/userinfo"));
        return endpoints;
    }

    // Replaces the current service. Anything attached to the old one, such as a signal spy, is
    // lost with it, so spies are created after this call.
    void makeService(std::chrono::milliseconds callbackTimeLimit = 10s, std::optional<GoogleDriveEndpoints> custom = {})
    {
        GoogleDriveOAuthService::Dependencies dependencies;
        dependencies.endpoints = custom.value_or(endpoints());
        // The store is lent, not handed over; the test object keeps ownership.
        dependencies.secretStore = m_store.get();
        // The browser and the clock are looked up when the service calls these, not now, so a
        // scenario set after construction still takes effect.
        dependencies.openUrl = [this](const QUrl &url) { return m_browser->open(url); };
        dependencies.now = [this] { return m_now; };
        dependencies.callbackTimeLimit = callbackTimeLimit;
        m_service = std::make_unique<GoogleDriveOAuthService>(dependencies);
    }

    // Writes the item straight into the store, so the store's count of saves does not change. A
    // negative secondsLeft gives a token that has already expired: -5 with the clock at 09:00:00
    // means 08:59:55.
    void storeToken(qint64 secondsLeft, std::optional<QString> refreshToken = QStringLiteral("RT-old"))
    {
        GoogleDriveOAuthToken token;
        token.accessToken = QStringLiteral("AT-old");
        token.tokenType = QStringLiteral("Bearer");
        token.refreshToken = refreshToken;
        token.scope = QStringLiteral("openid https://www.googleapis.com/auth/drive.file");
        token.idToken = QStringLiteral("ID-old");
        token.expiresAt = m_now.addSecs(secondsLeft);
        m_store->items.insert(itemKey, token.encoded());
    }

    // Takes the decoded value without checking it, so it is meant for places where a valid token
    // is known to be stored.
    GoogleDriveOAuthToken storedToken() const { return *GoogleDriveOAuthToken::decode(m_store->items.value(itemKey)); }

    // Starts a sign-in and returns once it has been answered, whether with an address or an error.
    Pending<QString> signIn()
    {
        Pending<QString> pending;
        m_service->signIn(pending.handler());
        // On a timeout the macro executes a bare return, which would not compile in a function
        // that returns a value. The lambda gives it a void function to leave.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(pending.done(), 10000); }();
        return pending;
    }

private slots:
    // Runs once, before the first test. init does not set this again, so a test that removes the
    // variable has to put it back.
    void initTestCase() { qputenv("GOOGLE_DRIVE_OAUTH_CLIENT_ID", clientID.toUtf8()); }

    // The order matters: the defaults are reset before the service is built, and the server exists
    // before makeService asks for its addresses.
    void init()
    {
        // signInReplyVariants sets a client secret. Left in place, it would add a field to the
        // code exchange that signInEndToEnd expects to be missing.
        qunsetenv("GOOGLE_DRIVE_OAUTH_CLIENT_SECRET");
        TestEnvironment::instance().resetDefaults();
        m_now = QDateTime(QDate(2030, 1, 1), QTime(9, 0), Qt::UTC);
        m_server = std::make_unique<FakeGoogleServer>();
        m_store = std::make_unique<InMemorySecretStore>();
        m_browser = std::make_unique<FakeBrowser>();
        makeService();
    }

    void cleanup()
    {
        // The service goes first, since it still points at the store and can call the browser.
        m_service.reset();
        m_browser.reset();
        m_server.reset();
        m_store.reset();
    }

    // Follows one approved sign-in through its stages: the page opened in the browser, the code
    // exchange, the user info request, and what ends up in the keyring and the defaults.
    void signInEndToEnd()
    {
        m_server->script(QStringLiteral("/token"), 200, tokenReply);
        // The trailing space is deliberate. An address with visible text is kept exactly as
        // received, and the checks below expect the space in the result, the property and the
        // defaults.
        m_server->script(QStringLiteral("/v1/userinfo"), 200, R"({"email":"writer@example.com ","sub":"1"})");
        // Attached before the sign-in so that the single expected change is recorded.
        QSignalSpy published(m_service.get(), &GoogleDriveOAuthService::connectedAccountEmailChanged);

        const Pending<QString> pending = signIn();
        QVERIFY2(pending.result->ok(), qPrintable(pending.message()));
        QCOMPARE(pending.result->value(), QStringLiteral("writer@example.com "));

        // The authorization request: nine items in order.
        QCOMPARE(m_browser->opened.size(), 1);
        const QUrl authorization = m_browser->opened.first();
        QCOMPARE(authorization.path(), QStringLiteral("/o/oauth2/v2/auth"));
        const auto items = QUrlQuery(authorization).queryItems(QUrl::FullyDecoded);
        QStringList names;
        for (const auto &item : items)
            names.append(item.first);
        // Compares names and order together, so an added, missing or moved parameter fails here.
        QCOMPARE(names, (QStringList{"client_id", "redirect_uri", "response_type", "scope", "access_type", "prompt",
                                     "code_challenge", "code_challenge_method", "state"}));
        const QUrlQuery query(authorization);
        const QString redirect = query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
        // The port differs between runs, so it is matched by pattern. Host and path are fixed.
        QVERIFY(QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.1:\\d+/oauth2redirect$")).match(redirect).hasMatch());
        QCOMPARE(query.queryItemValue(QStringLiteral("client_id")), clientID);
        QCOMPARE(query.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded),
                 QStringLiteral("openid email https://www.googleapis.com/auth/drive.file"));
        QCOMPARE(query.queryItemValue(QStringLiteral("access_type")), QStringLiteral("offline"));
        QCOMPARE(query.queryItemValue(QStringLiteral("prompt")), QStringLiteral("consent"));
        QCOMPARE(query.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));

        // The code exchange proves the verifier behind the challenge.
        const QList<FakeGoogleServer::Request> exchanges = m_server->requestsTo(QStringLiteral("/token"));
        QCOMPARE(exchanges.size(), 1);
        const FakeGoogleServer::Request &exchange = exchanges.first();
        QCOMPARE(exchange.method, QByteArray("POST"));
        QCOMPARE(exchange.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(exchange.field(QStringLiteral("code")), QStringLiteral("4/CODE"));
        QCOMPARE(exchange.field(QStringLiteral("grant_type")), QStringLiteral("authorization_code"));
        QCOMPARE(exchange.field(QStringLiteral("client_id")), clientID);
        // The exchange has to repeat the redirect address of the authorization request, port
        // included.
        QCOMPARE(exchange.field(QStringLiteral("redirect_uri")), redirect);
        // The verifier itself does not appear in the browser's URL. Hashing the one sent here must
        // give the challenge sent there, which ties the two requests together.
        QCOMPARE(GoogleDrivePKCE::challenge(exchange.field(QStringLiteral("code_verifier"))),
                 query.queryItemValue(QStringLiteral("code_challenge")));
        // Without a configured secret the field is left out altogether, not sent empty.
        QVERIFY(!exchange.hasField(QStringLiteral("client_secret")));

        const QList<FakeGoogleServer::Request> userInfo = m_server->requestsTo(QStringLiteral("/v1/userinfo"));
        QCOMPARE(userInfo.size(), 1);
        QCOMPARE(userInfo.first().method, QByteArray("GET"));
        // The user info request already uses the new access token, which comes from the exchange
        // just before.
        QCOMPARE(userInfo.first().headers.value("authorization"), QByteArray("Bearer AT"));

        const GoogleDriveOAuthToken token = storedToken();
        QCOMPARE(token.accessToken, QStringLiteral("AT"));
        QCOMPARE(token.refreshToken, std::optional<QString>(QStringLiteral("RT")));
        QCOMPARE(token.idToken, std::optional<QString>(QStringLiteral("ID")));
        QCOMPARE(token.tokenType, QStringLiteral("Bearer"));
        QVERIFY(token.hasRequiredDriveFileScope());
        // 3599 seconds after the fixed 09:00:00 is 09:59:59.
        QCOMPARE(token.expiresAt, m_now.addSecs(3599));

        QCOMPARE(m_service->connectedAccountEmail(), QStringLiteral("writer@example.com "));
        QVERIFY(m_service->isConnected());
        QCOMPARE(UserDefaults::standard().stringValue(QLatin1String(GoogleDriveOAuthService::connectedAccountEmailKey)),
                 std::optional<QString>(QStringLiteral("writer@example.com ")));
        QCOMPARE(published.size(), 1);
        // Waits, because the page reaches the browser over its own connection and may arrive after
        // the sign-in has been answered.
        QTRY_COMPARE(m_browser->reply, GoogleDriveLoopbackReceiver::successResponse());
    }

    // Replies that are usable but incomplete or odd. Every row must sign in; what varies is the
    // lifetime and the name shown for the account.
    void signInReplyVariants_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("userInfo");
        QTest::addColumn<qint64>("lifetime");
        QTest::addColumn<QString>("email");
        // Two defaults at once: a missing lifetime counts as 3600 seconds, and a missing e-mail
        // gives the account a general name.
        QTest::newRow("no expiry, no refresh token, no e-mail")
            << QByteArray(R"({"access_token":"AT","token_type":"Bearer"})") << QByteArray("{}") << qint64(3600)
            << QStringLiteral("Google Account");
        QTest::newRow("e-mail of spaces") << QByteArray(R"({"access_token":"AT","token_type":"Bearer","expires_in":10})")
                                          << QByteArray(R"({"email":"   "})") << qint64(10) << QStringLiteral("Google Account");
        // -50 is raised to 0, so the token expires at the current time and not before it.
        QTest::newRow("negative expiry is due at once")
            << QByteArray(R"({"access_token":"AT","token_type":"Bearer","expires_in":-50})") << QByteArray(R"({"email":"a@b"})")
            << qint64(0) << QStringLiteral("a@b");
        // The lifetime is cut to 365 * 24 * 3600 = 31,536,000 seconds.
        QTest::newRow("absurd expiry held to a year")
            << QByteArray(R"({"access_token":"AT","token_type":"Bearer","expires_in":9000000000000000})")
            << QByteArray(R"({"email":"a@b"})") << qint64(365LL * 24 * 3600) << QStringLiteral("a@b");
    }

    void signInReplyVariants()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, userInfo);
        QFETCH(qint64, lifetime);
        QFETCH(QString, email);
        // Set after init has already built the service. That it still appears in the exchange
        // shows that the configuration is read at sign-in and not at construction.
        qputenv("GOOGLE_DRIVE_OAUTH_CLIENT_SECRET", "secret value");
        m_server->script(QStringLiteral("/token"), 200, reply);
        m_server->script(QStringLiteral("/v1/userinfo"), 200, userInfo);

        const Pending<QString> pending = signIn();
        QVERIFY2(pending.result->ok(), qPrintable(pending.message()));
        QCOMPARE(pending.result->value(), email);
        const GoogleDriveOAuthToken token = storedToken();
        QCOMPARE(token.expiresAt, m_now.addSecs(lifetime));
        // None of these replies has a refresh token. That does not stop the sign-in; the field
        // simply stays absent.
        QVERIFY(!token.refreshToken);
        const FakeGoogleServer::Request exchange = m_server->requestsTo(QStringLiteral("/token")).first();
        QCOMPARE(exchange.field(QStringLiteral("client_secret")), QStringLiteral("secret value"));
        // The field lookup above yields the decoded text, so the raw body is checked as well to
        // pin the space as %20.
        QVERIFY(exchange.body.contains("client_secret=secret%20value"));
    }

    // One row for each stage at which a sign-in can break, in the order of the stages: browser,
    // redirect, token exchange, user info, keyring. An empty message means that the text is not
    // compared.
    void failedSignInStoresNothing_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<int>("tokenStatus"); // 0: no exchange expected
        QTest::addColumn<QByteArray>("tokenBody");
        QTest::addColumn<int>("userInfoStatus");
        QTest::addColumn<QByteArray>("userInfoBody");
        QTest::addColumn<bool>("failSave");
        QTest::addColumn<int>("kind"); // -1: a keyring error
        QTest::addColumn<QString>("message");

        const int approve = int(FakeBrowser::Scenario::Approve);
        const QByteArray email = R"({"email":"new@example.com"})";
        QTest::newRow("browser refuses") << int(FakeBrowser::Scenario::Refuse) << 0 << QByteArray() << 0 << QByteArray()
                                         << false << int(Kind::unableToOpenBrowser) << QString();
        QTest::newRow("user denies") << int(FakeBrowser::Scenario::Deny) << 0 << QByteArray() << 0 << QByteArray() << false
                                     << int(Kind::authorizationFailed) << QStringLiteral("access_denied");
        QTest::newRow("wrong state") << int(FakeBrowser::Scenario::WrongState) << 0 << QByteArray() << 0 << QByteArray()
                                     << false << int(Kind::callbackStateMismatch) << QString();
        QTest::newRow("no query") << int(FakeBrowser::Scenario::NoQuery) << 0 << QByteArray() << 0 << QByteArray() << false
                                  << int(Kind::callbackStateMismatch) << QString();
        // The body of a refused request becomes the error message, so the server's own explanation
        // is kept.
        QTest::newRow("token refused") << approve << 400 << QByteArray(R"({"error":"invalid_grant"})") << 0 << QByteArray()
                                       << false << int(Kind::networkFailure) << QStringLiteral(R"({"error":"invalid_grant"})");
        // These two bytes are not valid UTF-8, so they cannot serve as a message and the general
        // sentence takes their place.
        QTest::newRow("token error not text") << approve << 500 << QByteArray("\xff\xfe") << 0 << QByteArray() << false
                                              << int(Kind::networkFailure) << QStringLiteral("Google Drive request failed.");
        QTest::newRow("token reply is HTML") << approve << 200 << QByteArray("<html>oops</html>") << 0 << QByteArray()
                                             << false << int(Kind::networkFailure) << QString();
        QTest::newRow("expiry as text")
            << approve << 200 << QByteArray(R"({"access_token":"A","token_type":"B","expires_in":"3600"})") << 0
            << QByteArray() << false << int(Kind::networkFailure) << QString();
        // The padding is 1100 * 1024 = 1,126,400 bytes, a little over 1 MB. The JSON around it is
        // complete and valid, so the size is what makes this reply fail.
        QTest::newRow("token reply over 1 MB")
            << approve << 200
            << (QByteArray(R"({"access_token":"A","token_type":"B","pad":")") + QByteArray(1100 * 1024, 'x') + "\"}")
            << 0 << QByteArray() << false << int(Kind::networkFailure) << QStringLiteral("Google Drive request failed.");
        // The token has been issued by now, yet nothing may be saved, because saving comes after
        // the user info request has succeeded.
        QTest::newRow("user info refused") << approve << 200 << tokenReply << 401 << QByteArray("unauthorized") << false
                                           << int(Kind::networkFailure) << QStringLiteral("unauthorized");
        QTest::newRow("keyring write fails") << approve << 200 << tokenReply << 200 << email << true << -1
                                             << QStringLiteral("No keyring");
    }

    // Starts from an existing connection and checks, after the failure, that its stored item, its
    // address in the service and its address in the defaults are untouched.
    void failedSignInStoresNothing()
    {
        QFETCH(int, scenario);
        QFETCH(int, tokenStatus);
        QFETCH(QByteArray, tokenBody);
        QFETCH(int, userInfoStatus);
        QFETCH(QByteArray, userInfoBody);
        QFETCH(bool, failSave);
        QFETCH(int, kind);
        QFETCH(QString, message);

        // An earlier connection that must survive the failed attempt.
        UserDefaults::standard().setString(QLatin1String(GoogleDriveOAuthService::connectedAccountEmailKey),
                                           QStringLiteral("old@example.com"));
        // Built again after the default was written, so that this service begins with the old
        // address.
        makeService();
        // Not a token at all, which is enough here: the bytes only have to be the same afterwards,
        // and a sign-in does not need to read them.
        m_store->items.insert(itemKey, "earlier item");
        m_browser->scenario = FakeBrowser::Scenario(scenario);
        // A status of 0 leaves the path unscripted, for rows that should fail before reaching it.
        if (tokenStatus)
            m_server->script(QStringLiteral("/token"), tokenStatus, tokenBody);
        if (userInfoStatus)
            m_server->script(QStringLiteral("/v1/userinfo"), userInfoStatus, userInfoBody);
        if (failSave)
            m_store->saveFailure = KeychainError{5, QStringLiteral("No keyring")};

        const Pending<QString> pending = signIn();
        QVERIFY(!pending.result->ok());
        // A missing OAuth kind turns into -1, which cannot equal an expected kind of 0 or more, so
        // an error of another type fails the comparison.
        if (kind >= 0)
            QCOMPARE(int(pending.oauthKind().value_or(Kind(-1))), kind);
        else
            QVERIFY(std::holds_alternative<KeychainError>(pending.result->error()));
        if (!message.isEmpty())
            QCOMPARE(pending.message(), message);

        // Failures in the browser or in the redirect must not cause an exchange; the later ones
        // make exactly one, with no retry.
        QCOMPARE(m_server->requestsTo(QStringLiteral("/token")).size(), tokenStatus ? 1 : 0);
        // The browser's page says the sign-in failed when the redirect did
        // not answer it; a refused token comes after the page.
        switch (FakeBrowser::Scenario(scenario)) {
        case FakeBrowser::Scenario::Refuse:
            break;
        case FakeBrowser::Scenario::Approve:
            // The page is sent when the redirect brings a good code, before the exchange. It
            // therefore reports success even in rows where the sign-in fails afterwards.
            QTRY_COMPARE(m_browser->reply, GoogleDriveLoopbackReceiver::successResponse());
            break;
        default:
            QTRY_VERIFY(m_browser->reply.contains("Google Drive Sign-In Failed"));
            QVERIFY(!m_browser->reply.contains("Request Complete"));
            // Google's error text stays out of the page.
            QVERIFY(!m_browser->reply.contains("access_denied"));
            break;
        }
        QCOMPARE(m_store->items.value(itemKey), QByteArray("earlier item"));
        QCOMPARE(m_service->connectedAccountEmail(), QStringLiteral("old@example.com"));
        QCOMPARE(UserDefaults::standard().stringValue(QLatin1String(GoogleDriveOAuthService::connectedAccountEmailKey)),
                 std::optional<QString>(QStringLiteral("old@example.com")));
    }

    // Three refusals that come from the configuration or the addresses, not from Google's answers.
    void signInNeedsAClientAndAnHTTPSEndpoint()
    {
        qunsetenv("GOOGLE_DRIVE_OAUTH_CLIENT_ID");
        Pending<QString> unconfigured = signIn();
        // Put back before the first check, because a failed check leaves the function at once and
        // later tests would then run without a client ID.
        qputenv("GOOGLE_DRIVE_OAUTH_CLIENT_ID", clientID.toUtf8());
        QCOMPARE(unconfigured.oauthKind(), std::optional<Kind>(Kind::missingClientID));
        QVERIFY(m_browser->opened.isEmpty());

        GoogleDriveEndpoints plain = endpoints();
        // An authorization address with plain http on a named host is refused while the URL is
        // being built, so the browser is not opened.
        plain.authorization = QUrl(QStringLiteral("http://accounts.example.com/o/oauth2/v2/auth"));
        makeService(10s, plain);
        const Pending<QString> insecure = signIn();
        QCOMPARE(insecure.oauthKind(), std::optional<Kind>(Kind::authorizationFailed));
        QCOMPARE(insecure.message(), QStringLiteral("Quillstead could not build the Google sign-in URL."));
        QVERIFY(m_browser->opened.isEmpty());

        plain = endpoints();
        // Now the token address alone uses plain http. The sign-in gets past building the URL and
        // fails as a network error, and the user info request is not made either.
        plain.token = QUrl(QStringLiteral("http://oauth2.example.com/token"));
        makeService(10s, plain);
        m_server->script(QStringLiteral("/token"), 200, tokenReply);
        const Pending<QString> plainToken = signIn();
        QCOMPARE(plainToken.oauthKind(), std::optional<Kind>(Kind::networkFailure));
        QVERIFY(m_server->requests.isEmpty());
    }

    // Uses a browser that does not come back with a redirect, so the sign-in has to be ended from
    // outside. All three ways report the same kind, authorizationCancelled.
    void waitingSignInEndsOnTimeLimitCancelAndDisconnect()
    {
        makeService(50ms);
        m_browser->scenario = FakeBrowser::Scenario::Ignore;
        QCOMPARE(signIn().oauthKind(), std::optional<Kind>(Kind::authorizationCancelled));

        // Back to the long limit. A check here waits five seconds by default, so the limit of ten
        // seconds cannot be what ends the next two sign-ins.
        makeService(10s);
        Pending<QString> cancelled;
        m_service->signIn(cancelled.handler());
        // Called directly after signIn, before the event loop has run again, so cancelling has to
        // work at that early point too.
        m_service->cancelAuthorization();
        QTRY_VERIFY(cancelled.done());
        QCOMPARE(cancelled.oauthKind(), std::optional<Kind>(Kind::authorizationCancelled));

        Pending<QString> disconnected;
        m_service->signIn(disconnected.handler());
        bool done = false;
        // Disconnecting also ends a waiting sign-in. Both callbacks must run: one with the
        // cancellation, the other to say that the disconnect is complete.
        m_service->disconnect(false, [&] { done = true; });
        QTRY_VERIFY(done && disconnected.done());
        QCOMPARE(disconnected.oauthKind(), std::optional<Kind>(Kind::authorizationCancelled));
        QVERIFY(m_server->requests.isEmpty());
    }

    // The counterpart of signIn for the file picker. It sits among the test slots, but Qt Test
    // does not run it as a test because it returns a value.
    Pending<GoogleDriveDesktopPickerResult> pick(bool allowMultiple = true, std::optional<QString> mimetypes = {})
    {
        Pending<GoogleDriveDesktopPickerResult> pending;
        m_service->pickItemsInBrowser(allowMultiple, mimetypes, pending.handler());
        [&] { QTRY_VERIFY_WITH_TIMEOUT(pending.done(), 10000); }();
        return pending;
    }

    // Picking runs an authorization of its own and hands its token to the caller. The stored
    // connection, here a token with an hour left, is neither used up nor replaced.
    void pickReturnsTheIdsAndATokenAndStoresNothing()
    {
        storeToken(3600);
        const QByteArray before = m_store->items.value(itemKey);
        UserDefaults::standard().setString(QLatin1String(GoogleDriveOAuthService::connectedAccountEmailKey), QStringLiteral("me@example.com"));
        makeService();
        m_server->script(QStringLiteral("/token"), 200, tokenReply);
        // Decodes to " a , ,b,a,". Split at the commas and trimmed, the blank parts drop out and
        // "a", "b", "a" remain, with order and duplicates kept.
        m_browser->pickedFileIDs = "%20a%20%2C%20%2Cb%2Ca%2C";
        const auto pending = pick();
        QVERIFY2(pending.result->ok(), qPrintable(pending.message()));
        QCOMPARE(pending.result->value().accessToken, QStringLiteral("AT"));
        QCOMPARE(pending.result->value().fileIDs, (QStringList{"a", "b", "a"}));

        const QUrlQuery query(m_browser->opened.first());
        QStringList names;
        for (const auto &item : query.queryItems())
            names.append(item.first);
        // The nine parameters of a sign-in followed by the picker's own. No filter was given, so
        // there is no mimetypes entry.
        QCOMPARE(names, (QStringList{"client_id", "redirect_uri", "response_type", "scope", "access_type", "prompt",
                                     "code_challenge", "code_challenge_method", "state", "trigger_onepick", "allow_multiple"}));
        // Narrower than a sign-in, which also asks for openid and email. The account is not looked
        // up here, as the missing user info request confirms.
        QCOMPARE(query.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded),
                 QStringLiteral("https://www.googleapis.com/auth/drive.file"));
        QCOMPARE(query.queryItemValue(QStringLiteral("trigger_onepick")), QStringLiteral("true"));
        QCOMPARE(query.queryItemValue(QStringLiteral("allow_multiple")), QStringLiteral("true"));
        QCOMPARE(m_server->requestsTo(QStringLiteral("/token")).size(), 1);
        QVERIFY(m_server->requestsTo(QStringLiteral("/v1/userinfo")).isEmpty());
        QCOMPARE(m_store->items.value(itemKey), before);
        // storeToken bypasses this counter, so 0 means that the service itself saved nothing, not
        // even the same bytes again.
        QCOMPARE(m_store->saves, 0);
        QCOMPARE(m_service->connectedAccountEmail(), QStringLiteral("me@example.com"));
    }

    void pickerQueryItems_data()
    {
        QTest::addColumn<bool>("allowMultiple");
        QTest::addColumn<std::optional<QString>>("mimetypes");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("single, no filter") << false << std::optional<QString>() << QStringList{"trigger_onepick=true", "allow_multiple=false"};
        // An empty filter is treated like a missing one, so no mimetypes entry with an empty value
        // is sent.
        QTest::newRow("empty filter") << true << std::optional<QString>(QString()) << QStringList{"trigger_onepick=true", "allow_multiple=true"};
        // The filter is passed on as given. Commas and slashes are still plain at this point.
        QTest::newRow("filter unchanged") << true << std::optional<QString>("application/pdf,text/plain")
                                          << QStringList{"trigger_onepick=true", "allow_multiple=true", "mimetypes=application/pdf,text/plain"};
    }

    void pickerQueryItems()
    {
        QFETCH(bool, allowMultiple);
        QFETCH(std::optional<QString>, mimetypes);
        QFETCH(QStringList, items);
        QStringList joined;
        for (const auto &item : GoogleDriveOAuthService::pickerQueryItems(allowMultiple, mimetypes))
            joined.append(item.first + QLatin1Char('=') + item.second);
        QCOMPARE(joined, items);
    }

    // Rows with a good redirect fail on the IDs, while the others supply a usable ID and fail on
    // the redirect or the browser, so each row has one cause.
    void pickWithoutUsableIdsOrCode_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<QByteArray>("ids");
        QTest::addColumn<int>("kind");
        // Decodes to ", ,", which splits into blank parts only. That is the same as having picked
        // nothing.
        QTest::newRow("only commas and spaces") << int(FakeBrowser::Scenario::Approve) << QByteArray("%2C%20%2C") << int(Kind::missingPickedFiles);
        QTest::newRow("no ids at all") << int(FakeBrowser::Scenario::Approve) << QByteArray() << int(Kind::missingPickedFiles);
        QTest::newRow("denied") << int(FakeBrowser::Scenario::Deny) << QByteArray("a") << int(Kind::authorizationFailed);
        QTest::newRow("wrong state") << int(FakeBrowser::Scenario::WrongState) << QByteArray("a") << int(Kind::callbackStateMismatch);
        QTest::newRow("browser refused") << int(FakeBrowser::Scenario::Refuse) << QByteArray("a") << int(Kind::unableToOpenBrowser);
    }

    void pickWithoutUsableIdsOrCode()
    {
        QFETCH(int, scenario);
        QFETCH(QByteArray, ids);
        QFETCH(int, kind);
        m_browser->scenario = FakeBrowser::Scenario(scenario);
        m_browser->pickedFileIDs = ids;
        // Scripted so that an exchange would succeed if it were made. The check for no requests
        // below then shows that the IDs are tested before the code is spent.
        m_server->script(QStringLiteral("/token"), 200, tokenReply);
        QCOMPARE(pick().oauthKind(), std::optional<Kind>(Kind(kind)));
        QVERIFY(m_server->requests.isEmpty());
    }

    // cancelAuthorization serves picking as well as sign-in, and the error kind is the same.
    void waitingPickEndsOnCancel()
    {
        m_browser->scenario = FakeBrowser::Scenario::Ignore;
        Pending<GoogleDriveDesktopPickerResult> pending;
        m_service->pickItemsInBrowser(true, std::nullopt, pending.handler());
        m_service->cancelAuthorization();
        QTRY_VERIFY(pending.done());
        QCOMPARE(pending.oauthKind(), std::optional<Kind>(Kind::authorizationCancelled));
    }

    // A token is renewed when fewer than 60 seconds are left. At exactly 60 the old one is still
    // handed out, and at 59 a new one is fetched.
    void refreshBoundary_data()
    {
        QTest::addColumn<qint64>("secondsLeft");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("61 s left") << qint64(61) << false;
        QTest::newRow("exactly 60 s") << qint64(60) << false;
        QTest::newRow("59 s left") << qint64(59) << true;
        QTest::newRow("expired") << qint64(-600) << true;
    }

    // Whichever token is handed out must also be the stored one, so a renewed token has to be in
    // the store by the time the caller gets it.
    void refreshBoundary()
    {
        QFETCH(qint64, secondsLeft);
        QFETCH(bool, refreshes);
        storeToken(secondsLeft);
        m_server->script(QStringLiteral("/token"), 200, R"({"access_token":"AT-new","token_type":"Bearer"})");
        Pending<QString> pending;
        m_service->validAccessToken(pending.handler());
        QTRY_VERIFY(pending.done());
        QVERIFY2(pending.result->ok(), qPrintable(pending.message()));
        QCOMPARE(pending.result->value(), refreshes ? QStringLiteral("AT-new") : QStringLiteral("AT-old"));
        QCOMPARE(m_server->requests.size(), refreshes ? 1 : 0);
        QCOMPARE(storedToken().accessToken, pending.result->value());
        if (!refreshes)
            return;
        const FakeGoogleServer::Request request = m_server->requests.first();
        QCOMPARE(request.field(QStringLiteral("grant_type")), QStringLiteral("refresh_token"));
        QCOMPARE(request.field(QStringLiteral("refresh_token")), QStringLiteral("RT-old"));
        QCOMPARE(request.field(QStringLiteral("client_id")), clientID);
        // The scripted reply has no lifetime, so the default of 3600 seconds from the present
        // applies.
        QCOMPARE(storedToken().expiresAt, m_now.addSecs(3600));
    }

    // A refresh reply may leave fields out. Those keep their old values, and those it contains
    // replace the old ones.
    void refreshMergesWithTheOldToken()
    {
        storeToken(10);
        m_server->script(QStringLiteral("/token"), 200, R"({"access_token":"A2","token_type":"Bearer","expires_in":100})");
        Pending<QString> kept;
        m_service->validAccessToken(kept.handler());
        QTRY_VERIFY(kept.done());
        GoogleDriveOAuthToken token = storedToken();
        QCOMPARE(token.accessToken, QStringLiteral("A2"));
        QCOMPARE(token.refreshToken, std::optional<QString>(QStringLiteral("RT-old")));
        QCOMPARE(token.idToken, std::optional<QString>(QStringLiteral("ID-old")));
        // The reply had no scope. Losing the old one would make this token look as if Drive access
        // had not been granted.
        QVERIFY(token.hasRequiredDriveFileScope());
        QCOMPARE(token.expiresAt, m_now.addSecs(100));

        // The token from the first half has 100 seconds left, above the limit of 60, and would not
        // be refreshed. A nearly expired one is stored to force the second request.
        storeToken(10);
        m_server->script(QStringLiteral("/token"), 200,
                         R"({"access_token":"A3","token_type":"Bearer","refresh_token":"RT-new","scope":"email","id_token":"ID-new"})");
        Pending<QString> replaced;
        m_service->validAccessToken(replaced.handler());
        QTRY_VERIFY(replaced.done());
        token = storedToken();
        QCOMPARE(token.refreshToken, std::optional<QString>(QStringLiteral("RT-new")));
        // A scope in the reply replaces the old one even though it is narrower; the two lists are
        // not joined.
        QCOMPARE(token.scope, std::optional<QString>(QStringLiteral("email")));
        QCOMPARE(token.idToken, std::optional<QString>(QStringLiteral("ID-new")));
    }

    // Covers failures before the request, in the reply, after decoding and while saving.
    void failedRefreshKeepsTheOldToken_data()
    {
        QTest::addColumn<bool>("withRefreshToken");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("failSave");
        QTest::addColumn<int>("kind"); // -1: a keyring error
        const QByteArray good = R"({"access_token":"AT-new","token_type":"Bearer"})";
        QTest::newRow("no refresh token") << false << 0 << QByteArray() << false << int(Kind::missingRefreshToken);
        QTest::newRow("refresh refused") << true << 400 << QByteArray(R"({"error":"invalid_grant"})") << false
                                         << int(Kind::networkFailure);
        // The reply decodes, since the field is present and is text. It is the empty value that is
        // turned down, and with a different kind than a refused request.
        QTest::newRow("empty access token") << true << 200 << QByteArray(R"({"access_token":"","token_type":"Bearer"})")
                                            << false << int(Kind::missingAccessToken);
        QTest::newRow("keyring write fails") << true << 200 << good << true << -1;
    }

    void failedRefreshKeepsTheOldToken()
    {
        QFETCH(bool, withRefreshToken);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(bool, failSave);
        QFETCH(int, kind);
        // Expired five seconds ago, so the service cannot fall back on the old token and has to
        // try a refresh.
        storeToken(-5, withRefreshToken ? std::optional<QString>(QStringLiteral("RT-old")) : std::nullopt);
        const QByteArray before = m_store->items.value(itemKey);
        if (status)
            m_server->script(QStringLiteral("/token"), status, reply);
        // No message is given, so the expected text is the general sentence built from status 2.
        if (failSave)
            m_store->saveFailure = KeychainError{2, {}};
        Pending<QString> pending;
        m_service->validAccessToken(pending.handler());
        QTRY_VERIFY(pending.done());
        QVERIFY(!pending.result->ok());
        if (kind >= 0)
            QCOMPARE(int(pending.oauthKind().value_or(Kind(-1))), kind);
        else
            QCOMPARE(pending.message(), QStringLiteral("Keyring operation failed with status 2."));
        // An empty refreshed token is saved all the same, as Google issued it.
        if (kind != int(Kind::missingAccessToken))
            QCOMPARE(m_store->items.value(itemKey), before);
    }

    // Three ways in which reading the stored token can fail, each with its own type of error, so a
    // caller can tell "not signed in" from "cannot read".
    void loadTokenErrors()
    {
        Pending<GoogleDriveOAuthToken> missing;
        m_service->loadToken(missing.handler());
        QTRY_VERIFY(missing.done());
        QCOMPARE(missing.oauthKind(), std::optional<Kind>(Kind::missingAccessToken));

        m_store->items.insert(itemKey, "not json");
        Pending<GoogleDriveOAuthToken> garbage;
        m_service->loadToken(garbage.handler());
        QTRY_VERIFY(garbage.done());
        QVERIFY(std::holds_alternative<GoogleDriveDecodingError>(garbage.result->error()));
        // An item that cannot be decoded is left where it is; reading does not delete it.
        QCOMPARE(m_store->items.value(itemKey), QByteArray("not json"));

        // The undecodable item is still stored, but the store now fails before handing it over.
        // The keyring's message must reach the caller of validAccessToken unchanged.
        m_store->loadFailure = KeychainError{6, QStringLiteral("The keyring is locked.")};
        Pending<QString> locked;
        m_service->validAccessToken(locked.handler());
        QTRY_VERIFY(locked.done());
        QCOMPARE(locked.message(), QStringLiteral("The keyring is locked."));
    }

    // Varies whether the token is revoked at Google and which token is there to revoke. The local
    // result is the same in every row: nothing of the connection is left.
    void disconnectClearsTheConnection_data()
    {
        QTest::addColumn<bool>("revoke");
        QTest::addColumn<int>("storedRefresh"); // 0 none stored, 1 with refresh token, 2 access token only
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("revokedToken"); // empty: no request
        // With both tokens stored, the refresh token is the one sent. The access token is sent
        // when there is no refresh token.
        QTest::newRow("revoke refresh token") << true << 1 << false << QStringLiteral("RT-old");
        QTest::newRow("revoke access token") << true << 2 << false << QStringLiteral("AT-old");
        QTest::newRow("revoke without token") << true << 0 << false << QString();
        // A revocation that cannot reach the server must not keep the local data from being
        // removed.
        QTest::newRow("revoke while offline") << true << 1 << true << QString();
        QTest::newRow("no revoke") << false << 1 << false << QString();
    }

    void disconnectClearsTheConnection()
    {
        QFETCH(bool, revoke);
        QFETCH(int, storedRefresh);
        QFETCH(bool, offline);
        QFETCH(QString, revokedToken);
        UserDefaults &defaults = UserDefaults::standard();
        // Besides the address, the last folder and the last export link belong to the connection
        // and have to go with it.
        for (const char *key : {GoogleDriveOAuthService::connectedAccountEmailKey, GoogleDriveOAuthService::lastUsedFolderIDKey,
                                GoogleDriveOAuthService::lastUsedFolderNameKey, GoogleDriveOAuthService::lastExportWebURLKey})
            defaults.setString(QLatin1String(key), QStringLiteral("value"));
        if (offline) {
            GoogleDriveEndpoints unreachable = endpoints();
            unreachable.revocation = QUrl(QStringLiteral("http://127.0.0.1:%1/revoke").arg(closedPort()));
            makeService(10s, unreachable);
        } else {
            // Built again even with the normal addresses, so that the service picks up the address
            // just written and starts as connected.
            makeService();
        }
        QVERIFY(m_service->isConnected());
        if (storedRefresh)
            storeToken(1000, storedRefresh == 1 ? std::optional<QString>(QStringLiteral("RT-old")) : std::nullopt);
        // Scripted in every row, so a row that expects no request fails on the count and not on a
        // missing reply.
        m_server->script(QStringLiteral("/revoke"), 200, "{}");
        // Created after the service was replaced; a spy on the earlier one would record nothing.
        QSignalSpy published(m_service.get(), &GoogleDriveOAuthService::connectedAccountEmailChanged);

        bool done = false;
        m_service->disconnect(revoke, [&] { done = true; });
        QTRY_VERIFY(done);

        const QList<FakeGoogleServer::Request> revocations = m_server->requestsTo(QStringLiteral("/revoke"));
        QCOMPARE(revocations.size(), revokedToken.isEmpty() ? 0 : 1);
        if (!revokedToken.isEmpty()) {
            QCOMPARE(revocations.first().method, QByteArray("POST"));
            // The body holds the token field alone, with neither client ID nor secret.
            QCOMPARE(revocations.first().body, "token=" + revokedToken.toUtf8());
        }
        QVERIFY(!m_store->items.contains(itemKey));
        for (const char *key : {GoogleDriveOAuthService::connectedAccountEmailKey, GoogleDriveOAuthService::lastUsedFolderIDKey,
                                GoogleDriveOAuthService::lastUsedFolderNameKey, GoogleDriveOAuthService::lastExportWebURLKey})
            QVERIFY2(!defaults.contains(QLatin1String(key)), key);
        QVERIFY(!m_service->isConnected());
        // Four settings are removed, but the address changes once, so one signal is expected.
        QCOMPARE(published.size(), 1);
    }
};

QUILLSTEAD_TEST_MAIN(tst_GoogleDriveOAuthService)
#include "tst_GoogleDriveOAuthService.moc"
