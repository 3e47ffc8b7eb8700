/*
 * An event filter on the application waits for the first paint event sent to a top-level widget,
 * then takes itself off and leaves the printing and the follow-up to a zero timer.
 */
#include "LaunchFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <utility>

LaunchFirstPaint::LaunchFirstPaint(std::function<void()> then)
    : QObject(QCoreApplication::instance()), m_then(std::move(then))
{
    if (!m_then) {
        m_then = [] {
            if (qEnvironmentVariableIsSet("QUILLSTEAD_LAUNCH_EXIT_WHEN_SHOWN"))
                std::_Exit(0);
            QCoreApplication::quit();
        };
    }
    // Watches every object, so it sees the first window whichever it is.
    QCoreApplication::instance()->installEventFilter(this);
}

double LaunchFirstPaint::peakMemoryMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The kernel counts in kB: from "VmHWM:   204800 kB" the number is cut out and divided to
        // give 200.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

bool LaunchFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_reported && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->isWindow()) {
        m_reported = true;
        QCoreApplication::instance()->removeEventFilter(this);
        // The filter sees the event before the window does, so reporting right here would come
        // ahead of the painting.
        QTimer::singleShot(0, this, [this] {
            std::printf("shown %.1f\n", peakMemoryMiB());
            // std::_Exit flushes no stdio buffers, so the line has to be out before m_then runs.
            std::fflush(stdout);
            m_then();
        });
    }
    return false;
}
