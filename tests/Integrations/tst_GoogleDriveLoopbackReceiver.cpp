/*
 * Runs the receiver against real TCP connections on the loopback address and checks both the page
 * the browser gets and the outcome the waiting code gets. A typical test calls start() for a port,
 * plays the browser with exchange(), and records what waitForCallback delivers in an Outcome. The
 * two sides may come in either order: an outcome that arrives before the wait is kept and handed
 * over when the wait begins. Receiver and client share one thread, so the answers depend on the
 * event loop running.
 */
#include "Integrations/GoogleDrive/GoogleDriveLoopbackReceiver.h"
#include "support/TestEnvironment.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

using namespace std::chrono_literals;

namespace {

using Kind = GoogleDriveOAuthError::Kind;

// What one wait delivered, and how often.
struct Outcome {
    // Counts deliveries, so a test can tell a repeated callback from a single one; result alone
    // would just be overwritten.
    int calls = 0;
    std::optional<GoogleDriveResult<QUrl>> result;

    // The returned lambda captures this, so the Outcome must stay alive and in place while a wait
    // is pending.
    GoogleDriveLoopbackReceiver::CallbackHandler handler()
    {
        return [this](GoogleDriveResult<QUrl> delivered) {
            ++calls;
            result = std::move(delivered);
        };
    }
    // Gives false when nothing was delivered yet, when the result is a success, and when
    // oauthError finds no OAuth error in it, so a failed check does not say which of these
    // happened.
    bool isError(Kind kind) const
    {
        if (!result || result->ok())
            return false;
        const GoogleDriveOAuthError *error = oauthError(result->error());
        return error && error->kind == kind;
    }
};

// Sends raw bytes to the receiver and collects everything it answers until
// it closes the connection; the event loop runs meanwhile.
QByteArray exchange(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    QByteArray answer;
    // connectToHost returns before the connection exists, so the request is written once connected
    // fires.
    QObject::connect(&socket, &QTcpSocket::connected, &socket, [&] { socket.write(request); });
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { answer += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    // connectToHost has already moved the socket out of UnconnectedState, so reaching it again
    // means the exchange ended. A refused connection ends there too and gives an empty answer,
    // while a peer that stays open for 5 seconds gives "no close"; neither equals a page.
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000))
        return "no close";
    return answer + socket.readAll();
}

// The target goes in unescaped, which lets rows send broken percent-encoding or raw bytes that are
// not UTF-8.
QByteArray get(const QByteArray &target) { return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

} // namespace

class tst_GoogleDriveLoopbackReceiver : public QObject {
    Q_OBJECT
private slots:
    void pagesAreByteExact()
    {
        const QByteArray success = GoogleDriveLoopbackReceiver::successResponse();
        const QByteArray failure = GoogleDriveLoopbackReceiver::failureResponse();
        QVERIFY(success.startsWith("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 299\r\n"
                                   "Connection: close\r\n\r\n<!doctype html>"));
        QVERIFY(failure.startsWith("HTTP/1.1 200 OK\r\n"));
        QVERIFY(failure.contains("Content-Length: 352\r\n"));
        // The body starts four bytes after the index of the blank line, since "\r\n\r\n" is four
        // bytes long. Its size must equal the Content-Length above, so a change to the page text
        // has to change both numbers.
        QCOMPARE(success.size() - success.indexOf("\r\n\r\n") - 4, 299);
        QCOMPARE(failure.size() - failure.indexOf("\r\n\r\n") - 4, 352);
        QVERIFY(success.endsWith("<h1>Google Drive Request Complete</h1><p>You can close this browser tab and return to "
                                 "Quillstead.</p></body></html>"));
        QVERIFY(failure.contains("<title>Google Drive Sign-In Failed</title>"));
    }

    void requestTarget_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("target"); // null: none
        QTest::newRow("get") << QStringLiteral("GET /oauth2redirect?code=A&state=B HTTP/1.1\r\nHost: x\r\n\r\n")
                             << QStringLiteral("/oauth2redirect?code=A&state=B");
        QTest::newRow("post") << QStringLiteral("POST /oauth2redirect?x=1 HTTP/1.1\r\n\r\n") << QStringLiteral("/oauth2redirect?x=1");
        QTest::newRow("bare path") << QStringLiteral("GET /oauth2redirect HTTP/1.1\r\n") << QStringLiteral("/oauth2redirect");
        QTest::newRow("extra spaces") << QStringLiteral("GET   /oauth2redirect?a  HTTP/1.1\r\n") << QStringLiteral("/oauth2redirect?a");
        // The path must match as a whole: it may end there or go on with a query, but not with
        // more letters or another segment.
        QTest::newRow("longer path") << QStringLiteral("GET /oauth2redirectX HTTP/1.1\r\n") << QString();
        QTest::newRow("sub path") << QStringLiteral("GET /oauth2redirect/x?code=A HTTP/1.1\r\n") << QString();
        QTest::newRow("favicon") << QStringLiteral("GET /favicon.ico HTTP/1.1\r\n") << QString();
        QTest::newRow("root") << QStringLiteral("GET / HTTP/1.1\r\n") << QString();
        QTest::newRow("method only") << QStringLiteral("GET\r\n") << QString();
        QTest::newRow("no space") << QStringLiteral("GET/oauth2redirect\r\n") << QString();
        // The path inside is right, but the target has to begin with it, so a full URL is turned
        // down.
        QTest::newRow("absolute form") << QStringLiteral("GET http://evil/oauth2redirect?code=A HTTP/1.1\r\n") << QString();
    }

    void requestTarget()
    {
        QFETCH(QString, request);
        QFETCH(QString, target);
        const std::optional<QString> found = GoogleDriveLoopbackReceiver::requestTarget(request);
        // A null QString stands for no target, which is why the test is isNull and not isEmpty.
        QCOMPARE(found.has_value(), !target.isNull());
        if (found)
            QCOMPARE(*found, target);
    }

    void listensOnLoopbackAndDeliversTheCallbackOnce()
    {
        GoogleDriveLoopbackReceiver receiver;
        const auto port = receiver.start();
        QVERIFY(port);
        QVERIFY(*port > 0);
        Outcome outcome;
        receiver.waitForCallback(10s, outcome.handler());

        QCOMPARE(exchange(*port, get("/oauth2redirect?code=A%2FB&state=S")), GoogleDriveLoopbackReceiver::successResponse());
        QTRY_COMPARE(outcome.calls, 1);
        QVERIFY(outcome.result->ok());
        const QUrl url = outcome.result->value();
        QCOMPARE(url.scheme(), QStringLiteral("http"));
        QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
        // QUrl gives -1 when no port is set, so the delivered URL does not carry the port the
        // receiver listened on.
        QCOMPARE(url.port(), -1);
        QCOMPARE(url.path(), QStringLiteral("/oauth2redirect"));
        // The escape must come through untouched: %2F stays %2F and is not turned into a slash
        // before the query is parsed.
        QCOMPARE(url.query(QUrl::FullyEncoded), QStringLiteral("code=A%2FB&state=S"));
        QVERIFY(!receiver.isListening());

        // A second wait after the outcome was taken gets invalidCallback.
        Outcome second;
        receiver.waitForCallback(10s, second.handler());
        // Checked without QTRY because the handler runs inside waitForCallback when the receiver
        // has already finished.
        QCOMPARE(second.calls, 1);
        QVERIFY(second.isError(Kind::invalidCallback));
        QCOMPARE(outcome.calls, 1);
    }

    void unreadableFirstReadsGetTheFailurePage_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("favicon") << get("/favicon.ico");
        QTest::newRow("no target") << QByteArray("GET\r\n\r\n");
        // "zz" is not a pair of hex digits, so the escape cannot be decoded.
        QTest::newRow("bad percent-encoding") << get("/oauth2redirect?code=%zz&state=S");
        QTest::newRow("not UTF-8") << get("/oauth2redirect?code=\xff\xfe&state=S");
        // 9000 letters push the request line past 8192 bytes before its line end arrives.
        QTest::newRow("request line over 8192 bytes") << get("/oauth2redirect?code=" + QByteArray(9000, 'a'));
    }

    void unreadableFirstReadsGetTheFailurePage()
    {
        QFETCH(QByteArray, request);
        GoogleDriveLoopbackReceiver receiver;
        const quint16 port = *receiver.start();
        QCOMPARE(exchange(port, request), GoogleDriveLoopbackReceiver::failureResponse());
        Outcome outcome;
        // The wait starts after the exchange is over, so the stored failure is delivered during
        // this call.
        receiver.waitForCallback(10s, outcome.handler());
        QCOMPARE(outcome.calls, 1);
        QVERIFY(outcome.isError(Kind::invalidCallback));
        QVERIFY(!receiver.isListening());
    }

    void pageReachesTheBrowserWhenTheOwnerDropsTheReceiverAtOnce_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<bool>("readable");
        QTest::newRow("callback") << QByteArray("/oauth2redirect?code=A&state=S") << true;
        QTest::newRow("unreadable") << QByteArray("/favicon.ico") << false;
    }

    // The owner deletes the receiver inside the outcome's handler; the page
    // written just before must still reach the browser whole.
    void pageReachesTheBrowserWhenTheOwnerDropsTheReceiverAtOnce()
    {
        QFETCH(QByteArray, target);
        QFETCH(bool, readable);
        // QPointer turns null when the object is deleted, so the last check proves that the
        // handler really destroyed the receiver.
        QPointer<GoogleDriveLoopbackReceiver> receiver = new GoogleDriveLoopbackReceiver;
        const quint16 port = *receiver->start();
        int calls = 0;
        receiver->waitForCallback(10s, [&](GoogleDriveResult<QUrl> result) {
            ++calls;
            QCOMPARE(result.ok(), readable);
            // This runs while the receiver is still inside its own delivery, so its code must not
            // touch its members once the handler has returned.
            delete receiver.data();
        });
        QCOMPARE(exchange(port, get(target)), readable ? GoogleDriveLoopbackReceiver::successResponse()
                                                       : GoogleDriveLoopbackReceiver::failureResponse());
        QCOMPARE(calls, 1);
        QVERIFY(receiver.isNull());
    }

    void earlyOutcomeWaitsForTheWait()
    {
        GoogleDriveLoopbackReceiver receiver;
        const quint16 port = *receiver.start();
        QCOMPARE(exchange(port, get("/oauth2redirect?code=A&state=S")), GoogleDriveLoopbackReceiver::successResponse());
        QTRY_VERIFY(receiver.isFinished());
        // A later connection changes nothing: the receiver no longer listens.
        QTcpSocket late;
        late.connectToHost(QHostAddress::LocalHost, port);
        // The connection attempt must fail, as the port was closed when the first exchange
        // finished.
        QVERIFY(!late.waitForConnected(1000));

        Outcome outcome;
        receiver.waitForCallback(10s, outcome.handler());
        QCOMPARE(outcome.calls, 1);
        QVERIFY(outcome.result->ok());
        QCOMPARE(outcome.result->value().query(), QStringLiteral("code=A&state=S"));
    }

    void emptyConnectionEndsTheExchange()
    {
        GoogleDriveLoopbackReceiver receiver;
        const quint16 port = *receiver.start();
        Outcome outcome;
        receiver.waitForCallback(10s, outcome.handler());
        {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(socket.waitForConnected(5000));
            // Closing without sending a byte counts as an unreadable callback. The outcome cannot
            // come from the time limit: QTRY_COMPARE gives up after 5 seconds by default, before
            // the 10 seconds are over, and a timeout would report authorizationCancelled.
            socket.disconnectFromHost();
        }
        QTRY_COMPARE(outcome.calls, 1);
        QVERIFY(outcome.isError(Kind::invalidCallback));
    }

    void timeLimitAndCancel()
    {
        // A connection that never sends does not hold the exchange open.
        GoogleDriveLoopbackReceiver silent;
        const quint16 port = *silent.start();
        QTcpSocket idle;
        idle.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(idle.waitForConnected(5000));
        Outcome timedOut;
        // The limit runs out even though a client is connected, and it is reported with the same
        // kind as a cancel.
        silent.waitForCallback(50ms, timedOut.handler());
        QTRY_COMPARE(timedOut.calls, 1);
        QVERIFY(timedOut.isError(Kind::authorizationCancelled));
        QVERIFY(!silent.isListening());

        GoogleDriveLoopbackReceiver cancelled;
        QVERIFY(cancelled.start());
        Outcome outcome;
        cancelled.waitForCallback(10s, outcome.handler());
        cancelled.cancel();
        // cancel() calls the handler before it returns, so no event loop is needed here. The
        // second cancel below must not call it again.
        QCOMPARE(outcome.calls, 1);
        QVERIFY(outcome.isError(Kind::authorizationCancelled));
        cancelled.cancel();
        QCOMPARE(outcome.calls, 1);

        // Cancelling a finished receiver keeps its outcome.
        GoogleDriveLoopbackReceiver finished;
        const quint16 finishedPort = *finished.start();
        // The page is ignored here; the exchange just brings the receiver to its finished state
        // before cancel() is called.
        exchange(finishedPort, get("/oauth2redirect?code=A&state=S"));
        QTRY_VERIFY(finished.isFinished());
        finished.cancel();
        Outcome kept;
        finished.waitForCallback(10s, kept.handler());
        // The stored success must win over the later cancel, so a sign-in that already came back
        // is not lost.
        QVERIFY(kept.result->ok());
    }
};

QUILLSTEAD_TEST_MAIN(tst_GoogleDriveLoopbackReceiver)
#include "tst_GoogleDriveLoopbackReceiver.moc"
