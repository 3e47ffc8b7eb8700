#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QList>
#include <QRect>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

// Renders a PDF's pages away from the main thread, so that a page that takes
// seconds (a small file whose content inflates to gigabytes) never holds up
// the window. The worker reads its own poppler document from the same bytes:
// poppler's documents are not safe to share between threads. Renders run one
// at a time; each is abandoned inside poppler once its bytes are replaced,
// everything is cancelled, it runs past its time limit, or the renderer goes
// away. Nothing waits for an abandoned render: poppler may not stop where a
// damaged file keeps it busy, so it finishes on a thread of its own, and its
// result is dropped.
class PdfPageRenderer final : public QObject {
    Q_OBJECT
public:
    // A page still being drawn after this long is given up; reading the
    // document and finding the page in it before do not count.
    static constexpr std::chrono::milliseconds timeLimit{6000};

    struct Request {
        int pageIndex = -1;
        double dpi = 72;
        // Pixels of the page at that resolution; empty for the whole page.
        QRect part;
        // The screen's pixels per point of the view: the image's device pixel ratio.
        double pixelRatio = 1;

        bool operator==(const Request &) const = default;
    };

    explicit PdfPageRenderer(QObject *parent = nullptr);
    // Abandons the render under way, without waiting for it.
    ~PdfPageRenderer() override;

    // The PDF's bytes as the pages are to show them (annotations included);
    // empty stops rendering. Requests made before are dropped.
    void setSource(const QByteArray &bytes);
    // Queues the render unless it is queued or under way already.
    void request(const Request &request);
    // Drops what is queued and abandons the render under way.
    void cancelAll();
    // Whether the render is queued or under way.
    bool isPending(const Request &request) const;
    // Whether any render is queued or under way.
    bool isBusy() const;

    // What the worker reads and keeps: the bytes, its document, the
    // generation that abandons renders, and who takes the results.
    struct Shared;

signals:
    // A finished render; a null image when poppler could not render the page
    // or did not finish it within the time limit.
    void rendered(const PdfPageRenderer::Request &request, const QImage &image);

private:
    void startNext();
    void finished(int generation, const Request &request, const QImage &image);
    // Past the time limit: the page is given up and the next render starts.
    void checkTimeLimit();
    // Leaves the render under way to finish alone; a fresh state takes over.
    void abandonRunning();

    std::shared_ptr<Shared> m_shared;
    QList<Request> m_queue;
    std::optional<Request> m_running;
    int m_runningGeneration = 0;
    QTimer m_timeLimit;
};
