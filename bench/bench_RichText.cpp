// Archive and restore, RTF write and read, for a 100-page note with
// formatting, a table and ten images: the work every autosave and every
// note load does.
#include "BenchFixtures.h"

#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/RichText/BinderRTF.h"
#include "Utilities/RichText/QuillsteadRTF.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

namespace {

// Built on the first call, which comes from a benchmark and so after main has created the
// application. The callers fetch it ahead of their timed loops, so building it is not measured,
// and they share it as const.
const QTextDocument &note()
{
    static const std::unique_ptr<QTextDocument> document = BenchFixtures::hundredPageNote();
    return *document;
}

// Each pass also pays for freeing its payload. The size kept for the counter is that of the last
// pass.
void ArchivePayload(benchmark::State &state)
{
    const QTextDocument &document = note();
    qint64 bytes = 0;
    for (auto _ : state) {
        auto payload = AttachmentManager::archivePayload(document);
        bytes = payload->size();
        benchmark::DoNotOptimize(payload);
    }
    state.counters["payload_kB"] = double(bytes) / 1024;
    state.counters["characters"] = document.characterCount();
}

void RestorePayload(benchmark::State &state)
{
    // Archived once, outside the loop: only the way back to a document is timed, its destruction
    // included.
    const auto payload = AttachmentManager::archivePayload(note());
    for (auto _ : state) {
        auto document = AttachmentManager::attributedString(payload);
        benchmark::DoNotOptimize(document);
    }
}

void WriteRtf(benchmark::State &state)
{
    const QTextDocument &document = note();
    qint64 bytes = 0;
    for (auto _ : state) {
        auto rtf = QuillsteadRTF::data(document);
        bytes = rtf->size();
        benchmark::DoNotOptimize(rtf);
    }
    state.counters["rtf_kB"] = double(bytes) / 1024;
}

void ReadRtf(benchmark::State &state)
{
    // The dereference relies on the write having succeeded; the loop then reads the same bytes
    // each time.
    const QByteArray rtf = *QuillsteadRTF::data(note());
    for (auto _ : state) {
        auto document = RtfDocumentReader::read(rtf);
        benchmark::DoNotOptimize(document);
    }
}

void PlainTitle(benchmark::State &state)
{
    QTextDocument title;
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setForeground(QColor(200, 40, 40));
    // The temporary cursor edits the document itself, so the text stays after the cursor is gone.
    // A bold, coloured run gives the RTF formatting around the words.
    QTextCursor(&title).insertText(QStringLiteral("Quarterly plan — draft 3"), format);
    const QByteArray rtf = *QuillsteadRTF::data(title);
    for (auto _ : state)
        benchmark::DoNotOptimize(BinderRTF::plainString(rtf));
}

BENCHMARK(ArchivePayload)->Unit(benchmark::kMillisecond);
BENCHMARK(RestorePayload)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteRtf)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadRtf)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainTitle)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before the application is constructed, since that is when Qt picks its platform. It
    // replaces a value from the caller's environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
