#include "DecodedImageCache.h"

#include "ImageDecoding.h"

#include "Platform/MainThread.h"

#include <QCache>

#include <algorithm>

namespace DecodedImageCache {

namespace {

// Costs are in KiB so the budget fits QCache's int.
QCache<quint64, QImage> &cache()
{
    static QCache<quint64, QImage> entries(int(budgetBytes / 1024));
    return entries;
}

int &decodes()
{
    static int count = 0;
    return count;
}

} // namespace

quint64 newKey()
{
    static quint64 next = 0;
    return ++next;
}

QImage image(quint64 key, const QByteArray &bytes)
{
    assertMainThread();
    if (const QImage *cached = cache().object(key))
        return *cached;
    ++decodes();
    QImage decoded = ImageDecoding::decodeForDisplay(bytes, maxDisplaySide).value_or(QImage());
    const qint64 cost = std::max<qint64>(1, decoded.sizeInBytes() / 1024);
    // An image over the whole budget is not kept; the display cap keeps that from happening.
    cache().insert(key, new QImage(decoded), int(std::min<qint64>(cost, budgetBytes / 1024)));
    return decoded;
}

int decodeCount()
{
    return decodes();
}

} // namespace DecodedImageCache
