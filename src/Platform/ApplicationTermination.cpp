/*
 * Announces a coming quit once, whichever trigger arrives first, and counts detached work so that
 * the process can end without running static destructors under it. run() and abandon() share
 * m_terminating on the main thread; the counter is atomic because other threads change it.
 */
#include "ApplicationTermination.h"

#include "MainThread.h"

#include <QGuiApplication>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<int> detachedCount = 0;

} // namespace

ApplicationTermination &ApplicationTermination::shared()
{
    // Call this first once the application object exists, or its signals stay unconnected.
    static ApplicationTermination *instance = new ApplicationTermination(QCoreApplication::instance());
    return *instance;
}

ApplicationTermination::ApplicationTermination(QObject *parent) : QObject(parent)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &ApplicationTermination::run);
    // The session manager asks for the data before it ends the session.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, &ApplicationTermination::run);
}

void ApplicationTermination::run()
{
    assertMainThread();
    if (m_terminating)
        return;
    // Set before the signal, so a run() from within a slot returns at once.
    m_terminating = true;
    emit willTerminate();
}

void ApplicationTermination::abandon()
{
    assertMainThread();
    if (!m_terminating)
        return;
    m_terminating = false;
    emit abandoned();
}

void ApplicationTermination::detachedWorkStarted()
{
    ++detachedCount;
}

void ApplicationTermination::detachedWorkEnded()
{
    --detachedCount;
}

int ApplicationTermination::detachedWork()
{
    return detachedCount.load();
}

void ApplicationTermination::exitIfWorkRemains(int code)
{
    if (detachedCount.load() == 0)
        return;
    // _Exit() need not flush stdio buffers, so they are flushed here.
    std::fflush(nullptr);
    std::_Exit(code);
}
