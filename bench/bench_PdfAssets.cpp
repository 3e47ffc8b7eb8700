// The PDF asset store's two hot paths.
//   annotation summaries: the inspector's list of a PDF note's annotations,
//                         read on every redraw from a sidecar holding 1,000
//                         summaries, against a bare parse and walk of the
//                         same bytes
//   data representation:  the bytes a save writes for a 500-page PDF with
//                         200 annotations after one more was added (poppler's
//                         save with changes, then the id pass), against
//                         poppler's save alone; and after moving one, where
//                         every annotation already carries its id
#include "Utilities/Pdf/AnnotatedPDFDocument.h"
#include "Utilities/Pdf/PDFAssetStore.h"

#include "Platform/JsonCodec.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <poppler-qt6.h>

#include <benchmark/benchmark.h>

namespace {

// Times the store's reading and saving next to plainer work on the same input, so the gap within a
// pair is the store's own share. The inputs are costly and are built once, on first use, then
// shared by the rows that need them. Reading rows reuse one sidecar on disk, while saving rows
// parse a fresh document from the cached PDF bytes in each iteration, with the clock stopped, so
// edits never pile up. Both inputs are written through the store itself, so they have the form it
// produces.
constexpr int summaryCount = 1000;
constexpr int pageCount = 500;
constexpr int annotationCount = 200;

struct SidecarFixture {
    // Lives as long as the fixture, because the summaries row reads the sidecar from this
    // directory during its loop.
    QTemporaryDir project;
    NoteRecord note;
    QByteArray bytes;

    SidecarFixture()
    {
        note.id = QUuid::createUuid();
        // This one id ties the parts together: the note refers to it, the sidecar carries it and
        // the file name read back below is made from it.
        note.embeddedFileAssetID = JsonCodec::uuidString(QUuid::createUuid());
        PDFDocumentSidecar sidecar;
        sidecar.noteID = note.id;
        sidecar.assetID = *note.embeddedFileAssetID;
        sidecar.updatedAt = QDateTime::currentDateTimeUtc();
        sidecar.fitMode = QStringLiteral("fitWidth");
        for (int i = 0; i < summaryCount; ++i) {
            // Four summaries share a page, so 1,000 of them cover page indexes 0 to 249. Every
            // third one, starting with the first, is a Text remark and the others are Highlights:
            // number 3 is Text on page 0, number 4 a Highlight on page 1.
            sidecar.annotations.append({JsonCodec::uuidString(QUuid::createUuid()), i / 4,
                                        i % 3 ? QStringLiteral("Highlight") : QStringLiteral("Text"),
                                        QStringLiteral("A remark of a few words, number %1").arg(i),
                                        QStringLiteral("#FFD60A")});
        }
        if (!PDFAssetStore::saveSidecar(sidecar, project.path()))
            qFatal("sidecar not written");
        // Spells out the place where saveSidecar puts the file, so a change to the store's folder
        // or suffix has to be repeated here. Reading the file back gives the bare parse exactly
        // the bytes the store wrote.
        QFile file(project.path() + QStringLiteral("/.quillstead/assets/pdfs/") + sidecar.assetID
                   + QStringLiteral(".quillpdf.json"));
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll();
    }
};

SidecarFixture &sidecarFixture()
{
    static SidecarFixture fixture;
    return fixture;
}

void BM_AnnotationSummariesFromSidecar(benchmark::State &state)
{
    SidecarFixture &fixture = sidecarFixture();
    for (auto _ : state) {
        const QList<PDFAnnotationSummary> summaries = PDFAssetStore::annotationSummaries(fixture.note, fixture.project.path());
        // A short list would make the row look fast, so a wrong count is reported as an error
        // instead of a time.
        if (summaries.size() != summaryCount)
            state.SkipWithError("wrong summary count");
        benchmark::DoNotOptimize(summaries.constData());
    }
}

// The floor: the same bytes parsed and every summary's fields touched.
void BM_RawSidecarParseAndWalk(benchmark::State &state)
{
    const QByteArray &bytes = sidecarFixture().bytes;
    for (auto _ : state) {
        const QJsonObject object = QJsonDocument::fromJson(bytes).object();
        // The total has no meaning of its own; it makes each field's lookup and conversion count
        // towards a result the compiler must keep.
        qsizetype touched = 0;
        for (const QJsonValue &entry : object.value(QLatin1String("annotations")).toArray()) {
            const QJsonObject summary = entry.toObject();
            touched += summary.value(QLatin1String("id")).toString().size()
                + summary.value(QLatin1String("pageIndex")).toInteger() + summary.value(QLatin1String("type")).toString().size()
                + summary.value(QLatin1String("contents")).toString().size()
                + summary.value(QLatin1String("colorHex")).toString().size();
        }
        benchmark::DoNotOptimize(touched);
    }
}

// About 1 MB: twenty lines of text on each of 500 pages, 200 annotations
// with ids, as the system writes them.
const QByteArray &annotatedPDF()
{
    static const QByteArray bytes = [] {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            // The painter and then the writer are destroyed at the end of this scope, which
            // finishes the PDF. The buffer must not be read before that.
            QPdfWriter writer(&buffer);
            QPainter painter(&writer);
            for (int page = 0; page < pageCount; ++page) {
                // The writer starts with its first page open, so 500 pages need only 499 calls.
                if (page > 0)
                    writer.newPage();
                for (int line = 0; line < 20; ++line)
                    painter.drawText(200, 300 + line * 300,
                                     QStringLiteral("Page %1, line %2: the quick brown fox jumps over the lazy dog.")
                                         .arg(page + 1)
                                         .arg(line + 1));
            }
        }
        auto document = AnnotatedPDFDocument::fromData(buffer.data());
        for (int i = 0; i < annotationCount; ++i) {
            Poppler::TextAnnotation annotation(Poppler::TextAnnotation::Linked);
            // Boundaries are fractions of the page, not points. The top edge steps from 0.1 to
            // 0.55 and starts again after ten annotations.
            annotation.setBoundary(QRectF(0.1, 0.1 + (i % 10) * 0.05, 0.04, 0.04));
            annotation.setContents(QStringLiteral("Comment %1").arg(i));
            // Multiplying before dividing spreads the annotations over the whole document: number
            // 1 lands on page index 2, number 2 on 5 and number 199 on 497. Dividing first would
            // round the step down to 2 and end at 398. Number 0 lands on page 0, which
            // documentWithOneMoved relies on.
            document->poppler().page(i * pageCount / annotationCount)->addAnnotation(&annotation);
        }
        // Saved through the store and not by poppler alone, so that the id pass gives the 200
        // annotations their ids.
        const Result<QByteArray> written = PDFAssetStore::dataRepresentation(*document);
        if (!written)
            qFatal("fixture PDF not written");
        return *written;
    }();
    return bytes;
}

QByteArray popplerSave(Poppler::Document &document)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const std::unique_ptr<Poppler::PDFConverter> converter = document.pdfConverter();
    converter->setOutputDevice(&buffer);
    // Without this option the converter writes the document as it was loaded, leaving out the
    // annotation just added or moved.
    converter->setPDFOptions(Poppler::PDFConverter::WithChanges);
    converter->convert();
    return buffer.data();
}

// A fresh copy of the document with one comment added, as after one command.
std::unique_ptr<AnnotatedPDFDocument> documentWithOneMore()
{
    auto document = AnnotatedPDFDocument::fromData(annotatedPDF());
    Poppler::TextAnnotation annotation(Poppler::TextAnnotation::Linked);
    annotation.setBoundary(QRectF(0.6, 0.6, 0.04, 0.04));
    annotation.setContents(QStringLiteral("One more"));
    // The new comment gets its id here, before it joins the page, whereas the fixture's
    // annotations got theirs from the store's save.
    document->setQuillsteadID(annotation, JsonCodec::uuidString(QUuid::createUuid()));
    document->poppler().page(pageCount / 2)->addAnnotation(&annotation);
    return document;
}

std::unique_ptr<AnnotatedPDFDocument> documentWithOneMoved()
{
    auto document = AnnotatedPDFDocument::fromData(annotatedPDF());
    // front() needs at least one annotation on the first page; the fixture's number 0 is there,
    // and moves from 0.1, 0.1 to the middle.
    document->poppler().page(0)->annotations().front()->setBoundary(QRectF(0.5, 0.5, 0.04, 0.04));
    return document;
}

void BM_DataRepresentationAfterOneAdded(benchmark::State &state)
{
    // Reports the size of the input PDF, not of the saved result. The call also builds the fixture
    // before the loop begins.
    state.counters["bytes"] = double(annotatedPDF().size());
    for (auto _ : state) {
        // Parsing the 500-page PDF is kept off the clock. The document is released at the end of
        // the body with the clock running, as it is in the poppler row this one is compared with.
        state.PauseTiming();
        auto document = documentWithOneMore();
        state.ResumeTiming();
        const Result<QByteArray> bytes = PDFAssetStore::dataRepresentation(*document);
        if (!bytes)
            state.SkipWithError("not written");
        benchmark::DoNotOptimize(bytes.ok());
    }
}

void BM_PopplerSaveAfterOneAdded(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto document = documentWithOneMore();
        state.ResumeTiming();
        benchmark::DoNotOptimize(popplerSave(document->poppler()).size());
    }
}

void BM_DataRepresentationAfterOneMoved(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto document = documentWithOneMoved();
        state.ResumeTiming();
        const Result<QByteArray> bytes = PDFAssetStore::dataRepresentation(*document);
        if (!bytes)
            state.SkipWithError("not written");
        benchmark::DoNotOptimize(bytes.ok());
    }
}

void BM_PopplerSaveAfterOneMoved(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto document = documentWithOneMoved();
        state.ResumeTiming();
        benchmark::DoNotOptimize(popplerSave(document->poppler()).size());
    }
}

} // namespace

BENCHMARK(BM_AnnotationSummariesFromSidecar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSidecarParseAndWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataRepresentationAfterOneAdded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PopplerSaveAfterOneAdded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataRepresentationAfterOneMoved)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PopplerSaveAfterOneMoved)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Drawing the fixture's text uses fonts, which need a QGuiApplication, so it must exist before
    // a benchmark first asks for the PDF.
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows, so anything left over is a mistyped option and ends
    // the run before a fixture is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
