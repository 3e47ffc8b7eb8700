#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

// Counts the turns of the event loop through a timer, of 10 ms unless told
// (0 ticks at every turn), and keeps the longest wait between two of them:
// how long the window held.
class TurnGaps final : public QObject {
public:
    explicit TurnGaps(int intervalMilliseconds = 10)
    {
        m_timer.setInterval(intervalMilliseconds);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_since.restart());
            ++m_turns;
        });
        m_since.start();
        m_timer.start();
    }
    qint64 longest() const { return m_longest; }
    int turns() const { return m_turns; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
    int m_turns = 0;
};
