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

struct Scaled {
    QSize size;
    QImage image;
};

QCache<quint64, Scaled> &scaledCache()
{
    static QCache<quint64, Scaled> entries(int(scaledBudgetBytes / 1024));
    return entries;
}

int costOf(const QImage &image, qint64 budget)
{
    return int(std::clamp<qint64>(image.sizeInBytes() / 1024, 1, budget / 1024));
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
    cache().insert(key, new QImage(decoded), costOf(decoded, budgetBytes));
    return decoded;
}

QImage scaledImage(quint64 key, const QByteArray &bytes, const QSize &pixelSize)
{
    assertMainThread();
    if (const Scaled *cached = scaledCache().object(key); cached && cached->size == pixelSize)
        return cached->image;
    const QImage decoded = image(key, bytes);
    if (decoded.isNull() || pixelSize.isEmpty())
        return {};
    QImage scaled = decoded.size() == pixelSize
        ? decoded
        : decoded.scaled(pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaledCache().insert(key, new Scaled{pixelSize, scaled}, costOf(scaled, scaledBudgetBytes));
    return scaled;
}

int decodeCount()
{
    return decodes();
}

} // namespace DecodedImageCache
