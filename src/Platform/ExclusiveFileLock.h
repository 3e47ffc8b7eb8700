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

    explicit ExclusiveFileLock(const QString &path) : m_path(path) {}
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock &) = delete;
    ExclusiveFileLock &operator=(const ExclusiveFileLock &) = delete;

    // Never waits. The file is created when missing and stays when released.
    Outcome tryLock();
    // The errno of the last failed tryLock().
    int error() const { return m_error; }

private:
    QString m_path;
    int m_fd = -1;
    int m_error = 0;
};
