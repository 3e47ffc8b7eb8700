// Built into the application's own main, linked as the application is, so
// that bench_Launch times the real start-up to its first window's paint.

#include "LaunchFirstPaint.h"

#include <QCoreApplication>

namespace {

void reportFirstPaint()
{
    new LaunchFirstPaint;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(reportFirstPaint)
