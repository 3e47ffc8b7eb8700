#pragma once

#include <QObject>

#include <functional>

// One request in flight. Its owner may follow the bytes moved and cancel it;
// a cancelled request answers its handler with GoogleDriveIntegrationError
// cancelled. It is deleted after the handler has run.
class GoogleDriveTransfer final : public QObject {
    Q_OBJECT
public:
    explicit GoogleDriveTransfer(QObject *parent = nullptr) : QObject(parent) {}

    void cancel();
    bool isCancelled() const { return m_cancelled; }
    // What cancel() does to the request once it is sent.
    void setAbort(std::function<void()> abort) { m_abort = std::move(abort); }

signals:
    // Bytes received (downloads and replies) or sent (uploads); total is -1 when unknown.
    void progress(qint64 done, qint64 total);

private:
    std::function<void()> m_abort;
    bool m_cancelled = false;
};
