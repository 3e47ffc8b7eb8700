#pragma once

#include "BrainMapLayoutState.h"

#include <QObject>

#include <atomic>
#include <memory>

template <typename T>
class QFutureWatcher;

// One layout run: hands the engine one chunk at a time on the shared thread
// pool and reports back on the thread that owns it, with its generation. The
// owner never waits for a chunk: cancelling (or destroying the run) sets a
// flag the engine checks between ticks and drops whatever is still computing.
class BrainMapLayoutRun final : public QObject {
    Q_OBJECT
public:
    // A run settles once the mean speed is below this after more than
    // settleTickCount ticks in all.
    static constexpr double settleVelocity = 0.035;
    static constexpr int settleTickCount = 40;

    BrainMapLayoutRun(quint64 generation, BrainMapLayoutState state, int maxIterations, int chunkSize,
                      bool publishesIntermediateFrames, QObject *parent = nullptr);
    ~BrainMapLayoutRun() override;

    quint64 generation() const { return m_generation; }
    // Starts the first chunk; a run of no iterations finishes at once.
    void start();
    void cancel();

signals:
    // Positions to show: after every chunk with intermediate frames, else at
    // the end of the run (or once it settles or diverges).
    void frameReady(quint64 generation, const BrainMapLayoutState &state);
    void finished(quint64 generation, const BrainMapLayoutState &state);

private:
    void startChunk();
    void chunkDone();

    quint64 m_generation;
    BrainMapLayoutState m_state;
    int m_remaining;
    int m_chunkSize;
    int m_step = 0;
    bool m_publishesIntermediateFrames;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    QFutureWatcher<BrainMapLayoutState> *m_watcher = nullptr;
};
