#include "DetachedWork.h"

#include "BackgroundPriority.h"

#include "Platform/ApplicationTermination.h"

#include <QMetaObject>
#include <QMutex>
#include <QThread>
#include <QThreadPool>

#include <atomic>

namespace DetachedWork {

namespace {

QThreadPool *newPool()
{
    auto *created = new QThreadPool;
    created->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    return created;
}

// One pool for each kind of work: a thread once lowered for work nothing
// waits on cannot be raised again. Never destroyed: a pool's destructor
// would wait for its tasks.
QThreadPool &pool(BackgroundPriority::Wait wait)
{
    static QThreadPool *unawaited = newPool();
    static QThreadPool *awaited = newPool();
    return wait == BackgroundPriority::Wait::user ? *awaited : *unawaited;
}

std::atomic<int> runningCount = 0;

} // namespace

void start(std::function<void()> work, BackgroundPriority::Wait wait)
{
    ++runningCount;
    ApplicationTermination::detachedWorkStarted();
    pool(wait).start([work = std::move(work), wait] {
        BackgroundPriority::applyToCurrentThread(wait);
        work();
        ApplicationTermination::detachedWorkEnded();
        --runningCount;
    });
}

int running()
{
    return runningCount.load();
}

struct Delivery::State {
    QMutex lock;
    QObject *receiver = nullptr;
    QMetaObject::Connection watch;
};

Delivery::Delivery(QObject *receiver)
    : m_state(std::make_shared<State>())
{
    m_state->receiver = receiver;
    // Direct: the receiver's thread clears it as the receiver goes, under the
    // lock a post holds, so nothing is queued on an object being destroyed.
    m_state->watch = QObject::connect(receiver, &QObject::destroyed, receiver, [state = m_state] {
        const QMutexLocker locker(&state->lock);
        state->receiver = nullptr;
    }, Qt::DirectConnection);
}

Delivery::~Delivery()
{
    QObject::disconnect(m_state->watch);
}

void Delivery::post(std::function<void()> call)
{
    const QMutexLocker locker(&m_state->lock);
    if (m_state->receiver)
        QMetaObject::invokeMethod(m_state->receiver, std::move(call), Qt::QueuedConnection);
}

} // namespace DetachedWork
