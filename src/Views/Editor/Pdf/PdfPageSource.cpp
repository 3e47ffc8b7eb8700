/*
 * Reads one PDF on a detached thread and brings in its bytes, page count and page sizes a batch at
 * a time. forFile() and forBytes() create the source and start read(); its thread posts batches,
 * and take() applies each to the source, moves the state from reading to opened or failed and
 * emits the matching signal. While reading, the thread looks at two atomic flags that the source
 * may set. Sizes are appended in page order beside a running sum of heights, so a page's offset is
 * a lookup, not a walk.
 */
#include "PdfPageSource.h"

#include "Utilities/Pdf/AnnotatedPDFDocument.h"
#include "Utilities/Pdf/PDFAssetPaths.h"
#include "Utilities/Process/DetachedWork.h"

#include "Platform/MainThread.h"

#include <poppler-qt6.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Page sizes outside this range are damage; they are laid out clamped.
constexpr double smallestPagePoints = 1;
constexpr double largestPagePoints = 14400;
const QSizeF letterSize(612, 792);
// A batch of sizes goes to the views at most this often.
constexpr int batchMilliseconds = 40;

// A NaN or infinite side becomes 612; a finite one is held to the range, so 0 becomes 1 and 20000
// becomes 14400. Heights stay positive, which keeps the running sums rising.
QSizeF clampedSize(QSizeF size)
{
    auto clamp = [](double value) {
        return std::isfinite(value) ? std::clamp(value, smallestPagePoints, largestPagePoints) : 612.0;
    };
    return {clamp(size.width()), clamp(size.height())};
}

// The sources held now, by file as it stands.
QHash<QString, std::weak_ptr<PdfPageSource>> &sharedSources()
{
    // Weak entries: the views own the sources, and the map only finds one that is still held.
    static QHash<QString, std::weak_ptr<PdfPageSource>> sources;
    return sources;
}

// A file whose size or modification time changed gets a new key, so the source read from its
// earlier content is not handed out for it.
QString fileKey(const QString &path)
{
    const QFileInfo file(path);
    return file.absoluteFilePath() + QLatin1Char('\n') + QString::number(file.size()) + QLatin1Char('\n')
        + QString::number(file.lastModified().toMSecsSinceEpoch());
}

} // namespace

// What the reading thread and the source share.
struct PdfPageSource::Reading {
    std::atomic<bool> stop = false;
    // Looked at once, when the last page has been measured; set later than that it has no effect.
    std::atomic<bool> keepDocument = false;
};

// What one post from the reading thread brings.
struct PdfPageSource::Batch {
    // Set by the first post only.
    std::optional<QByteArray> bytes;
    std::optional<BoundedFileRead::Failure> readFailure;
    bool failed = false;
    bool locked = false;
    int pageCount = 0;
    QList<QSizeF> sizes;
    // With the last sizes, when asked to keep it.
    std::unique_ptr<AnnotatedPDFDocument> document;
};

PdfPageSource::PdfPageSource(QObject *parent)
    : QObject(parent)
    , m_reading(std::make_shared<Reading>())
{
}

PdfPageSource::~PdfPageSource()
{
    // The thread looks at the flag between steps and returns. It holds its own share of Reading,
    // so the flag outlives the source.
    m_reading->stop = true;
    DetachedWork::dispose(std::move(m_document));
}

void PdfPageSource::keepDocument()
{
    m_reading->keepDocument = true;
}

std::unique_ptr<AnnotatedPDFDocument> PdfPageSource::takeDocument()
{
    return std::move(m_document);
}

std::shared_ptr<PdfPageSource> PdfPageSource::forFile(const QString &path)
{
    assertMainThread();
    auto &sources = sharedSources();
    const QString key = fileKey(path);
    // lock() takes a strong share first, so the source cannot expire between the check and the
    // return.
    if (std::shared_ptr<PdfPageSource> held = sources.value(key).lock())
        return held;
    // Entries of sources already gone are dropped on a miss, so the map does not grow with each
    // file opened.
    for (auto it = sources.begin(); it != sources.end();)
        it = it->expired() ? sources.erase(it) : std::next(it);
    std::shared_ptr<PdfPageSource> source(new PdfPageSource);
    source->m_fromFile = true;
    sources.insert(key, source);
    source->read(path, QByteArray());
    return source;
}

std::shared_ptr<PdfPageSource> PdfPageSource::forBytes(const QByteArray &bytes)
{
    assertMainThread();
    std::shared_ptr<PdfPageSource> source(new PdfPageSource);
    source->read(std::nullopt, bytes);
    return source;
}

QString PdfPageSource::failureReason() const
{
    // The read failure comes first: with one set, the bytes never reached poppler, and the
    // password flag says nothing.
    if (m_readFailure)
        return tr("Its file cannot be opened: %1.").arg(BoundedFileRead::describe(*m_readFailure));
    if (m_needsPassword)
        return m_fromFile ? tr("Its file is locked with a password.") : tr("It is locked with a password.");
    return m_fromFile ? tr("Its file is damaged or is not a PDF.") : tr("It is damaged or is not a PDF.");
}

void PdfPageSource::whenSettled(QObject *context, const std::function<void()> &onOpened,
                                const std::function<void()> &onFailed)
{
    switch (m_state) {
    case State::reading:
        connect(this, &PdfPageSource::opened, context, onOpened);
        connect(this, &PdfPageSource::failed, context, onFailed);
        break;
    case State::opened:
        onOpened();
        break;
    case State::failed:
        onFailed();
        break;
    }
}

QSizeF PdfPageSource::pageSize(int pageIndex) const
{
    // With nothing measured yet a page counts as letter size; later an index past the end is
    // clamped to the last page measured.
    if (m_sizes.isEmpty())
        return letterSize;
    return m_sizes.at(std::clamp<qsizetype>(pageIndex, 0, m_sizes.size() - 1));
}

// Measured pages come from the running sums, the rest are estimated from the last one measured:
// with heights 800 and 700 measured, page 4 starts at 1500 + 2 × 700 = 2900. The page count itself
// is a valid index and gives the height of all pages.
double PdfPageSource::heightAbove(int pageIndex) const
{
    const qsizetype measured = m_sizes.size();
    if (pageIndex <= measured)
        return m_heightAbove.at(std::max(pageIndex, 0));
    return m_heightAbove.at(measured) + double(pageIndex - measured) * pageSize(int(measured) - 1).height();
}

void PdfPageSource::read(std::optional<QString> path, QByteArray bytes)
{
    auto delivery = std::make_shared<DetachedWork::Delivery>(this);
    // Delivered only while this source is there: the call may name it.
    const auto post = [delivery, source = this](Batch batch) {
        delivery->post([source, batch = std::make_shared<Batch>(std::move(batch))] { source->take(*batch); });
    };
    DetachedWork::start([post, reading = m_reading, path = std::move(path), bytes = std::move(bytes)]() mutable {
        if (path) {
            auto read = BoundedFileRead::read(*path, PDFAssetPaths::maxPDFBytes);
            if (!read) {
                post({std::nullopt, read.error().failure, true, false, 0, {}, nullptr});
                return;
            }
            bytes = std::move(read).value();
        }
        if (reading->stop)
            return;
        bool locked = false;
        std::unique_ptr<AnnotatedPDFDocument> document = AnnotatedPDFDocument::fromData(bytes, &locked);
        if (!document) {
            post({bytes, std::nullopt, true, locked, 0, {}, nullptr});
            return;
        }
        const int count = document->pageCount();
        // The first page alone, so that it shows at once; then a batch at a
        // time. Finding page n walks poppler's page tree up to it, once.
        Batch batch{bytes, std::nullopt, false, false, count, {}, nullptr};
        QElapsedTimer sinceBatch;
        sinceBatch.start();
        for (int index = 0; index < count; ++index) {
            if (reading->stop)
                return;
            const std::unique_ptr<Poppler::Page> page(document->poppler().page(index));
            batch.sizes.append(clampedSize(page ? page->pageSizeF() : letterSize));
            const bool last = index + 1 == count;
            if (last && reading->keepDocument)
                batch.document = std::move(document);
            if (index == 0 || last || sinceBatch.elapsed() >= batchMilliseconds) {
                // Later batches carry no bytes, so take() keeps those it has; the sizes are just
                // the pages since the last post.
                post(std::exchange(batch, Batch{std::nullopt, std::nullopt, false, false, count, {}, nullptr}));
                sinceBatch.restart();
            }
        }
    }, BackgroundPriority::Wait::user);
}

void PdfPageSource::take(Batch &batch)
{
    if (batch.bytes)
        m_bytes = *batch.bytes;
    if (batch.failed) {
        m_state = State::failed;
        m_readFailure = batch.readFailure;
        m_needsPassword = batch.locked;
        emit failed();
        return;
    }
    const bool first = m_state == State::reading;
    m_pageCount = batch.pageCount;
    m_sizes.reserve(m_pageCount);
    m_heightAbove.reserve(m_pageCount + 1);
    for (const QSizeF &size : batch.sizes) {
        m_sizes.append(size);
        m_heightAbove.append(m_heightAbove.constLast() + size.height());
        m_widest = std::max(m_widest, size.width());
    }
    // A view may let go of its source while told.
    const QPointer<PdfPageSource> alive(this);
    // Set before the signals, since their handlers are the ones to call takeDocument().
    m_document = std::move(batch.document);
    if (first) {
        m_state = State::opened;
        emit opened();
    } else {
        emit measured();
    }
    // Not taken: nobody wants it any more.
    if (alive)
        DetachedWork::dispose(std::move(m_document));
}
