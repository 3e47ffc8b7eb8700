#include "WindowCommandDeduplicator.h"

#include "Platform/MainThread.h"

#include <QElapsedTimer>
#include <QHash>

namespace WindowCommandDeduplicator {

namespace {

QHash<QString, qint64> &lastClaims()
{
    static QHash<QString, qint64> claims;
    return claims;
}

} // namespace

bool claim(const QString &key, qint64 nowMs)
{
    assertMainThread();
    QHash<QString, qint64> &claims = lastClaims();
    const auto previous = claims.constFind(key);
    const bool granted = previous == claims.constEnd() || nowMs - *previous > claimWindowMs;
    // A refused claim counts too, so a steady run of posts acts only once.
    claims.insert(key, nowMs);
    return granted;
}

qint64 now()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

} // namespace WindowCommandDeduplicator
