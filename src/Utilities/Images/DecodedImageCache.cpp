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

// The picture at the size it was last shown, and the largest decode made for
// showing it, which any smaller size is scaled from without decoding again.
struct Scaled {
    QSize size;
    QImage image;
    QImage source;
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
    const Scaled *cached = scaledCache().object(key);
    if (cached && cached->size == pixelSize)
        return cached->image;
    if (pixelSize.isEmpty())
        return {};
    // Scaled from what is already decoded where that is as large; otherwise
    // decoded at this size, a large picture never whole first.
    QImage source;
    if (const QImage *whole = cache().object(key))
        source = *whole;
    else if (cached && cached->source.width() >= pixelSize.width() && cached->source.height() >= pixelSize.height())
        source = cached->source;
    if (source.isNull()) {
        ++decodes();
        source = ImageDecoding::decodeAtSize(bytes, pixelSize).value_or(QImage());
        if (source.isNull()) {
            scaledCache().insert(key, new Scaled{pixelSize, {}, {}}, 1);
            return {};
        }
    }
    QImage scaled = source.size() == pixelSize
        ? source
        : source.scaled(pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    auto *entry = new Scaled{pixelSize, scaled, source};
    const int cost = costOf(scaled, scaledBudgetBytes) + (source.cacheKey() == scaled.cacheKey() ? 0 : costOf(source, scaledBudgetBytes));
    scaledCache().insert(key, entry, std::min(cost, int(scaledBudgetBytes / 1024)));
    return scaled;
}

int decodeCount()
{
    return decodes();
}

} // namespace DecodedImageCache
