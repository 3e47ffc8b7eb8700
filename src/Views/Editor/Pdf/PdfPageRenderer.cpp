#include "Views/Editor/Pdf/PdfPageRenderer.h"

#include "Platform/ApplicationTermination.h"
#include "Utilities/Pdf/PopplerMessages.h"
#include "Utilities/Process/DetachedWork.h"

#include <poppler-qt6.h>

#include <QMutex>
#include <QRunnable>
#include <QThreadPool>

#include <atomic>

struct PdfPageRenderer::Shared {
    // Bumped to abandon every render asked for before.
    std::atomic<int> generation = 0;
    // When the task under way began drawing (steady clock, ms); 0 while it
    // waits, and while its document is read and its page found: poppler
    // reads every page before a far one of a long document, which takes
    // seconds and is no fault of the page.
    std::atomic<qint64> startedAt = 0;

    // Who takes the results; null once the renderer left the task.
    QMutex ownerLock;
    PdfPageRenderer *owner = nullptr;
    // The task in the pool, if any, until it ends.
    QRunnable *task = nullptr;
    // Left running past its renderer: it ends on a thread of its own.
    bool abandoned = false;

    QMutex sourceLock;
    QByteArray source;
    int sourceVersion = 0;

    // The worker's own; touched by the running task alone.
    std::unique_ptr<Poppler::Document> document;
    int documentVersion = -1;
};

namespace {

// One thread renders for every page view, one page at a time; each view's
// document is its own, so none is used by two threads. The thread stays: a
// new thread's first renders are several times slower (its caches start cold).
QThreadPool &renderPool()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(1);
        created->setExpiryTimeout(-1);
        return created;
    }();
    return *pool;
}

// A render left running holds its thread until poppler returns: the others
// get one more thread meanwhile.
QMutex abandonedLock;
int abandonedCount = 0;

void renderAbandoned()
{
    const QMutexLocker locker(&abandonedLock);
    renderPool().setMaxThreadCount(1 + ++abandonedCount);
    ApplicationTermination::detachedWorkStarted();
}

void abandonedRenderEnded()
{
    const QMutexLocker locker(&abandonedLock);
    renderPool().setMaxThreadCount(1 + --abandonedCount);
    ApplicationTermination::detachedWorkEnded();
}

qint64 steadyMilliseconds()
{
    using namespace std::chrono;
    // Never 0, which means "not started".
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

struct AbortCheck {
    const std::atomic<int> *generation;
    int expected;
};

bool shouldAbort(const QVariant &closure)
{
    const auto *check = static_cast<const AbortCheck *>(closure.value<void *>());
    return check->generation->load() != check->expected;
}

// Runs on the worker.
QImage render(PdfPageRenderer::Shared &shared, const PdfPageRenderer::Request &request, int generation)
{
    if (shared.generation.load() != generation)
        return {};
    QByteArray bytes;
    int version = 0;
    {
        const QMutexLocker locker(&shared.sourceLock);
        bytes = shared.source;
        version = shared.sourceVersion;
    }
    if (shared.documentVersion != version) {
        shared.document.reset();
        if (!bytes.isEmpty()) {
            PopplerMessages::documentOpening();
            shared.document = Poppler::Document::loadFromData(bytes);
        }
        if (shared.document) {
            shared.document->setRenderHint(Poppler::Document::Antialiasing);
            shared.document->setRenderHint(Poppler::Document::TextAntialiasing);
        }
        shared.documentVersion = version;
    }
    if (!shared.document || shared.document->isLocked() || shared.generation.load() != generation)
        return {};
    const std::unique_ptr<Poppler::Page> page(shared.document->page(request.pageIndex));
    if (!page)
        return {};
    shared.startedAt = steadyMilliseconds();
    AbortCheck check{&shared.generation, generation};
    const QRect part = request.part;
    QImage image = page->renderToImage(request.dpi, request.dpi, part.isEmpty() ? -1 : part.x(),
                                       part.isEmpty() ? -1 : part.y(), part.isEmpty() ? -1 : part.width(),
                                       part.isEmpty() ? -1 : part.height(), Poppler::Page::Rotate0, nullptr, nullptr,
                                       shouldAbort, QVariant::fromValue(static_cast<void *>(&check)));
    // Rendered on opaque paper: drawn without blending, painting copies it.
    if (image.format() == QImage::Format_ARGB32)
        image.reinterpretAsFormat(QImage::Format_RGB32);
    // Set while the image has one owner: on the main thread it would copy it.
    image.setDevicePixelRatio(request.pixelRatio);
    return image;
}

// The renderer's hold on the task ends: a task still waiting is taken back
// unrun; one under way is asked to stop and left to end by itself.
void leave(PdfPageRenderer::Shared &shared)
{
    ++shared.generation;
    const QMutexLocker locker(&shared.ownerLock);
    shared.owner = nullptr;
    if (!shared.task)
        return;
    if (renderPool().tryTake(shared.task)) {
        delete shared.task;
        shared.task = nullptr;
        return;
    }
    shared.abandoned = true;
    renderAbandoned();
}

} // namespace

PdfPageRenderer::PdfPageRenderer(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
    m_timeLimit.setSingleShot(true);
    connect(&m_timeLimit, &QTimer::timeout, this, &PdfPageRenderer::checkTimeLimit);
}

PdfPageRenderer::~PdfPageRenderer()
{
    leave(*m_shared);
    // Its document holds every page poppler found up to the last one drawn:
    // freed beside the main thread.
    DetachedWork::dispose(std::move(m_shared));
}

void PdfPageRenderer::setSource(const QByteArray &bytes)
{
    {
        const QMutexLocker locker(&m_shared->sourceLock);
        m_shared->source = bytes;
        ++m_shared->sourceVersion;
    }
    cancelAll();
}

void PdfPageRenderer::request(const Request &request)
{
    if (isPending(request))
        return;
    m_queue.append(request);
    startNext();
}

void PdfPageRenderer::cancelAll()
{
    m_queue.clear();
    ++m_shared->generation;
}

bool PdfPageRenderer::isPending(const Request &request) const
{
    const bool running = m_running && *m_running == request && m_runningGeneration == m_shared->generation.load();
    return running || m_queue.contains(request);
}

bool PdfPageRenderer::isBusy() const
{
    return m_running || !m_queue.isEmpty();
}

void PdfPageRenderer::startNext()
{
    if (m_running || m_queue.isEmpty())
        return;
    m_running = m_queue.takeFirst();
    m_runningGeneration = m_shared->generation.load();
    const Request request = *m_running;
    const int generation = m_runningGeneration;
    m_shared->startedAt = 0;
    // The task holds the state it works on: a renderer that goes, or leaves
    // the task behind, takes a fresh one and never waits.
    QRunnable *task = QRunnable::create([shared = m_shared, request, generation]() mutable {
        QImage image = render(*shared, request, generation);
        bool abandoned = false;
        {
            // Posted under the lock: the renderer cannot go, or leave the
            // task, before the lock is released, and once it has, nothing is
            // posted.
            const QMutexLocker locker(&shared->ownerLock);
            shared->task = nullptr;
            abandoned = shared->abandoned;
            if (PdfPageRenderer *owner = shared->owner) {
                QMetaObject::invokeMethod(
                    owner, [owner, generation, request, image] { owner->finished(generation, request, image); },
                    Qt::QueuedConnection);
            }
        }
        if (!abandoned)
            return;
        // Counted as ended only once its poppler document is gone too.
        image = QImage();
        shared.reset();
        abandonedRenderEnded();
    });
    {
        const QMutexLocker locker(&m_shared->ownerLock);
        m_shared->task = task;
    }
    m_timeLimit.start(timeLimit);
    renderPool().start(task);
}

void PdfPageRenderer::finished(int generation, const Request &request, const QImage &image)
{
    m_timeLimit.stop();
    m_running.reset();
    const bool current = generation == m_shared->generation.load();
    startNext();
    if (current)
        emit rendered(request, image);
}

void PdfPageRenderer::checkTimeLimit()
{
    if (!m_running)
        return;
    // The time runs from the render's start, not from a wait behind another
    // view's render.
    const qint64 started = m_shared->startedAt.load();
    const qint64 left = started == 0 ? timeLimit.count() : timeLimit.count() - (steadyMilliseconds() - started);
    if (started == 0 || left > 0) {
        m_timeLimit.start(std::chrono::milliseconds(std::max<qint64>(left, 1)));
        return;
    }
    const Request request = *m_running;
    const bool current = m_runningGeneration == m_shared->generation.load();
    abandonRunning();
    startNext();
    if (current)
        emit rendered(request, QImage());
}

void PdfPageRenderer::abandonRunning()
{
    auto fresh = std::make_shared<Shared>();
    {
        const QMutexLocker locker(&m_shared->sourceLock);
        fresh->source = m_shared->source;
        fresh->sourceVersion = m_shared->sourceVersion;
    }
    fresh->owner = this;
    leave(*m_shared);
    DetachedWork::dispose(std::exchange(m_shared, std::move(fresh)));
    m_running.reset();
}
