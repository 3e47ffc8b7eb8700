#include "support/TestEnvironment.h"

#include "Platform/ApplicationTermination.h"
#include "Utilities/Process/DetachedWork.h"

#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using FreedOn = std::shared_ptr<std::atomic<QThread *>>;

// Records the thread it is freed on.
struct Freed {
    explicit Freed(FreedOn on) : on(std::move(on)) {}
    Freed(const Freed &) = delete;
    ~Freed() { *on = QThread::currentThread(); }
    FreedOn on;
};

} // namespace

class DetachedWorkTest : public QObject {
    Q_OBJECT

private slots:
    // The work runs beside the main thread, its outcome reaches the main
    // thread, and it counts as work nothing waits for while it runs.
    void theOutcomeComesToTheMainThread()
    {
        QObject receiver;
        QSemaphore mayFinish;
        QThread *workedOn = nullptr;
        QThread *doneOn = nullptr;
        std::optional<int> outcome;
        const int before = ApplicationTermination::detachedWork();
        DetachedWork::run(
            &receiver,
            [&] {
                workedOn = QThread::currentThread();
                mayFinish.acquire();
                return 42;
            },
            [&](int value) {
                doneOn = QThread::currentThread();
                outcome = value;
            });
        QCOMPARE(ApplicationTermination::detachedWork(), before + 1);
        mayFinish.release();
        QTRY_COMPARE(outcome, std::optional<int>(42));
        QVERIFY(workedOn && workedOn != QThread::currentThread());
        QCOMPARE(doneOn, QThread::currentThread());
        QTRY_COMPARE(ApplicationTermination::detachedWork(), before);
    }

    // A receiver gone before the outcome is ready never hears of it, and what
    // the work made is freed on the worker, not the main thread.
    void aReceiverGoneMissesTheOutcome()
    {
        auto receiver = std::make_unique<QObject>();
        QSemaphore mayFinish;
        bool done = false;
        const auto freedOn = std::make_shared<std::atomic<QThread *>>(nullptr);
        DetachedWork::run(
            receiver.get(),
            [&mayFinish, freedOn] {
                mayFinish.acquire();
                return std::make_unique<Freed>(freedOn);
            },
            [&done](std::unique_ptr<Freed>) { done = true; });
        receiver.reset();
        mayFinish.release();
        QTRY_VERIFY(freedOn->load());
        QVERIFY(freedOn->load() != QThread::currentThread());
        QCoreApplication::processEvents();
        QVERIFY(!done);
    }

    // Work nothing waits on takes a tenth of a busy core; work the user waits
    // on keeps the interface's share, also once threads were lowered for the
    // other kind. Neither preempts the main thread when woken.
    void workTheUserWaitsOnKeepsAFairShare()
    {
        struct Priority {
            int nice = 0;
            int policy = 0;
        };
        // As many as the fewest threads a pool has (two cores, or one), or they wait for each other.
        constexpr int tasks = 2;
        const auto priorities = [](BackgroundPriority::Wait wait) {
            QMutex lock;
            QList<Priority> seen;
            QSemaphore started;
            QSemaphore mayFinish;
            // Held until all have started, so each runs on a thread of its own.
            for (int i = 0; i < tasks; ++i)
                DetachedWork::start([&] {
                    const Priority priority{getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), sched_getscheduler(0)};
                    {
                        const QMutexLocker locker(&lock);
                        seen.append(priority);
                    }
                    started.release();
                    mayFinish.acquire();
                }, wait);
            started.acquire(tasks);
            mayFinish.release(tasks);
            // Ended before what they use goes.
            const bool ended = QTest::qWaitFor([] { return DetachedWork::running() == 0; });
            return ended ? seen : QList<Priority>();
        };
        const int interfaceNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        const QList<Priority> unawaited = priorities(BackgroundPriority::Wait::none);
        QCOMPARE(unawaited.size(), tasks);
        for (const Priority &priority : unawaited) {
            QVERIFY2(priority.nice >= 10, qPrintable(QString::number(priority.nice)));
            QCOMPARE(priority.policy, SCHED_BATCH);
        }
        const QList<Priority> awaited = priorities(BackgroundPriority::Wait::user);
        QCOMPARE(awaited.size(), tasks);
        for (const Priority &priority : awaited) {
            QCOMPARE(priority.nice, interfaceNice);
            QCOMPARE(priority.policy, SCHED_BATCH);
        }
    }

    void disposeFreesBesideTheMainThread()
    {
        const auto freedOn = std::make_shared<std::atomic<QThread *>>(nullptr);
        DetachedWork::dispose(std::make_unique<Freed>(freedOn));
        QTRY_VERIFY(freedOn->load());
        QVERIFY(freedOn->load() != QThread::currentThread());
    }
};

QUILLSTEAD_TEST_MAIN(DetachedWorkTest)
#include "tst_DetachedWork.moc"
