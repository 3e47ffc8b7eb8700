#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>

// When each widget of class T showed, in milliseconds on `clock`: a sheet
// that must not come before a delay is checked by when it came, not by
// whether the work it follows happened to end first.
template <typename T>
class ShowTimes final : public QObject {
public:
    explicit ShowTimes(const QElapsedTimer &clock) : m_clock(clock) { qApp->installEventFilter(this); }

    QList<qint64> times;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<T *>(watched))
            times.append(m_clock.elapsed());
        return false;
    }

private:
    const QElapsedTimer &m_clock;
};
