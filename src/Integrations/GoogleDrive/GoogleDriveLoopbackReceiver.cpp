/*
 * Runs a one-shot exchange around a local TCP server. start() opens the port, a connection is
 * judged in handle(), and that, the timer, cancel() or a failed listen all end in finish(), which
 * lets only the first outcome through. The outcome goes straight to the waiting handler, or is
 * kept until waitForCallback() asks for it, so the redirect may arrive before the wait. A handler
 * may delete the receiver, so it is called only after the receiver's state is settled.
 */
#include "GoogleDriveLoopbackReceiver.h"

#include "Integrations/GoogleDrive/GoogleDriveError.h"

#include <QHostAddress>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

const char *judgedProperty = "quillsteadJudged";

} // namespace

GoogleDriveLoopbackReceiver::GoogleDriveLoopbackReceiver(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_timeLimit(new QTimer(this))
{
    m_timeLimit->setSingleShot(true);
    connect(m_timeLimit, &QTimer::timeout, this,
            [this] { finish(oauthFailure(GoogleDriveOAuthError::Kind::authorizationCancelled)); });
    connect(m_server, &QTcpServer::newConnection, this, &GoogleDriveLoopbackReceiver::acceptConnections);
}

GoogleDriveLoopbackReceiver::~GoogleDriveLoopbackReceiver() = default;

GoogleDriveResult<quint16> GoogleDriveLoopbackReceiver::start()
{
    // Bound to 127.0.0.1 only: no other host can reach the redirect.
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        // The failure is both returned and recorded as the outcome, so a later waitForCallback()
        // delivers it instead of waiting for a redirect that cannot come.
        GoogleDriveError error = GoogleDriveListenerError{m_server->errorString()};
        finish(error);
        return error;
    }
    return m_server->serverPort();
}

bool GoogleDriveLoopbackReceiver::isListening() const { return m_server->isListening(); }

void GoogleDriveLoopbackReceiver::acceptConnections()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // A pending socket belongs to the server by default; as a child of the receiver it is
        // deleted with it, unless handle() has released it first.
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Each connection is judged on its first read alone.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (socket->property(judgedProperty).toBool())
                return;
            // Set before handle(), since closing the socket there can emit disconnected, and that
            // handler must find the socket already judged.
            socket->setProperty(judgedProperty, true);
            handle(socket, socket->read(maximumRequestBytes));
        });
        // A peer that leaves without sending anything is judged as an empty request, which gives
        // invalidCallback.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (socket->property(judgedProperty).toBool())
                return;
            socket->setProperty(judgedProperty, true);
            handle(socket, {});
        });
    }
}

std::optional<QString> GoogleDriveLoopbackReceiver::requestTarget(const QString &request)
{
    // "GET /oauth2redirect?code=a HTTP/1.1" splits into three pieces, of which the second is the
    // target; the method is not looked at.
    const QString requestLine = request.section(QLatin1String("\r\n"), 0, 0);
    const QStringList pieces = requestLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    const QString &target = pieces.at(1);
    const QLatin1String accepted(path);
    // Asking for "?" right after the path keeps out "/oauth2redirectX", which a bare prefix test
    // would let in.
    if (target == accepted || target.startsWith(QString(accepted) + QLatin1Char('?')))
        return target;
    return std::nullopt;
}

void GoogleDriveLoopbackReceiver::handle(QTcpSocket *socket, const QByteArray &firstRead)
{
    std::optional<QUrl> url;
    // A read that filled the whole buffer without ending the request line is
    // larger than any redirect; it is refused rather than judged cut short.
    const bool oversized = firstRead.size() >= maximumRequestBytes && !firstRead.contains("\r\n");
    if (!firstRead.isEmpty() && !oversized) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        // The conversion runs when the result becomes a QString, so hasError() has to be asked
        // after this line.
        const QString text = decoder.decode(firstRead);
        if (!decoder.hasError()) {
            if (const std::optional<QString> target = requestTarget(text)) {
                // The target is only a path and query, so a host is put in front to make a full
                // URL; the port is left out.
                const QUrl candidate(QStringLiteral("http://127.0.0.1") + *target, QUrl::StrictMode);
                if (candidate.isValid())
                    url = candidate;
            }
        }
    }

    // An answered connection lives on its own until its page is flushed and
    // closed: the owner usually tears the receiver down in the outcome's
    // handler, and a socket deleted with it would leave the browser with an
    // empty reply.
    socket->setParent(nullptr);
    if (socket->state() == QAbstractSocket::ConnectedState) {
        // The check chooses only the page: a refused redirect is still passed to finish() as a
        // URL, with no word of the refusal.
        const std::optional<QString> refused = url && m_check ? m_check(*url) : std::nullopt;
        socket->write(!url ? failureResponse() : refused ? failureResponse(*refused) : successResponse());
        socket->disconnectFromHost();
        // With the socket as its context, the timer does nothing if the socket is gone before the
        // limit.
        QTimer::singleShot(answeredConnectionLimit, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
    } else {
        socket->deleteLater();
    }
    if (url)
        finish(*url);
    else
        finish(oauthFailure(GoogleDriveOAuthError::Kind::invalidCallback));
}

void GoogleDriveLoopbackReceiver::finish(GoogleDriveResult<QUrl> outcome)
{
    // A late timeout, a second connection or a repeated cancel() stops here.
    if (m_didFinish)
        return;
    m_didFinish = true;
    m_timeLimit->stop();
    m_server->close();
    if (m_waiter) {
        // Moved to a local because the handler may delete the receiver: the callable must outlive
        // that, and no member may be touched after the call.
        CallbackHandler waiter = std::move(m_waiter);
        m_waiter = nullptr;
        waiter(std::move(outcome));
    } else {
        m_pendingResult = std::move(outcome);
    }
}

void GoogleDriveLoopbackReceiver::waitForCallback(std::chrono::milliseconds timeLimit, CallbackHandler handler)
{
    // Only the second caller gets this error; the first wait goes on undisturbed.
    if (m_waitStarted) {
        handler(oauthFailure(GoogleDriveOAuthError::Kind::invalidCallback));
        return;
    }
    m_waitStarted = true;
    if (m_pendingResult) {
        GoogleDriveResult<QUrl> outcome = std::move(*m_pendingResult);
        m_pendingResult.reset();
        handler(std::move(outcome));
        return;
    }
    if (m_didFinish) {
        handler(oauthFailure(GoogleDriveOAuthError::Kind::invalidCallback));
        return;
    }
    m_waiter = std::move(handler);
    // The limit counts from the wait, not from start().
    m_timeLimit->start(timeLimit);
}

void GoogleDriveLoopbackReceiver::cancel() { finish(oauthFailure(GoogleDriveOAuthError::Kind::authorizationCancelled)); }

QByteArray GoogleDriveLoopbackReceiver::httpResponse(const QString &title, const QString &body)
{
    // The two texts are fixed sentences of ours, never request data.
    const QByteArray page = (QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>") + title
                             + QStringLiteral("</title></head><body style=\"font-family:-apple-system,BlinkMacSystemFont,"
                                              "sans-serif;padding:32px;\"><h1>")
                             + title + QStringLiteral("</h1><p>") + body + QStringLiteral("</p></body></html>"))
                                .toUtf8();
    // Content-Length counts bytes, not characters, so it is taken from the page after its UTF-8
    // encoding. The status is 200 for the failure page too.
    return QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ")
        + QByteArray::number(page.size()) + QByteArrayLiteral("\r\nConnection: close\r\n\r\n") + page;
}

QByteArray GoogleDriveLoopbackReceiver::successResponse()
{
    return httpResponse(QStringLiteral("Google Drive Request Complete"),
                        QStringLiteral("You can close this browser tab and return to Quillstead."));
}

QByteArray GoogleDriveLoopbackReceiver::failureResponse(const QString &reason)
{
    // The reason must end with its own full stop, as the next sentence is joined on with just a
    // space.
    return httpResponse(QStringLiteral("Google Drive Sign-In Failed"),
                        reason + QStringLiteral(" You can close this browser tab and try again in Quillstead."));
}

QString GoogleDriveLoopbackReceiver::unreadableResponse()
{
    return QStringLiteral("Quillstead could not read the authorization response.");
}
