/*
 * Compares the calling thread with the application object's; while there is no such object, any
 * thread passes.
 */
#include "MainThread.h"

#include <QCoreApplication>
#include <QThread>

bool isMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void assertMainThread()
{
    Q_ASSERT_X(isMainThread(), "assertMainThread", "store used off the main thread");
}
