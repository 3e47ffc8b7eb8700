#pragma once

#include "QuillsteadUpdateChecker.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Asks the update feed, once per run, whether a newer build exists, and
// publishes the offer. It never installs anything and never interrupts the
// user: a failure is only recorded in lastCheckError(). Main thread only.
class QuillsteadUpdateManager final : public QuillsteadUpdateChecker {
    Q_OBJECT
public:
    // Bodies past this size are refused: a manifest is a few hundred bytes.
    static constexpr qint64 maximumFeedSize = 64 * 1024;
    static constexpr int defaultTimeoutMilliseconds = 8000;

    explicit QuillsteadUpdateManager(const QUrl &manifestURL, QObject *parent = nullptr);
    ~QuillsteadUpdateManager() override;

    const std::optional<QuillsteadAvailableUpdate> &availableUpdate() const override { return m_availableUpdate; }
    const std::optional<QString> &lastCheckError() const { return m_lastCheckError; }
    QUrl manifestURL() const { return m_manifestURL; }
    bool hasChecked() const { return m_hasChecked; }
    bool isChecking() const { return !m_reply.isNull(); }

    // Starts a check unless one was started already and `force` is false; a
    // forced check replaces the running one.
    void checkForUpdatesIfNeeded(bool force);
    // Started once the TLS library has been loaded on a worker thread:
    // loading it with the first request would stall the main thread for tens
    // of milliseconds just after the window appears.
    void checkForUpdatesOnceNetworkIsReady() override;
    void openDownloadPage() const override;

    // How long a stalled transfer may take (tests).
    void setTransferTimeout(int milliseconds) { m_timeoutMilliseconds = milliseconds; }

private:
    void finish(QNetworkReply *reply);
    void succeed(const QByteArray &body);
    void fail(const QString &reason);
    void setAvailableUpdate(const std::optional<QuillsteadAvailableUpdate> &update);
    void setLastCheckError(const std::optional<QString> &error);

    QUrl m_manifestURL;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    bool m_hasChecked = false;
    bool m_replyTooLarge = false;
    int m_timeoutMilliseconds = defaultTimeoutMilliseconds;
    std::optional<QuillsteadAvailableUpdate> m_availableUpdate;
    std::optional<QString> m_lastCheckError;
};
