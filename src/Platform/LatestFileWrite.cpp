/*
 * Hands bytes through a one-place slot to a single pool task, which writes until it finds the slot
 * empty. The mutex guards the slot, the running flag and the last status, and is let go during the
 * disk work so write() need not wait for it.
 */
#include "LatestFileWrite.h"

#include "AtomicFile.h"

#include <QDir>

#include <utility>

LatestFileWrite::LatestFileWrite(QString path, QString within)
    : m_path(std::move(path)), m_within(std::move(within))
{
    m_writer.setMaxThreadCount(1);
}

LatestFileWrite::~LatestFileWrite()
{
    // What failed here was reported by its owner's last wait, or not asked for.
    static_cast<void>(waitForWrites());
}

void LatestFileWrite::write(QByteArray bytes)
{
    QMutexLocker lock(&m_mutex);
    m_latest = std::move(bytes);
    if (m_running)
        return;
    m_running = true;
    m_writer.start([this] { writeLatest(); });
}

void LatestFileWrite::writeLatest()
{
    QMutexLocker lock(&m_mutex);
    while (m_latest) {
        const QByteArray bytes = *std::exchange(m_latest, std::nullopt);
        lock.unlock();
        QDir().mkpath(m_within);
        Status status = AtomicFile::write(m_path, bytes, m_within);
        lock.relock();
        m_failure = std::move(status);
    }
    // Cleared under the lock that found the slot empty, so no write() can slip in between and be
    // left without a task.
    m_running = false;
    m_finished.wakeAll();
}

Status LatestFileWrite::waitForWrites()
{
    // Not QThreadPool::waitForDone(), which also ends the pool's thread.
    QMutexLocker lock(&m_mutex);
    while (m_running)
        m_finished.wait(&m_mutex);
    // Reported once: a second call without a new write returns success.
    return std::exchange(m_failure, Status());
}
