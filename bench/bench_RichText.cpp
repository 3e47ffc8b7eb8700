// Archive and restore, RTF write and read, for a 100-page note with
// formatting, a table and ten images: the work every autosave and every
// note load does.
#include "Models/QuillNoteImageAttachment.h"
#include "Utilities/AttachmentManager.h"
#include "Utilities/BinderRTF.h"
#include "Utilities/QuillsteadRTF.h"
#include "Utilities/Rtf/RtfDocumentReader.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextTable>

namespace {

QByteArray pictureBytes(int seed)
{
    QImage image(800, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 800, 600);
    gradient.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 160, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 71) % 360, 200, 120));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    for (int i = 0; i < 40; ++i)
        painter.drawEllipse(QPoint((i * 97 + seed * 13) % 800, (i * 53 + seed * 29) % 600), 30, 20);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// About 100 pages: 600 paragraphs of ~90 words with styled runs, headings
// every 20 paragraphs, one 20 x 5 table and an image every 60 paragraphs.
std::unique_ptr<QTextDocument> hundredPageNote()
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    const QString words = QStringLiteral(
        "The quick brown fox jumps over the lazy dog while the writer keeps drafting another chapter of "
        "the long story about rivers, mountains and the quiet towns between them ");
    QTextCharFormat body;
    body.setFontPointSize(13);
    body.setFontFamilies({QStringLiteral("DejaVu Serif")});
    QTextCharFormat bold = body;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic = body;
    italic.setFontItalic(true);
    italic.setForeground(QColor(40, 90, 160));
    QTextCharFormat heading = body;
    heading.setFontPointSize(22);
    heading.setFontWeight(QFont::DemiBold);
    QTextBlockFormat paragraph;
    paragraph.setBottomMargin(6);
    paragraph.setLineHeight(120, QTextBlockFormat::ProportionalHeight);

    int images = 0;
    for (int i = 0; i < 600; ++i) {
        if (i > 0)
            cursor.insertBlock(paragraph, body);
        if (i % 20 == 0) {
            cursor.insertText(QStringLiteral("Chapter %1").arg(i / 20 + 1), heading);
            continue;
        }
        cursor.insertText(words.left(60), body);
        cursor.insertText(QStringLiteral("emphasised words "), bold);
        cursor.insertText(words, body);
        cursor.insertText(QStringLiteral("a coloured aside "), italic);
        cursor.insertText(words.mid(30), body);
        if (i % 60 == 30 && images < 10) {
            auto image = std::make_shared<QuillNoteImageAttachment>(pictureBytes(images++));
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), TextAttachment::objectFormat(image));
        }
        if (i == 300) {
            QTextTable *table = cursor.insertTable(20, 5);
            for (int r = 0; r < 20; ++r)
                for (int c = 0; c < 5; ++c)
                    table->cellAt(r, c).firstCursorPosition().insertText(QStringLiteral("Cell %1.%2").arg(r).arg(c), body);
            cursor.movePosition(QTextCursor::End);
        }
    }
    return document;
}

const QTextDocument &note()
{
    static const std::unique_ptr<QTextDocument> document = hundredPageNote();
    return *document;
}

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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
