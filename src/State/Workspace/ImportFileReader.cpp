/*
 * Passes files from one worker task to the main thread through a queue guarded by one mutex.
 * readAhead() fills the queue until it is full, the paths run out or a stop is asked for; take()
 * empties it and starts the worker again through startIfRoom(). Files are read and converted with
 * the mutex released, so take() and isDone() wait only for short bookkeeping.
 */
#include "ImportFileReader.h"

#include "Utilities/Process/BackgroundPriority.h"

#include <QMutexLocker>

namespace {

// Enough to keep the main thread busy for many slices, little enough that a
// cancel drops little work and a folder of big files holds little memory.
constexpr size_t maxReadsWaiting = 64;
constexpr qint64 maxBytesWaiting = 64 * 1024 * 1024;

qint64 heldBytes(const Result<AppState::ImportFileRead> &file)
{
    // A failed read counts as 0 bytes, so only maxReadsWaiting holds a run of failures back.
    if (!file)
        return 0;
    qint64 bytes = file->richBytes.size();
    if (const std::optional<AppState::ImportedNotePayload> &payload = file->payload) {
        bytes += qint64(payload->body.size()) * qint64(sizeof(QChar));
        bytes += payload->bodyRTF.value_or(QByteArray()).size() + payload->richContentPayload.value_or(QByteArray()).size();
    }
    return bytes;
}

} // namespace

ImportFileReader::ImportFileReader(QStringList paths) : m_paths(std::move(paths))
{
    m_worker.setMaxThreadCount(1);
    QMutexLocker lock(&m_mutex);
    startIfRoom();
}

ImportFileReader::~ImportFileReader()
{
    stop();
}

std::deque<ImportFileReader::Read> ImportFileReader::take()
{
    QMutexLocker lock(&m_mutex);
    std::deque<Read> taken = std::exchange(m_read, {});
    m_bytesWaiting = 0;
    startIfRoom();
    return taken;
}

bool ImportFileReader::isDone() const
{
    QMutexLocker lock(&m_mutex);
    return m_next == m_paths.size() && m_read.empty();
}

void ImportFileReader::stop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
    }
    // The lock is let go first: readAhead() needs it to store its file and end, so waiting with it
    // held would never return.
    m_worker.waitForDone();
}

void ImportFileReader::startIfRoom()
{
    if (m_running || m_stopping || m_next == m_paths.size() || m_read.size() >= maxReadsWaiting
        || m_bytesWaiting >= maxBytesWaiting)
        return;
    m_running = true;
    m_worker.start([this] { readAhead(); });
}

void ImportFileReader::readAhead()
{
    BackgroundPriority::applyToCurrentThread();
    QMutexLocker lock(&m_mutex);
    // Room is checked before a file's size is known, so the last one may overshoot: with 63 MiB
    // waiting, a 10 MiB file is still read.
    while (!m_stopping && m_next < m_paths.size() && m_read.size() < maxReadsWaiting
           && m_bytesWaiting < maxBytesWaiting) {
        const QString path = m_paths.at(m_next);
        lock.unlock();
        Result<AppState::ImportFileRead> file = AppState::readImportFile(path);
        AppState::convertImportFile(file);
        lock.relock();
        // Moved on under the same lock as the push, so isDone() cannot see every path used and an
        // empty queue while the last file is still being converted.
        ++m_next;
        const bool announce = m_read.empty();
        m_bytesWaiting += heldBytes(file);
        m_read.push_back({path, std::move(file)});
        if (announce)
            emit readsReady();
    }
    // Cleared under the lock that covered the loop's last check, so a take() that makes room
    // afterwards finds no worker running and starts one.
    m_running = false;
}
