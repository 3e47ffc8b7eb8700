#include "Utilities/Process/SliceTurn.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <utility>

// The jobs waiting, and the timer that gives the first of them its turn.
class SliceTurnQueue final : public QObject {
public:
    // Gone with the application, with its timer.
    static QPointer<SliceTurnQueue> &existing()
    {
        static QPointer<SliceTurnQueue> queue;
        return queue;
    }

    static SliceTurnQueue &instance()
    {
        if (!existing())
            existing() = new SliceTurnQueue(QCoreApplication::instance());
        return *existing();
    }

    ~SliceTurnQueue() override
    {
        for (SliceTurn *turn : std::as_const(m_waiting))
            turn->m_waiting = false;
    }

    void add(SliceTurn *turn)
    {
        m_waiting.append(turn);
        if (!m_running && !m_timer.isActive())
            startTimer();
    }

    void remove(SliceTurn *turn)
    {
        m_waiting.removeOne(turn);
        if (m_waiting.isEmpty()) {
            m_timer.stop();
            m_yielded = false;
        }
    }

private:
    explicit SliceTurnQueue(QObject *parent) : QObject(parent)
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, &SliceTurnQueue::runFirst);
    }

    void startTimer()
    {
        m_timer.start();
        m_sinceStarted.start();
    }

    void runFirst()
    {
        if (m_waiting.isEmpty())
            return;
        // Other work ran since the timer was started, most often the paint
        // after the last slice, posted in the same turn as this timer fell
        // due: the slice waits a turn rather than hold the loop for both.
        // Once only, so that a loop busy every turn still gets its slices.
        if (!m_yielded && m_sinceStarted.nsecsElapsed() > busyNanoseconds) {
            m_yielded = true;
            startTimer();
            return;
        }
        m_yielded = false;
        SliceTurn *turn = m_waiting.takeFirst();
        turn->m_waiting = false;
        // A copy: the slice may end the job that owns the turn.
        const std::function<void()> slice = turn->m_slice;
        m_running = true;
        slice();
        m_running = false;
        // Started once the slice is over, so that other timers that fell
        // due during it run before the next slice.
        if (!m_waiting.isEmpty())
            startTimer();
    }

    static constexpr qint64 busyNanoseconds = 2'000'000;

    QList<SliceTurn *> m_waiting;
    QTimer m_timer;
    QElapsedTimer m_sinceStarted;
    bool m_yielded = false;
    bool m_running = false;
};

SliceTurn::SliceTurn(std::function<void()> slice) : m_slice(std::move(slice)) {}

SliceTurn::~SliceTurn()
{
    stop();
}

void SliceTurn::start()
{
    if (m_waiting)
        return;
    m_waiting = true;
    SliceTurnQueue::instance().add(this);
}

void SliceTurn::stop()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    if (SliceTurnQueue *queue = SliceTurnQueue::existing())
        queue->remove(this);
}
