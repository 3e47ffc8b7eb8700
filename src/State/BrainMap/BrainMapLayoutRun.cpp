/*
 * Drives a layout chunk by chunk: a worker computes one chunk, its result comes back through the
 * watcher, is published, and the next chunk goes out until the ticks run out, the layout settles
 * or it diverges. The state is moved into the worker, so m_state holds nothing usable between
 * startChunk() and the taking of the result in chunkDone(). The cancel flag is shared with the
 * worker, since a chunk may outlive the run that started it.
 */
#include "BrainMapLayoutRun.h"

#include "BrainMapLayoutEngine.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

BrainMapLayoutRun::BrainMapLayoutRun(quint64 generation, BrainMapLayoutState state, int maxIterations,
                                     int chunkSize, bool publishesIntermediateFrames, QObject *parent)
    : QObject(parent)
    , m_generation(generation)
    , m_state(std::move(state))
    , m_remaining(std::max(maxIterations, 0))
    , m_chunkSize(std::max(chunkSize, 1))
    , m_publishesIntermediateFrames(publishesIntermediateFrames)
    , m_cancelled(std::make_shared<std::atomic<bool>>(false))
{
}

BrainMapLayoutRun::~BrainMapLayoutRun()
{
    // The chunk still computing ends at its next tick; its result is dropped
    // with the watcher.
    cancel();
}

void BrainMapLayoutRun::start()
{
    if (m_remaining < 1) {
        // Sent from inside start(), so listeners must be connected before that call.
        emit finished(m_generation, m_state);
        return;
    }
    startChunk();
}

void BrainMapLayoutRun::cancel()
{
    m_cancelled->store(true);
    if (m_watcher)
        m_watcher->disconnect(this);
}

void BrainMapLayoutRun::startChunk()
{
    // The last chunk may be shorter: 20 ticks in chunks of 8 run as 8, 8 and 4.
    m_step = std::min(m_remaining, m_chunkSize);
    if (!m_watcher) {
        m_watcher = new QFutureWatcher<BrainMapLayoutState>(this);
        connect(m_watcher, &QFutureWatcherBase::finished, this, &BrainMapLayoutRun::chunkDone);
    }
    // The worker owns the arrays for the chunk; they come back with its result.
    m_watcher->setFuture(QtConcurrent::run(
        [state = std::move(m_state), step = m_step, cancelled = m_cancelled]() mutable {
            return BrainMapLayoutEngine::runChunk(std::move(state), step, cancelled.get());
        }));
}

void BrainMapLayoutRun::chunkDone()
{
    if (m_cancelled->load())
        return;
    m_state = m_watcher->future().takeResult();
    m_remaining -= m_step;
    const bool slow = m_state.averageVelocity < settleVelocity;
    if (m_publishesIntermediateFrames || m_remaining == 0 || slow || m_state.diverged)
        emit frameReady(m_generation, m_state);
    // Whoever applied the frame may have cancelled the run.
    if (m_cancelled->load())
        return;
    // Slowness alone doesn't end the run while the count is still low, as nodes can start at rest.
    if (m_remaining < 1 || m_state.diverged || (slow && m_state.tickCount > settleTickCount)) {
        emit finished(m_generation, m_state);
        return;
    }
    startChunk();
}
