#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QSocketNotifier;

// One running application per user and data folders. The first instance
// holds a lock file and listens on a Unix-domain socket, both in the user's
// private runtime folder; a later launch on the same data folders asks it to
// reopen its main window. Launches on other data folders (another HOME or XDG
// data folder) run side by side. Plain sockets keep the network library from
// loading at launch.
class SingleInstanceGuard final : public QObject {
    Q_OBJECT
public:
    // `dataFolders`: the folders the instance writes, as they resolve now.
    SingleInstanceGuard(const QString &key, const QStringList &dataFolders, QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    // True when this process is the one instance. Otherwise the running
    // instance has been asked to reopen (a line says so), and the caller
    // should exit.
    bool acquire();

    // The lock file and socket name's base: the key, the user and the data folders.
    QString instanceKey() const { return m_key; }

signals:
    void reopenRequested();

private:
    struct Caller;

    bool notifyRunningInstance() const;
    bool listen();
    void acceptCallers();
    void readCaller(Caller *caller);
    void dropCaller(Caller *caller);

    QString m_key;
    QString m_socketPath;
    int m_lockFile = -1;
    int m_listener = -1;
    QSocketNotifier *m_listenerNotifier = nullptr;
    std::vector<std::unique_ptr<Caller>> m_callers;
};
