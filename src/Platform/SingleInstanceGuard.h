#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// One running application per user. The first instance holds a lock file and
// listens on a local socket; a later one asks it to reopen its main window.
class SingleInstanceGuard final : public QObject {
    Q_OBJECT
public:
    explicit SingleInstanceGuard(const QString &key, QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    // True when this process is the one instance. Otherwise the running
    // instance has been asked to reopen, and the caller should exit.
    bool acquire();

signals:
    void reopenRequested();

private:
    bool notifyRunningInstance() const;

    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
