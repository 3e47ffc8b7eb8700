// The PDF export of the 100-page rich note (one tall page) against
// QTextDocument::print of the same text to a QPdfWriter set up for US Letter
// pages, and printing the note to a PDF file on US Letter paper against
// exporting it to a file; and Export as PDF and Print to a PDF file of a
// 1 MB note, run as the File menu runs them (beside the main thread), against
// a bare QTextDocument::print of the same text, with the longest turn of the
// event loop meanwhile. Run with QT_QPA_PLATFORM=offscreen.

#include "RichNoteFixture.h"
#include "support/RecordingUserInteraction.h"
#include "support/TurnGaps.h"

#include "Platform/AtomicFile.h"
#include "Platform/UserDefaults.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Process/LargePages.h"
#include "Utilities/RichText/ExportManager.h"
#include "Utilities/RichText/NoteOutputJob.h"
#include "Utilities/Text/ParagraphLength.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <poppler-qt6.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <map>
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

double cpuMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// One export or print begun beside the main thread, run to its end with
// the event loop turning: how long it took, the CPU time of the process (its
// worker's, mostly) and of the main thread, and the longest turn of the
// event loop meanwhile.
struct JobRun {
    double ms = 0;
    double cpuMs = 0;
    double mainCpuMs = 0;
    double longestTurnMs = 0;
    bool finished = false;
};

JobRun runJob(const std::function<NoteOutputJob *(QObject *owner)> &start)
{
    QObject owner;
    JobRun run;
    TurnGaps gaps;
    QElapsedTimer timer;
    timer.start();
    const double cpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const double mainCpu = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    NoteOutputJob *job = start(&owner);
    if (!job)
        return run;
    QEventLoop loop;
    QObject::connect(job, &NoteOutputJob::ended, &loop, [&](NoteOutputJob::End end) {
        run.finished = end == NoteOutputJob::End::finished;
        loop.quit();
    });
    loop.exec();
    run.ms = timer.nsecsElapsed() / 1e6;
    run.cpuMs = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpu;
    run.mainCpuMs = cpuMs(CLOCK_THREAD_CPUTIME_ID) - mainCpu;
    run.longestTurnMs = double(gaps.longest());
    return run;
}

RecordingUserInteraction &interaction()
{
    static RecordingUserInteraction *ui = [] {
        auto *made = new RecordingUserInteraction;
        UserInteraction::setCurrent(made);
        return made;
    }();
    return *ui;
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
    interaction().saveAnswer = exportedPath;
    double exportMs = 0;
    double printMs = 0;
    std::vector<double> ratios;
    const auto exportNote = [&] {
        const JobRun run = runJob([&](QObject *owner) { return ExportManager::exportNoteAsPDF(note, std::nullopt, owner); });
        if (!run.finished)
            state.SkipWithError("the export did not finish");
        return run.ms;
    };
    const auto printNote = [&] {
        const JobRun run = runJob([&](QObject *owner) {
            return ExportManager::startPrintingToPDFFile(note, printedPath, letter, DrawnTextRecorder::Ink::asPainted, owner);
        });
        if (!run.finished)
            state.SkipWithError("the print did not finish");
        return run.ms;
    };
    bool printFirst = false;
    for (auto _ : state) {
        // Each goes first in every other iteration.
        double printing = printFirst ? printNote() : 0;
        const double exporting = exportNote();
        if (!printFirst)
            printing = printNote();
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

// --- A 1 MB note ---------------------------------------------------------

enum LongNoteKind { words, rightToLeft, hexDigits, thaiWithoutSpaces };

// About a million characters of words drawn from `vocabulary`, `perParagraph`
// to a paragraph, joined by `separator`.
QString longText(const QStringList &vocabulary, const QString &separator, int perParagraph)
{
    QRandomGenerator random(7);
    QString text;
    int inParagraph = 0;
    while (text.size() < 1'000'000) {
        if (inParagraph == perParagraph) {
            text += QLatin1Char('\n');
            inParagraph = 0;
        } else if (inParagraph > 0) {
            text += separator;
        }
        text += vocabulary.at(random.bounded(int(vocabulary.size())));
        ++inParagraph;
    }
    return text;
}

// A manuscript of plain words (some 400 Letter pages), the same in Arabic,
// 500,000 random bytes as hex digits, and Thai without spaces (no font of
// the suite's draws it: boxes); the last two in paragraphs of 100,000
// characters, as an import or a paste keeps them.
QString longNoteText(int kind)
{
    switch (kind) {
    case words:
        return longText(QStringLiteral("the draft chapter river lantern quiet harbour notes outline scene winter letter "
                                       "garden morning argument evidence margin revision sketch voice thread archive signal")
                            .split(QLatin1Char(' ')),
                        QStringLiteral(" "), 120);
    case rightToLeft:
        return longText(QStringLiteral("الكتاب النهر الفصل المسودة الرسالة الحديقة الصباح الشتاء المرفأ الهادئ "
                                       "الصوت الخيط الأرشيف الإشارة الحجة الهامش")
                            .split(QLatin1Char(' ')),
                        QStringLiteral(" "), 120);
    case hexDigits: {
        QByteArray bytes(500'000, Qt::Uninitialized);
        QRandomGenerator(3).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        return ParagraphLength::bounded(QString::fromLatin1(bytes.toHex()));
    }
    default:
        return ParagraphLength::bounded(
            longText(QStringLiteral("ภาษาไทย เป็น ภาษา ที่ สวยงาม ผู้ใหญ่ น้ำ กุ้ง ปู่ ที่นี่ หนังสือ แม่น้ำ ตอนเช้า จดหมาย สวน ฤดูหนาว")
                         .split(QLatin1Char(' ')),
                     QString(), 1'000'000));
    }
}

// The note as the editor stores text typed or pasted into a rich note.
const NoteRecord &longNote(int kind)
{
    static std::map<int, NoteRecord> notes;
    if (const auto known = notes.find(kind); known != notes.end())
        return known->second;
    const QString text = longNoteText(kind);
    QTextDocument document;
    QTextCursor(&document).insertText(text);
    NoteRecord note;
    note.id = QUuid::createUuid();
    note.title = QStringLiteral("A long note");
    note.body = text;
    note.richContentPayload = AttachmentManager::archivePayload(document);
    return notes.emplace(kind, note).first->second;
}

// QTextDocument's own print of the note's text, in the page's 13-point type,
// onto US Letter pages: the raw baseline. Its time and CPU time.
struct BarePrint {
    double ms = 0;
    double cpuMs = 0;
};

BarePrint barePrint(const QString &text)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    QTextDocument document;
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(13);
    document.setDefaultFont(font);
    document.setPlainText(text);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    document.print(&writer);
    return {timer.nsecsElapsed() / 1e6, cpuMs(CLOCK_THREAD_CPUTIME_ID) - cpu};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

void reportRuns(benchmark::State &state, const std::vector<JobRun> &runs, const std::vector<BarePrint> &bare)
{
    std::vector<double> ms;
    std::vector<double> cpu;
    double longest = 0;
    double mainCpu = 0;
    for (const JobRun &run : runs) {
        ms.push_back(run.ms);
        cpu.push_back(run.cpuMs);
        longest = std::max(longest, run.longestTurnMs);
        mainCpu += run.mainCpuMs;
    }
    state.counters["job_ms"] = median(ms);
    state.counters["job_cpu_ms"] = median(cpu);
    state.counters["longest_turn_ms"] = longest;
    state.counters["main_cpu_ms"] = runs.empty() ? 0 : mainCpu / double(runs.size());
    if (bare.empty())
        return;
    std::vector<double> bareMs;
    std::vector<double> bareCpu;
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
    for (size_t i = 0; i < runs.size() && i < bare.size(); ++i) {
        bareMs.push_back(bare.at(i).ms);
        bareCpu.push_back(bare.at(i).cpuMs);
        ratios.push_back(runs.at(i).ms / bare.at(i).ms);
        cpuRatios.push_back(runs.at(i).cpuMs / bare.at(i).cpuMs);
    }
    state.counters["bare_print_ms"] = median(bareMs);
    state.counters["bare_print_cpu_ms"] = median(bareCpu);
    state.counters["job_over_bare_print"] = median(ratios);
    state.counters["job_over_bare_print_cpu"] = median(cpuRatios);
}

// Export as PDF of the 1 MB note through the File menu's path (the save
// panel answered, the file written), taken in turns with the bare print of
// its text (for words and right-to-left text; Qt's own print of the other
// two is quadratic in a paragraph's length).
void BM_LongNoteExport(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const NoteRecord &note = longNote(kind);
    interaction().saveAnswer = outputFolder().filePath(QStringLiteral("long.pdf"));
    const bool withBare = kind == words || kind == rightToLeft;
    std::vector<JobRun> runs;
    std::vector<BarePrint> bare;
    bool bareFirst = false;
    for (auto _ : state) {
        if (withBare && bareFirst)
            bare.push_back(barePrint(note.body));
        runs.push_back(runJob([&](QObject *owner) { return ExportManager::exportNoteAsPDF(note, std::nullopt, owner); }));
        if (!runs.back().finished)
            state.SkipWithError("the export did not finish");
        if (withBare && !bareFirst)
            bare.push_back(barePrint(note.body));
        bareFirst = !bareFirst;
    }
    reportRuns(state, runs, bare);
    state.counters["pages"] = pageCount(*interaction().saveAnswer);
}

// Print to a PDF file of the same note on US Letter paper, once the print
// panel has answered.
void BM_LongNotePrintToFile(benchmark::State &state)
{
    const NoteRecord &note = longNote(int(state.range(0)));
    const QString path = outputFolder().filePath(QStringLiteral("long-printed.pdf"));
    const QPageLayout letter(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF());
    std::vector<JobRun> runs;
    for (auto _ : state) {
        runs.push_back(runJob([&](QObject *owner) {
            return ExportManager::startPrintingToPDFFile(note, path, letter, DrawnTextRecorder::Ink::asPainted, owner);
        }));
        if (!runs.back().finished)
            state.SkipWithError("the print did not finish");
    }
    reportRuns(state, runs, {});
    state.counters["pages"] = pageCount(path);
}

BENCHMARK(BM_ExportPDF)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);
BENCHMARK(BM_ExportDrawOnly)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);
BENCHMARK(BM_PrintToLetterPages)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);
BENCHMARK(BM_PrintAgainstExport)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_LongNoteExport)->Unit(benchmark::kMillisecond)->Arg(words)->Arg(rightToLeft)->Arg(hexDigits)->Arg(thaiWithoutSpaces)->Iterations(4)->UseRealTime();
BENCHMARK(BM_LongNotePrintToFile)->Unit(benchmark::kMillisecond)->Arg(words)->Arg(rightToLeft)->Arg(hexDigits)->Arg(thaiWithoutSpaces)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The heap as the app sets it up.
    LargePages::useForHeap();
    // The fonts scripts/setup installs and no others, as the tests and the
    // journeys have them: Thai is then a script no font draws.
    ::setenv("FONTCONFIG_FILE", QUILLSTEAD_SOURCE_DIR "/tests/support/fonts.conf", 1);
    ::unsetenv("FONTCONFIG_PATH");
    QApplication app(argc, argv);
    QTemporaryDir home;
    UserDefaults defaults(home.filePath(QStringLiteral("defaults.json")));
    UserDefaults::setStandard(&defaults);
    interaction();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    UserInteraction::setCurrent(nullptr);
    UserDefaults::setStandard(nullptr);
    return 0;
}
