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
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <poppler-qt6.h>

#include <cmath>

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

// Export as PDF once the panel has answered: the note's PDF written to the file.
void BM_ExportPDFToFile(benchmark::State &state)
{
    const NoteRecord &note = richNote();
    const QString path = outputFolder().filePath(QStringLiteral("exported.pdf"));
    for (auto _ : state) {
        const QByteArray pdf = ExportManager::exportedPDFData(note, std::nullopt).value();
        if (!AtomicFile::writeChosenByUser(path, pdf))
            state.SkipWithError("the export could not be written");
    }
    state.counters["pages"] = pageCount(path);
}

// Print with the panel set to a PDF file on US Letter paper, once the panel
// has answered: the same note's pages written to the file.
void BM_PrintToPDFFile(benchmark::State &state)
{
    const NoteRecord &note = richNote();
    const QString path = outputFolder().filePath(QStringLiteral("printed.pdf"));
    const QPageLayout letter(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF());
    for (auto _ : state)
        ExportManager::printNoteToPDFFile(note, path, letter);
    state.counters["pages"] = pageCount(path);
    // The fewest pages the text fits on between the margins.
    const ExportManager::PrintablePage page = ExportManager::printablePage(note);
    state.counters["fewestPages"] = std::ceil((page.size.height() - 2 * page.marginTop) / (792 - 2 * page.marginTop));
}

BENCHMARK(BM_ExportPDF)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);
BENCHMARK(BM_ExportDrawOnly)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);
BENCHMARK(BM_PrintToLetterPages)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);
BENCHMARK(BM_ExportPDFToFile)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);
BENCHMARK(BM_PrintToPDFFile)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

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
