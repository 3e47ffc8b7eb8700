/*
 * Fetches the update feed and turns the answer into an offer or a recorded error. m_reply names
 * the one current request: checkForUpdatesIfNeeded sets it, finish clears it and sorts the
 * outcome, and succeed or fail publishes it. Both store the offer first, then the error, then emit
 * checkFinished, so a slot on that signal sees the final state.
 */
#include "QuillsteadUpdateManager.h"

#include "Platform/MainThread.h"
#include "Platform/UserInteraction.h"
#include "QuillsteadInstalledVersion.h"
#include "QuillsteadUpdateManifest.h"
#include "QuillsteadUpdateService.h"

#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QtConcurrent/QtConcurrentRun>

QuillsteadUpdateManager::QuillsteadUpdateManager(const QUrl &manifestURL, QObject *parent)
    : QuillsteadUpdateChecker(parent), m_manifestURL(manifestURL), m_network(new QNetworkAccessManager(this))
{
}

QuillsteadUpdateManager::~QuillsteadUpdateManager()
{
    // Ends the transfer without reporting it.
    if (m_reply) {
        // abort() emits finished(), which would call finish on an object being destroyed, so the
        // connections go first.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void QuillsteadUpdateManager::checkForUpdatesOnceNetworkIsReady()
{
    assertMainThread();
    auto *ready = new QFutureWatcher<void>(this);
    // The check is not forced, so it does nothing if another one was started while the library
    // loaded.
    connect(ready, &QFutureWatcher<void>::finished, this, [this, ready] {
        ready->deleteLater();
        checkForUpdatesIfNeeded(false);
    });
    ready->setFuture(QtConcurrent::run([] { QSslSocket::supportsSsl(); }));
}

void QuillsteadUpdateManager::checkForUpdatesIfNeeded(bool force)
{
    assertMainThread();
    if (!force && m_hasChecked)
        return;
    // Set before the address test, so a refused address also uses up the one unforced check.
    m_hasChecked = true;
    if (m_reply) {
        // A superseded reply reports nothing.
        QNetworkReply *previous = m_reply;
        m_reply = nullptr;
        previous->disconnect(this);
        previous->abort();
        previous->deleteLater();
    }
    // finish leaves this flag standing; without the reset, a check after an oversized one would
    // fail as too large again.
    m_replyTooLarge = false;

    if (!QuillsteadUpdateService::isAcceptableFeedURL(m_manifestURL)) {
        fail(tr("The update feed address is not secure."));
        return;
    }
    QNetworkRequest request(m_manifestURL);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(m_timeoutMilliseconds);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    const auto guardSize = [this, reply](qint64 received, qint64 total) {
        if (reply != m_reply)
            return;
        // The total is -1 when the length is unknown; then only the received count can stop the
        // transfer. The flag is set before abort() because finish reads it.
        if (received > maximumFeedSize || total > maximumFeedSize) {
            m_replyTooLarge = true;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::downloadProgress, this, guardSize);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void QuillsteadUpdateManager::finish(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    // Cleared before any report, so isChecking() is false in the slots and one of them may start a
    // new check.
    m_reply = nullptr;

    // Tested first: a transfer cut off for its size also carries OperationCanceledError and would
    // be reported as timed out below.
    if (m_replyTooLarge) {
        fail(tr("The update feed is larger than %1 KiB.").arg(maximumFeedSize / 1024));
        return;
    }
    // Tested ahead of error(), since a 404 sets an error as well and the status would be lost.
    // Without an HTTP response it is invalid, and the error tests decide.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        fail(QStringLiteral("Update check returned HTTP %1.").arg(status.toInt()));
        return;
    }
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        fail(tr("The update check timed out."));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(reply->errorString());
        return;
    }
    // One byte past the limit is enough for succeed to tell: 65537 bytes are refused, 65536 pass.
    succeed(reply->read(maximumFeedSize + 1));
}

void QuillsteadUpdateManager::succeed(const QByteArray &body)
{
    if (body.size() > maximumFeedSize) {
        fail(tr("The update feed is larger than %1 KiB.").arg(maximumFeedSize / 1024));
        return;
    }
    const auto decoded = QuillsteadUpdateManifest::decode(body);
    if (const QString *reason = std::get_if<QString>(&decoded)) {
        fail(tr("The update check failed: %1.").arg(*reason));
        return;
    }
    const auto &manifest = std::get<QuillsteadUpdateManifest>(decoded);
    // The badge opens this address in the browser: only over https.
    if (manifest.downloadURL.scheme() != QLatin1String("https")) {
        fail(tr("The update feed's download address is not secure."));
        return;
    }
    setAvailableUpdate(QuillsteadUpdateService::availableUpdate(manifest, QuillsteadInstalledVersion::current()));
    setLastCheckError(std::nullopt);
    emit checkFinished();
}

void QuillsteadUpdateManager::fail(const QString &reason)
{
    // An offer found by an earlier check is withdrawn too.
    setAvailableUpdate(std::nullopt);
    setLastCheckError(reason);
    emit checkFinished();
}

void QuillsteadUpdateManager::openDownloadPage() const
{
    assertMainThread();
    if (!m_availableUpdate || m_availableUpdate->downloadURL.scheme() != QLatin1String("https"))
        return;
    UserInteraction::current().openUrl(m_availableUpdate->downloadURL);
}

void QuillsteadUpdateManager::setAvailableUpdate(const std::optional<QuillsteadAvailableUpdate> &update)
{
    if (m_availableUpdate == update)
        return;
    m_availableUpdate = update;
    emit availableUpdateChanged();
}

void QuillsteadUpdateManager::setLastCheckError(const std::optional<QString> &error)
{
    if (m_lastCheckError == error)
        return;
    m_lastCheckError = error;
    emit lastCheckErrorChanged();
}
