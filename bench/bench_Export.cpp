// The PDF export of the 100-page rich note (one tall page) against
// QTextDocument::print of the same text to a QPdfWriter set up for US Letter
// pages, and printing the note to a PDF file on US Letter paper against
// exporting it to a file. Run with QT_QPA_PLATFORM=offscreen.

#include "RichNoteFixture.h"

#include "Platform/AtomicFile.h"
#include "Platform/UserDefaults.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Process/LargePages.h"
#include "Utilities/RichText/ExportManager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <poppler-qt6.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

NoteRecord &richNote()
{
    static NoteRecord note = [] {
        QTextDocument document;
        fillRichNote(&document);
        NoteRecord record;
        record.id = QUuid::createUuid();
        record.title = QStringLiteral("A hundred pages");
        record.body = document.toPlainText();
        record.richContentPayload = AttachmentManager::archivePayload(document);
        return record;
    }();
    return note;
}

// The whole export: the page built from the stored note, drawn as one page.
void BM_ExportPDF(benchmark::State &state)
{
    const NoteRecord &note = richNote();
    double height = 0;
    for (auto _ : state) {
        const ExportManager::PrintablePage page = ExportManager::printablePage(note);
        const QByteArray pdf = ExportManager::pdfData(page).value();
        height = page.size.height();
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["pageHeight"] = height;
}

// Only the drawing of the laid-out page.
void BM_ExportDrawOnly(benchmark::State &state)
{
    const ExportManager::PrintablePage page = ExportManager::printablePage(richNote());
    for (auto _ : state) {
        const QByteArray pdf = ExportManager::pdfData(page).value();
        benchmark::DoNotOptimize(pdf.data());
    }
}

// Qt's own pagination of the same page document into US Letter pages.
void BM_PrintToLetterPages(benchmark::State &state)
{
    const ExportManager::PrintablePage page = ExportManager::printablePage(richNote());
    int pages = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        page.document->print(&writer);
        benchmark::DoNotOptimize(buffer.data().data());
        pages = int(buffer.data().count("/Type /Page\n")) + int(buffer.data().count("/Type /Page\r"));
    }
    state.counters["letterPagesApprox"] = pages;
}

QTemporaryDir &outputFolder()
{
    static QTemporaryDir folder;
    return folder;
}

int pageCount(const QString &path)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    return document ? document->numPages() : 0;
}

// Export as PDF and Print to a PDF file on US Letter paper of the same
// note, once their panels have answered, taken in turns within each
// iteration so that a loaded machine slows both alike. Counters: each one's
// mean time, the median of print's time over export's, each file's pages,
// and the fewest pages the text fits on between the paper's margins.
void BM_PrintAgainstExport(benchmark::State &state)
{
    const NoteRecord &note = richNote();
    const QString exportedPath = outputFolder().filePath(QStringLiteral("exported.pdf"));
    const QString printedPath = outputFolder().filePath(QStringLiteral("printed.pdf"));
    const QPageLayout letter(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF());
    double exportMs = 0;
    double printMs = 0;
    std::vector<double> ratios;
    const auto timed = [](const std::function<void()> &work) {
        QElapsedTimer timer;
        timer.start();
        work();
        return timer.nsecsElapsed() / 1e6;
    };
    const auto exportNote = [&] {
        if (!AtomicFile::writeChosenByUser(exportedPath, ExportManager::exportedPDFData(note, std::nullopt).value()))
            state.SkipWithError("the export could not be written");
    };
    const auto printNote = [&] { ExportManager::printNoteToPDFFile(note, printedPath, letter); };
    bool printFirst = false;
    for (auto _ : state) {
        // Each goes first in every other iteration.
        double printing = printFirst ? timed(printNote) : 0;
        const double exporting = timed(exportNote);
        if (!printFirst)
            printing = timed(printNote);
        printFirst = !printFirst;
        exportMs += exporting;
        printMs += printing;
        ratios.push_back(printing / exporting);
    }
    std::sort(ratios.begin(), ratios.end());
    const auto iterations = double(state.iterations());
    state.counters["export_ms"] = exportMs / iterations;
    state.counters["print_ms"] = printMs / iterations;
    state.counters["print_over_export"] = ratios.empty() ? 0 : ratios.at(ratios.size() / 2);
    state.counters["exportPages"] = pageCount(exportedPath);
    state.counters["printPages"] = pageCount(printedPath);
    const ExportManager::PrintablePage page = ExportManager::printablePage(note);
    state.counters["fewestLetterPages"] = std::ceil((page.size.height() - 2 * page.marginTop) / (792 - 2 * page.marginTop));
}

BENCHMARK(BM_ExportPDF)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);
BENCHMARK(BM_ExportDrawOnly)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);
BENCHMARK(BM_PrintToLetterPages)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);
BENCHMARK(BM_PrintAgainstExport)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    // The heap as the app sets it up.
    LargePages::useForHeap();
    QApplication app(argc, argv);
    QTemporaryDir home;
    UserDefaults defaults(home.filePath(QStringLiteral("defaults.json")));
    UserDefaults::setStandard(&defaults);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    UserDefaults::setStandard(nullptr);
    return 0;
}
