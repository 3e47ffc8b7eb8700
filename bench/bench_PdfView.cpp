// The PDF editor pane against poppler alone, in the same run, on a 2× screen
// (QT_SCALE_FACTOR=2 is set before the application starts):
//   rendering  one text page of PdfPageView at 150 % rendered again (as after
//              an annotation edit) until the screen shows it: the render on
//              the worker and the window's paint of what arrives, against
//              Page::renderToImage of that page at the same resolution (216 dpi)
//   opening    a 500-page PDF note of a project shown by the pane until the
//              screen shows its first page rendered, against loadFromData of
//              the same bytes and one render of page 1 at the scale the pane
//              chose
//   long PDF   a PDF note of 200,000 pages against one of 12 (both written by
//              hand, PdfFixtures::longPdf) shown by the pane until its
//              document is ready for the tools, its reading state restored
//              0.15 s later not counted (first_page_ms: until the
//              screen shows its first page; longest_turn_ms: the longest
//              wait between two turns of the event loop meanwhile), against
//              loadFromData and a render of page 1, and against loadFromData
//              and finding the last page (poppler reads every page on the way)
//   search     a word on every page of the 500, through the pane's search
//              (page by page in short slices, events processed until the
//              counter stops growing), against a plain loop of Page::search;
//              and the pane's first hit (on page 1) against one Page::search
//              of page 1
// CPU times of the rendering rows are the whole process's: the pane renders
// on a worker thread. Their paints are the window's own (the offscreen
// platform's backing store), counted per iteration. Runs in a private HOME;
// run with QT_QPA_PLATFORM=offscreen.

#include "BenchFixtures.h"

#include "support/PdfFixtures.h"
#include "support/TurnGaps.h"

#include "Utilities/Pdf/AnnotatedPDFDocument.h"
#include "Utilities/Pdf/PDFAssetStore.h"
#include "Views/Editor/Pdf/PdfPageView.h"
#include "Views/Editor/Pdf/QuillPDFEditorView.h"

#include <poppler-qt6.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int pageCount = 500;
constexpr double renderScale = 1.5;
constexpr double pixelRatio = 2.0;
const QString searchWord = QStringLiteral("fox");

// A page of text: fifty lines, the word "fox" once on each page.
QByteArray textPdf(int pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        QPainter painter(&writer);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            for (int line = 0; line < 50; ++line)
                painter.drawText(400, 500 + line * 240,
                                 line == 25 ? QStringLiteral("Page %1: the quick brown fox jumps over the lazy dog.").arg(page + 1)
                                            : QStringLiteral("Line %1 of page %2, set in a plain face to fill the width of it.")
                                                  .arg(line + 1)
                                                  .arg(page + 1));
        }
    }
    return buffer.data();
}

// The page counts of the long PDF rows.
constexpr int longPdfPages[] = {12, 200'000};

struct Fixture {
    QTemporaryDir project;
    QByteArray bytes;
    // By page count: the bytes, and two notes holding them.
    QHash<int, QByteArray> longPdfs;
    QHash<int, QList<NoteRecord>> longNotes;
    NoteRecord first;
    NoteRecord second;
    std::unique_ptr<QuillPDFEditorView> view;
    double openScale = 1;
};
Fixture *fixture = nullptr;

std::optional<NoteRecord> importedNote(const QString &title, const QByteArray &bytes)
{
    const QString source = fixture->project.filePath(title + QStringLiteral(".pdf"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return std::nullopt;
    file.close();
    const Result<QString> assetID = PDFAssetStore::importPDF(source, fixture->project.path());
    if (!assetID)
        return std::nullopt;
    NoteRecord note;
    note.id = QUuid::createUuid();
    note.title = title;
    note.embeddedFileType = QString::fromLatin1(NoteRecord::pdfFileType);
    note.embeddedFileAssetID = *assetID;
    return note;
}

// Counts the paints the window gives the page view.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
PaintCounter *paintCounter = nullptr;

// Runs the event loop as the window does until the pages in sight show
// rendered: the paint that asks the worker for them (unless the change
// asked already), the render there and the paint of what arrives.
void showPages(PdfPageView *pages)
{
    QCoreApplication::processEvents();
    // Sleeps until the worker's result is posted.
    while (pages->isRendering())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}

// Runs the event loop until the pane's document is read (beside the main
// thread) and ready for the tools.
void waitForDocument(QuillPDFEditorView &view)
{
    while (!view.document())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The same, and until its reading state is restored, 0.15 s later.
void waitUntilReady(QuillPDFEditorView &view)
{
    waitForDocument(view);
    while (view.isRestoringPDF())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Until the pane lays out the pages, then until the screen shows them.
void showOpenedPages(QuillPDFEditorView &view)
{
    while (view.pageView()->pageCount() == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    showPages(view.pageView());
}

bool setUp()
{
    fixture = new Fixture;
    fixture->bytes = textPdf(pageCount);
    const std::optional<NoteRecord> first = importedNote(QStringLiteral("First"), fixture->bytes);
    const std::optional<NoteRecord> second = importedNote(QStringLiteral("Second"), fixture->bytes);
    if (!first || !second)
        return false;
    for (const int pages : longPdfPages) {
        const QByteArray bytes = PdfFixtures::longPdf(pages);
        fixture->longPdfs.insert(pages, bytes);
        for (const QString &title : {QStringLiteral("Long A %1").arg(pages), QStringLiteral("Long B %1").arg(pages)}) {
            const std::optional<NoteRecord> note = importedNote(title, bytes);
            if (!note)
                return false;
            fixture->longNotes[pages].append(*note);
        }
    }
    fixture->first = *first;
    fixture->second = *second;
    fixture->view = std::make_unique<QuillPDFEditorView>(nullptr);
    // Wide enough for a letter page at 150 %.
    fixture->view->resize(960, 1260);
    fixture->view->show();
    fixture->view->configure(fixture->first, fixture->project.path());
    waitUntilReady(*fixture->view);
    if (fixture->view->pageView()->devicePixelRatioF() != pixelRatio || !fixture->view->document())
        return false;
    fixture->openScale = fixture->view->pageView()->scaleFactor();
    paintCounter = new PaintCounter;
    fixture->view->pageView()->viewport()->installEventFilter(paintCounter);
    // The render thread's first pages are several times slower (its caches
    // start cold), as the main thread's were: measure from warm.
    showPages(fixture->view->pageView());
    return true;
}

QLineEdit *searchField()
{
    return fixture->view->toolbar()->findChildren<QLineEdit *>().at(1);
}

void BM_PageViewRendersPage(benchmark::State &state)
{
    QuillPDFEditorView &view = *fixture->view;
    view.configure(fixture->first, fixture->project.path());
    PdfPageView *pages = view.pageView();
    pages->setScaleFactor(renderScale);
    pages->goToPage(0);
    showPages(pages);
    const int paintsBefore = paintCounter->paints;
    for (auto _ : state) {
        pages->invalidatePage(0);
        showPages(pages);
    }
    state.counters["paints"] = double(paintCounter->paints - paintsBefore) / double(state.iterations());
}

void BM_PopplerRendersPage(benchmark::State &state)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(fixture->bytes);
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    const std::unique_ptr<Poppler::Page> page(document->page(0));
    const double dpi = 72 * renderScale * pixelRatio;
    for (auto _ : state)
        benchmark::DoNotOptimize(page->renderToImage(dpi, dpi).constBits());
}

void BM_PaneOpensNoteToFirstPaint(benchmark::State &state)
{
    QuillPDFEditorView &view = *fixture->view;
    bool first = false;
    const int paintsBefore = paintCounter->paints;
    for (auto _ : state) {
        // Each round shows the other note, so every round loads a document.
        first = !first;
        view.configure(first ? fixture->first : fixture->second, fixture->project.path());
        showOpenedPages(view);
    }
    state.counters["scale"] = view.pageView()->scaleFactor();
    state.counters["paints"] = double(paintCounter->paints - paintsBefore) / double(state.iterations());
}

void BM_PopplerLoadsAndRendersFirstPage(benchmark::State &state)
{
    const double dpi = 72 * fixture->openScale * pixelRatio;
    for (auto _ : state) {
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(fixture->bytes);
        document->setRenderHint(Poppler::Document::Antialiasing);
        document->setRenderHint(Poppler::Document::TextAntialiasing);
        const std::unique_ptr<Poppler::Page> page(document->page(0));
        benchmark::DoNotOptimize(page->renderToImage(dpi, dpi).constBits());
    }
}

void BM_PaneOpensLongPdf(benchmark::State &state)
{
    const int pages = int(state.range(0));
    QuillPDFEditorView &view = *fixture->view;
    const QList<NoteRecord> &notes = fixture->longNotes[pages];
    double firstPage = 0;
    qint64 longestTurn = 0;
    int round = 0;
    for (auto _ : state) {
        // Each round shows the other note, so every round reads a document.
        const NoteRecord &note = notes.at(round++ % 2);
        const TurnGaps gaps;
        QElapsedTimer opening;
        opening.start();
        view.configure(note, fixture->project.path());
        showOpenedPages(view);
        firstPage += double(opening.nsecsElapsed()) / 1e6;
        waitForDocument(view);
        longestTurn = std::max(longestTurn, gaps.longest());
        // The restore's fixed 0.15 s is not the reading's.
        state.PauseTiming();
        waitUntilReady(view);
        state.ResumeTiming();
        if (view.pageView()->pageCount() != pages)
            state.SkipWithError("wrong page count");
    }
    state.counters["first_page_ms"] = firstPage / double(state.iterations());
    state.counters["longest_turn_ms"] = double(longestTurn);
}

void BM_PopplerLoadsAndRendersFirstPageOfLongPdf(benchmark::State &state)
{
    const QByteArray &bytes = fixture->longPdfs[int(state.range(0))];
    const double dpi = 72 * fixture->openScale * pixelRatio;
    for (auto _ : state) {
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
        const std::unique_ptr<Poppler::Page> page(document->page(0));
        benchmark::DoNotOptimize(page->renderToImage(dpi, dpi).constBits());
    }
}

void BM_PopplerFindsLastPageOfLongPdf(benchmark::State &state)
{
    const QByteArray &bytes = fixture->longPdfs[int(state.range(0))];
    for (auto _ : state) {
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
        const std::unique_ptr<Poppler::Page> page(document->page(document->numPages() - 1));
        benchmark::DoNotOptimize(page->pageSizeF());
    }
}

void BM_PaneSearchesWholeDocument(benchmark::State &state)
{
    QuillPDFEditorView &view = *fixture->view;
    view.configure(fixture->first, fixture->project.path());
    waitUntilReady(view);
    for (auto _ : state) {
        view.clearSearch();
        searchField()->setText(searchWord);
        view.runSearch();
        while (view.searchStatusText().endsWith(QLatin1Char('+')))
            QCoreApplication::processEvents();
        if (view.searchStatusText() != QStringLiteral("1/%1").arg(pageCount))
            state.SkipWithError("wrong match count");
    }
}

void BM_PopplerSearchesEveryPage(benchmark::State &state)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(fixture->bytes);
    for (auto _ : state) {
        qsizetype hits = 0;
        for (int i = 0; i < document->numPages(); ++i) {
            const std::unique_ptr<Poppler::Page> page(document->page(i));
            hits += page->search(searchWord, Poppler::Page::IgnoreCase).size();
        }
        if (hits != pageCount)
            state.SkipWithError("wrong match count");
    }
}

void BM_PaneShowsFirstHit(benchmark::State &state)
{
    QuillPDFEditorView &view = *fixture->view;
    view.configure(fixture->first, fixture->project.path());
    waitUntilReady(view);
    for (auto _ : state) {
        state.PauseTiming();
        view.clearSearch();
        searchField()->setText(searchWord);
        state.ResumeTiming();
        view.runSearch();
        if (!view.searchStatusText().startsWith(QStringLiteral("1/")))
            state.SkipWithError("no first hit");
    }
    view.clearSearch();
}

void BM_PopplerSearchesFirstPage(benchmark::State &state)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(fixture->bytes);
    for (auto _ : state) {
        const std::unique_ptr<Poppler::Page> page(document->page(0));
        benchmark::DoNotOptimize(page->search(searchWord, Poppler::Page::IgnoreCase).size());
    }
}

} // namespace

BENCHMARK(BM_PageViewRendersPage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PopplerRendersPage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PaneOpensNoteToFirstPaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PopplerLoadsAndRendersFirstPage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PaneOpensLongPdf)->Arg(12)->Arg(200'000)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PopplerLoadsAndRendersFirstPageOfLongPdf)->Arg(12)->Arg(200'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PopplerFindsLastPageOfLongPdf)->Arg(12)->Arg(200'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PaneSearchesWholeDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PopplerSearchesEveryPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaneShowsFirstHit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PopplerSearchesFirstPage)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/quillstead-bench-XXXXXX"));
    BenchFixtures::usePrivateHome(root.path());
    qputenv("QT_SCALE_FACTOR", QByteArray::number(pixelRatio));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!setUp()) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture->view.reset();
    delete fixture;
    delete paintCounter;
    return 0;
}
