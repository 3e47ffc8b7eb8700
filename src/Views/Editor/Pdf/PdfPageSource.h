#pragma once

#include "Platform/BoundedFileRead.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AnnotatedPDFDocument;

// One PDF as its views lay it out: its bytes, whether poppler opens them,
// its page count and each page's size. All of it is read on a thread of its
// own (a PDF of 200,000 pages takes seconds), the sizes a batch at a time
// from the first page on, so a view shows the first pages while the rest are
// measured. Views of the same file share one source, and so one reading.
// Main thread only.
class PdfPageSource final : public QObject {
    Q_OBJECT
public:
    enum class State { reading, opened, failed };

    // The file as it stands: every view asking while the source is held and
    // the file unchanged (path, size and time) shares it.
    static std::shared_ptr<PdfPageSource> forFile(const QString &path);
    // Bytes held in memory, such as a note's inline PDF: a source of their own.
    static std::shared_ptr<PdfPageSource> forBytes(const QByteArray &bytes);
    // Stops the reading, which ends on its thread.
    ~PdfPageSource() override;

    State state() const { return m_state; }
    // Failed: why the file could not be read; none when it was read but
    // poppler does not open it as a PDF with a page, unlocked.
    std::optional<BoundedFileRead::Failure> readFailure() const { return m_readFailure; }
    // Failed: it was read, and a password locks it.
    bool needsPassword() const { return m_needsPassword; }
    // Failed, for a view that says why, of a file ("Its file…") or of bytes
    // ("It…"): the file could not be read (and why), a password locks it, or
    // it is damaged or no PDF.
    QString failureReason() const;
    // What was read: the PDF once opened, else the bytes that did not open.
    const QByteArray &bytes() const { return m_bytes; }

    // Calls `onOpened` once the source has opened or `onFailed` once it
    // failed, at once when it already has; with `context` as the receiver,
    // so nothing is called once it is gone or disconnected from the source.
    void whenSettled(QObject *context, const std::function<void()> &onOpened, const std::function<void()> &onFailed);

    int pageCount() const { return m_pageCount; }
    // Pages measured so far, from the first; all of them once complete.
    int measuredPages() const { return int(m_sizes.size()); }
    bool isMeasured() const { return m_pageCount > 0 && measuredPages() == m_pageCount; }
    // In points as shown (crop box, rotated); a page not measured yet is
    // taken to be the size of the last one measured.
    QSizeF pageSize(int pageIndex) const;
    // The heights of the pages before the page, in points, the same way.
    double heightAbove(int pageIndex) const;
    // The widest page measured, in points.
    double widestPage() const { return m_widest; }

    // The document the pages are measured from has poppler's page tree
    // walked once they all are, which takes as long again in a document of
    // one's own. Asked for before the measuring ends, it comes with the
    // last sizes, for one taker to take while opened() or measured() says so.
    void keepDocument();
    // The kept document, once, while the last sizes are announced; else none.
    std::unique_ptr<AnnotatedPDFDocument> takeDocument();

signals:
    // The bytes, the page count and the first page's size are in.
    void opened();
    void failed();
    // More pages were measured.
    void measured();

private:
    struct Reading;
    struct Batch;

    explicit PdfPageSource(QObject *parent = nullptr);
    void read(std::optional<QString> path, QByteArray bytes);
    void take(Batch &batch);

    State m_state = State::reading;
    bool m_fromFile = false;
    std::optional<BoundedFileRead::Failure> m_readFailure;
    bool m_needsPassword = false;
    QByteArray m_bytes;
    int m_pageCount = 0;
    QList<QSizeF> m_sizes;
    // m_heightAbove[i]: the heights of pages 0…i−1; one more than the sizes.
    QList<double> m_heightAbove{0.0};
    double m_widest = 0;
    std::unique_ptr<AnnotatedPDFDocument> m_document;
    std::shared_ptr<Reading> m_reading;
};
