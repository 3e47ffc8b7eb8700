#pragma once

#include "AppState.h"

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <deque>

// Reads the files of one import in their order on a thread of its own
// (AppState::readImportFile) and converts them there as far as it can
// (AppState::convertImportFile), staying a bounded number of files and bytes
// ahead of the main thread, which takes what is read. Made, fed and read on
// the main thread.
class ImportFileReader final : public QObject {
    Q_OBJECT
public:
    struct Read {
        QString path;
        Result<AppState::ImportFileRead> file;
    };

    explicit ImportFileReader(QStringList paths);
    // Stops as stop() does.
    ~ImportFileReader() override;

    qsizetype count() const { return m_paths.size(); }
    // The files read since the last take, in order; reading goes on.
    std::deque<Read> take();
    // Every file is read and taken.
    bool isDone() const;
    // Ends the reading once the file being read is done, waiting for it.
    void stop();

signals:
    // Reads wait in take(); emitted once until they are taken.
    void readsReady();

private:
    // On the worker: reads the next files until enough wait or none is left.
    void readAhead();
    // With the lock held: starts the worker when there is room and a file left.
    void startIfRoom();

    const QStringList m_paths;
    mutable QMutex m_mutex;
    // The next path to read.
    qsizetype m_next = 0;
    std::deque<Read> m_read;
    qint64 m_bytesWaiting = 0;
    bool m_running = false;
    bool m_stopping = false;
    // Last: it goes first, once its thread has let go of the members above.
    QThreadPool m_worker;
};
