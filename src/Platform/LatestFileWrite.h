#pragma once

#include "Result.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QThreadPool>
#include <QWaitCondition>

#include <optional>

// Writes one file atomically on a thread of its own, so the disk's flush
// never holds the caller. Bytes handed over while a write runs wait for it;
// only the latest of them is written after it.
class LatestFileWrite final {
public:
    LatestFileWrite(QString path, QString within);
    ~LatestFileWrite();
    LatestFileWrite(const LatestFileWrite &) = delete;
    LatestFileWrite &operator=(const LatestFileWrite &) = delete;

    void write(QByteArray bytes);
    // Blocks until the latest bytes are on disk; the last write's failure,
    // if it failed: an older one is mended by the newer bytes.
    Status waitForWrites();

private:
    void writeLatest();

    const QString m_path;
    const QString m_within;
    QMutex m_mutex;
    std::optional<QByteArray> m_latest;
    bool m_running = false;
    Status m_failure;
    QWaitCondition m_finished;
    // Last: it goes first, once its thread has let go of the members above.
    QThreadPool m_writer;
};
