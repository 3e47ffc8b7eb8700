#include "Views/Editor/Pdf/PdfPageRenderer.h"

#include <poppler-qt6.h>

#include <QMutex>
#include <QRunnable>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>

struct PdfPageRenderer::Shared {
    // Bumped to abandon every render asked for before.
    std::atomic<int> generation = 0;
    // The task in the pool, if any: the renderer waits for it before it goes.
    QMutex taskLock;
    QWaitCondition taskDone;
    QRunnable *task = nullptr;
    bool taskRunning = false;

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
        if (!bytes.isEmpty())
            shared.document = Poppler::Document::loadFromData(bytes);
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

} // namespace

PdfPageRenderer::PdfPageRenderer(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_unique<Shared>())
{
}

PdfPageRenderer::~PdfPageRenderer()
{
    ++m_shared->generation;
    QMutexLocker locker(&m_shared->taskLock);
    // A task still waiting behind another view's is taken back unrun.
    if (m_shared->task && !m_shared->taskRunning && renderPool().tryTake(m_shared->task)) {
        delete m_shared->task;
        m_shared->task = nullptr;
    }
    while (m_shared->task)
        m_shared->taskDone.wait(&m_shared->taskLock);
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
    Shared *shared = m_shared.get();
    // The renderer waits for the task before it goes, so both live while it
    // runs; the result's event is dropped if the renderer goes first.
    QRunnable *task = QRunnable::create([this, shared, request, generation] {
        {
            const QMutexLocker locker(&shared->taskLock);
            shared->taskRunning = true;
        }
        const QImage image = render(*shared, request, generation);
        // Posted under the lock: the next task, started from that event, can
        // only be recorded once this one is cleared, and the renderer cannot
        // go before the lock is released.
        const QMutexLocker locker(&shared->taskLock);
        QMetaObject::invokeMethod(
            this, [this, generation, request, image] { finished(generation, request, image); },
            Qt::QueuedConnection);
        shared->task = nullptr;
        shared->taskRunning = false;
        shared->taskDone.wakeAll();
    });
    {
        const QMutexLocker locker(&m_shared->taskLock);
        m_shared->task = task;
    }
    renderPool().start(task);
}

void PdfPageRenderer::finished(int generation, const Request &request, const QImage &image)
{
    m_running.reset();
    const bool current = generation == m_shared->generation.load();
    startNext();
    if (current)
        emit rendered(request, image);
}
