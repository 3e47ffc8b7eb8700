#include "DecodedImageCache.h"

#include "ImageDecoding.h"

#include "Platform/MainThread.h"
#include "Utilities/Process/DetachedWork.h"

#include <QCache>
#include <QHash>
#include <QList>

#include <algorithm>
#include <optional>

namespace DecodedImageCache {

namespace {

// A decoded picture with the bytes it was decoded from: a key names bytes
// only while they are the same, so a key that two sets of bytes share is
// never taken for the other's.
struct Whole {
    QByteArray bytes;
    QImage image;
};

// Costs are in KiB so the budget fits QCache's int.
QCache<quint64, Whole> &cache()
{
    static QCache<quint64, Whole> entries(int(budgetBytes / 1024));
    return entries;
}

// The picture at the size it was last shown, and the largest decode made for
// showing it, which any smaller size is scaled from without decoding again.
struct Scaled {
    QByteArray bytes;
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

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    return a.constData() == b.constData() ? a.size() == b.size() : a == b;
}

// What is kept for `key` when it was decoded from these very bytes.
const Whole *wholeOf(quint64 key, const QByteArray &bytes)
{
    const Whole *whole = cache().object(key);
    return whole && sameBytes(whole->bytes, bytes) ? whole : nullptr;
}

const Scaled *scaledOf(quint64 key, const QByteArray &bytes)
{
    const Scaled *scaled = scaledCache().object(key);
    return scaled && sameBytes(scaled->bytes, bytes) ? scaled : nullptr;
}

int &decodes()
{
    static int count = 0;
    return count;
}

// A decode to make beside the main thread: the picture for display, or the
// picture at one size.
struct Job {
    QByteArray bytes;
    std::optional<QSize> size;
};

// One decode at a time, so that pictures waiting never hold more than one
// decoder's memory; a key waits once, for the size last asked.
struct Waiting {
    QHash<quint64, Job> jobs;
    QList<quint64> order;
    std::optional<quint64> running;
};

Waiting &waiting()
{
    static Waiting queue;
    return queue;
}

// The bytes are counted too: an entry may hold them after whoever gave them let them go.
void storeWhole(quint64 key, const QByteArray &bytes, const QImage &decoded)
{
    const int cost = costOf(decoded, budgetBytes) + int(bytes.size() / 1024);
    cache().insert(key, new Whole{bytes, decoded}, std::min(cost, int(budgetBytes / 1024)));
}

void storeScaled(quint64 key, const QByteArray &bytes, const QSize &size, const QImage &scaled, const QImage &source)
{
    const int bytesCost = int(std::min<qint64>(bytes.size() / 1024, scaledBudgetBytes / 1024));
    if (scaled.isNull()) {
        scaledCache().insert(key, new Scaled{bytes, size, {}, {}}, 1 + bytesCost);
        return;
    }
    const int cost = costOf(scaled, scaledBudgetBytes) + (source.cacheKey() == scaled.cacheKey() ? 0 : costOf(source, scaledBudgetBytes));
    scaledCache().insert(key, new Scaled{bytes, size, scaled, source}, std::min(cost + bytesCost, int(scaledBudgetBytes / 1024)));
}

// Whether what is kept already gives what `job` would decode.
bool answered(quint64 key, const Job &job)
{
    if (wholeOf(key, job.bytes))
        return true;
    if (!job.size)
        return false;
    const Scaled *scaled = scaledOf(key, job.bytes);
    return scaled
        && (scaled->size == *job.size
            || (scaled->source.width() >= job.size->width() && scaled->source.height() >= job.size->height()));
}

void startNext()
{
    Waiting &queue = waiting();
    while (!queue.running && !queue.order.isEmpty()) {
        const quint64 key = queue.order.takeFirst();
        const Job job = queue.jobs.take(key);
        if (answered(key, job))
            continue;
        queue.running = key;
        ++decodes();
        DetachedWork::run(
            &arrivals(),
            [job] {
                return job.size ? ImageDecoding::decodeAtSize(job.bytes, *job.size).value_or(QImage())
                                : ImageDecoding::decodeForDisplay(job.bytes, maxDisplaySide).value_or(QImage());
            },
            [key, bytes = job.bytes, size = job.size](const QImage &decoded) {
                waiting().running.reset();
                if (size)
                    storeScaled(key, bytes, *size, decoded, decoded);
                else
                    storeWhole(key, bytes, decoded);
                emit arrivals().pictureReady();
                startNext();
            },
            BackgroundPriority::Wait::user);
    }
}

// True when the picture is left to decode beside the main thread.
bool decodesBeside(quint64 key, const QByteArray &bytes, std::optional<QSize> size, Decode decode)
{
    if (decode == Decode::Here)
        return false;
    Waiting &queue = waiting();
    const bool alreadyWaiting = queue.running == key || queue.jobs.contains(key);
    if (!alreadyWaiting) {
        const QSize stated = ImageDecoding::size(bytes);
        if (qint64(stated.width()) * stated.height() <= promptDecodePixels)
            return false;
    }
    if (!queue.jobs.contains(key))
        queue.order.append(key);
    queue.jobs.insert(key, Job{bytes, size});
    startNext();
    return true;
}

} // namespace

quint64 keyOf(const QByteArray &bytes)
{
    return quint64(qHash(bytes, 0x51ED27)) ^ quint64(bytes.size());
}

QImage image(quint64 key, const QByteArray &bytes, Decode decode)
{
    if (!isMainThread())
        return ImageDecoding::decodeForDisplay(bytes, maxDisplaySide).value_or(QImage());
    if (const Whole *cached = wholeOf(key, bytes))
        return cached->image;
    if (decodesBeside(key, bytes, std::nullopt, decode))
        return {};
    ++decodes();
    QImage decoded = ImageDecoding::decodeForDisplay(bytes, maxDisplaySide).value_or(QImage());
    storeWhole(key, bytes, decoded);
    return decoded;
}

QImage scaledImage(quint64 key, const QByteArray &bytes, const QSize &pixelSize, Decode decode)
{
    if (!isMainThread()) {
        const QImage source = pixelSize.isEmpty() ? QImage() : ImageDecoding::decodeAtSize(bytes, pixelSize).value_or(QImage());
        return source.isNull() || source.size() == pixelSize
            ? source
            : source.scaled(pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const Scaled *cached = scaledOf(key, bytes);
    if (cached && cached->size == pixelSize)
        return cached->image;
    if (pixelSize.isEmpty())
        return {};
    // Scaled from what is already decoded where that is as large; otherwise
    // decoded at this size, a large picture never whole first.
    QImage source;
    if (const Whole *whole = wholeOf(key, bytes))
        source = whole->image;
    else if (cached && cached->source.width() >= pixelSize.width() && cached->source.height() >= pixelSize.height())
        source = cached->source;
    if (source.isNull()) {
        if (decodesBeside(key, bytes, pixelSize, decode)) {
            // Meanwhile the size shown before, stretched: a picture being
            // resized does not blink.
            return cached && !cached->image.isNull()
                ? cached->image.scaled(pixelSize, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                : QImage();
        }
        ++decodes();
        source = ImageDecoding::decodeAtSize(bytes, pixelSize).value_or(QImage());
        if (source.isNull()) {
            storeScaled(key, bytes, pixelSize, {}, {});
            return {};
        }
    }
    QImage scaled = source.size() == pixelSize
        ? source
        : source.scaled(pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    storeScaled(key, bytes, pixelSize, scaled, source);
    return scaled;
}

int decodeCount()
{
    return decodes();
}

Arrivals &arrivals()
{
    // Never destroyed, as a decode may end while the program does.
    static Arrivals *told = new Arrivals;
    return *told;
}

} // namespace DecodedImageCache
