#pragma once

#include <QString>

// An advisory lock on a file that one holder at a time may take, whether the
// other holder is this process or another. The system drops it when its
// holder ends, however it ends, so a crash leaves no stale lock behind.
class ExclusiveFileLock {
public:
    enum class Outcome {
        acquired,
        // Someone else holds it.
        held,
        // The file could not be created or opened; see error().
        failed,
    };

    // The lock file is one of the app's own inside `within` (see
    // WriteDestination): a link in its place, dangling or not, is replaced,
    // never followed.
    ExclusiveFileLock(const QString &path, const QString &within) : m_path(path), m_within(within) {}
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock &) = delete;
    ExclusiveFileLock &operator=(const ExclusiveFileLock &) = delete;

    // Never waits. The file is created when missing and stays when released.
    Outcome tryLock();
    // The errno of the last failed tryLock(); 0 when it was refused for
    // another reason, such as a folder that leads elsewhere.
    int error() const { return m_error; }
    // That failure in words.
    QString errorDescription() const { return m_errorDescription; }

private:
    QString m_path;
    QString m_within;
    int m_fd = -1;
    int m_error = 0;
    QString m_errorDescription;
};
