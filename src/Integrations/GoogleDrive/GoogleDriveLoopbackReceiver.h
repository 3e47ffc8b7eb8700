#pragma once

#include "Integrations/GoogleDrive/GoogleDriveError.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;
class QTimer;

// A one-shot HTTP endpoint on 127.0.0.1 for the browser's OAuth redirect.
// It answers the first request with a small page, hands its target back once
// as a URL (or an error), and stops listening. The query is not parsed here.
class GoogleDriveLoopbackReceiver final : public QObject {
    Q_OBJECT
public:
    using CallbackHandler = std::function<void(GoogleDriveResult<QUrl>)>;
    // Judges a readable redirect before its page is written: absent when it
    // answers the request, else why not, in one fixed sentence of ours.
    using CallbackCheck = std::function<std::optional<QString>(const QUrl &)>;

    static constexpr const char *path = "/oauth2redirect";
    static constexpr qint64 maximumRequestBytes = 8192;
    // How long an answered connection may take to flush its page and close.
    static constexpr std::chrono::seconds answeredConnectionLimit{10};

    explicit GoogleDriveLoopbackReceiver(QObject *parent = nullptr);
    ~GoogleDriveLoopbackReceiver() override;

    // Listens on the loopback address only, on a port the system picks.
    GoogleDriveResult<quint16> start();

    // Calls the handler exactly once: with the first readable request's URL,
    // or with invalidCallback, or with authorizationCancelled when the time
    // limit passes or cancel() comes first. An outcome that arrived before the
    // wait is delivered at once; a second wait gets invalidCallback.
    void waitForCallback(std::chrono::milliseconds timeLimit, CallbackHandler handler);

    // Finishes with authorizationCancelled; no effect once finished.
    void cancel();
    // Without one, every readable redirect gets the success page.
    void setCallbackCheck(CallbackCheck check) { m_check = std::move(check); }

    bool isListening() const;
    bool isFinished() const { return m_didFinish; }

    // The exact bytes written to the browser.
    static QByteArray httpResponse(const QString &title, const QString &body);
    static QByteArray successResponse();
    // The sign-in failed page, saying why.
    static QByteArray failureResponse(const QString &reason = unreadableResponse());
    static QString unreadableResponse();

    // The accepted target of a request's first read: "/oauth2redirect" alone
    // or followed by "?"; absent otherwise.
    static std::optional<QString> requestTarget(const QString &request);

private:
    void acceptConnections();
    void handle(QTcpSocket *socket, const QByteArray &firstRead);
    void finish(GoogleDriveResult<QUrl> outcome);

    QTcpServer *m_server = nullptr;
    QTimer *m_timeLimit = nullptr;
    CallbackHandler m_waiter;
    std::optional<GoogleDriveResult<QUrl>> m_pendingResult;
    CallbackCheck m_check;
    bool m_didFinish = false;
    bool m_waitStarted = false;
};
