// Opening a note that holds a table, against the same text without one: the
// rich-content payload decoded and shown in the note editor, laid out at the
// text column's width. Also the readers alone, a small hostile archive that
// claims a table of 19,881 cells, and the crafted archives kept as fuzz
// regressions. Runs in a private HOME; run with QT_QPA_PLATFORM=offscreen.
#include "Models/Tables/TableEngine.h"
#include "Models/Tables/TableGrid.h"
#include "Utilities/RichText/ArchiveStream.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"
#include "Utilities/RichText/Rtf/RtfWriter.h"
#include "Utilities/RichText/TextDocumentArchive.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextTable>

#include <cstdlib>

namespace {

constexpr int columns = 5;

// The text of one cell; every seventh cell is empty, as in real tables.
QString cellText(int index)
{
    if (index % 7 == 3)
        return {};
    return QStringLiteral("Item %1 of the ledger").arg(index);
}

enum class Shape { Text, Table, AppTable };

// `cells` cells in rows of five, or the same text as one paragraph per cell.
// A plain table has Qt's defaults, as read from outside RTF; the app's own is
// written as Insert Table and the table commands write it (header row, cell
// formats, percentage widths).
std::unique_ptr<QTextDocument> note(int cells, Shape shape)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    cursor.insertText(QStringLiteral("Accounts for the year"));
    switch (shape) {
    case Shape::Text:
        for (int i = 0; i < cells; ++i) {
            cursor.insertBlock();
            cursor.insertText(cellText(i));
        }
        break;
    case Shape::Table: {
        QTextTableFormat format;
        format.setBorder(1);
        format.setCellPadding(4);
        QTextTable *table = cursor.insertTable(cells / columns, columns, format);
        for (int i = 0; i < cells; ++i)
            table->cellAt(i / columns, i % columns).firstCursorPosition().insertText(cellText(i));
        cursor.movePosition(QTextCursor::End);
        break;
    }
    case Shape::AppTable: {
        const TableEngine::TableStyle style = TableEngine::TableStyle::standard();
        cursor.insertBlock();
        QTextTable *table = TableEngine::makeTable(cells / columns, columns, cursor, style);
        TableEngine::rebuildTableWithModification(table, style, [&](TableGrid &grid) {
            for (int i = 0; i < cells; ++i)
                grid.cells[i / columns][i % columns].text = cellText(i);
        });
        cursor.movePosition(QTextCursor::End);
        break;
    }
    }
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Totals follow."));
    return document;
}

RichTextViewInputs inputs(const QByteArray &payload)
{
    RichTextViewInputs inputs;
    inputs.noteID = QUuid::createUuid();
    inputs.richContentPayload = payload;
    inputs.fontName = QStringLiteral("DejaVu Serif");
    inputs.fixedLayoutWidth = 765;
    return inputs;
}

// Selecting the note in an editor that shows a one-line note: the payload
// decoded, the editor's load (fonts, typing attributes) and the full layout;
// then back to the one-line note, which clears the text again.
void BM_OpenNote(benchmark::State &state, Shape shape)
{
    const int cells = int(state.range(0));
    const RichTextViewInputs opened = inputs(AttachmentManager::archivePayload(*note(cells, shape)).value());
    const RichTextViewInputs small = inputs(AttachmentManager::archivePayload(*note(1, Shape::Text)).value());
    RichTextViewRepresentable editor(small);
    editor.resize(900, 700);
    QTextDocument *document = editor.textView()->document();
    for (auto _ : state) {
        editor.update(opened);
        benchmark::DoNotOptimize(document->documentLayout()->documentSize());
        editor.update(small);
        benchmark::DoNotOptimize(document->documentLayout()->documentSize());
    }
    state.counters["cells"] = cells;
}

void BM_OpenNote_Table(benchmark::State &state) { BM_OpenNote(state, Shape::Table); }
void BM_OpenNote_AppTable(benchmark::State &state) { BM_OpenNote(state, Shape::AppTable); }
void BM_OpenNote_Text(benchmark::State &state) { BM_OpenNote(state, Shape::Text); }

void BM_DecodeArchive(benchmark::State &state, Shape shape)
{
    const QByteArray archive = TextDocumentArchive::encode(*note(int(state.range(0)), shape));
    for (auto _ : state)
        benchmark::DoNotOptimize(TextDocumentArchive::decode(archive));
}

void BM_DecodeArchive_Table(benchmark::State &state) { BM_DecodeArchive(state, Shape::Table); }
void BM_DecodeArchive_Text(benchmark::State &state) { BM_DecodeArchive(state, Shape::Text); }

void BM_ReadRtf(benchmark::State &state, Shape shape)
{
    const QByteArray rtf = RtfWriter::write(*note(int(state.range(0)), shape));
    for (auto _ : state)
        benchmark::DoNotOptimize(RtfDocumentReader::read(rtf));
}

void BM_ReadRtf_Table(benchmark::State &state) { BM_ReadRtf(state, Shape::Table); }
void BM_ReadRtf_Text(benchmark::State &state) { BM_ReadRtf(state, Shape::Text); }

// A table of 141 x 141 cells with nothing in it described: under 100 bytes.
void BM_DecodeHostileTableClaim(benchmark::State &state)
{
    ArchiveWriter out;
    out.raw("QSDA");
    out.u16(TextDocumentArchive::currentVersion);
    out.u32(0); // objects
    out.u32(3); // formats: block, char, frame
    for (const int type : {QTextFormat::BlockFormat, QTextFormat::CharFormat, QTextFormat::FrameFormat}) {
        out.i32(type);
        out.u32(0);
        out.u32(0);
    }
    out.u32(0); // lists
    out.u32(1); // one node: the table
    out.u8(3);
    out.u32(2);
    out.u32(141);
    out.u32(141);
    out.u32(1); // one anchor
    for (const quint32 value : {0u, 0u, 1u, 1u, 1u, 0u})
        out.u32(value);
    const QByteArray archive = out.data();
    for (auto _ : state)
        benchmark::DoNotOptimize(TextDocumentArchive::decode(archive));
    state.counters["bytes"] = double(archive.size());
}

// The crafted archives that once froze launch, decoded and laid out at the
// text column's width, as the editor would show them.
void BM_OpenHostileArchive(benchmark::State &state, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("fixture not found");
        return;
    }
    const QByteArray archive = file.readAll();
    bool refused = false;
    for (auto _ : state) {
        std::unique_ptr<QTextDocument> document = TextDocumentArchive::decode(archive);
        refused = !document;
        if (refused)
            continue;
        document->setTextWidth(765);
        benchmark::DoNotOptimize(document->documentLayout()->documentSize());
    }
    state.counters["refused"] = refused;
}

void registerHostileArchives()
{
    const QDir folder(QStringLiteral(QUILLSTEAD_SOURCE_DIR "/tests/Utilities/fuzz-regressions/archive"));
    for (const QFileInfo &file : folder.entryInfoList(QDir::Files, QDir::Name))
        benchmark::RegisterBenchmark(("BM_OpenHostileArchive/" + file.fileName()).toUtf8().constData(),
                                     BM_OpenHostileArchive, file.absoluteFilePath())
            ->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_OpenNote_Table)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OpenNote_AppTable)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OpenNote_Text)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DecodeArchive_Table)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeArchive_Text)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRtf_Table)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRtf_Text)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeHostileTableClaim)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/quillstead-bench-XXXXXX"));
    const QByteArray home = QFile::encodeName(root.path());
    ::setenv("HOME", home.constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The editor logs every reload.
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "*.debug=false");
    QApplication app(argc, argv);
    registerHostileArchives();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
