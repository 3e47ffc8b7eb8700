// A table edit's rebuild against Qt's own row insertion, on a 30 × 8 table in
// the middle of the 100-page rich note. Each colour the fill panel reports is
// one rebuild, so a rebuild has to fit in a frame. The 2500 × 8 pair is the
// largest table a note archive holds (20,000 cells).
// Run with QT_QPA_PLATFORM=offscreen.

#include "RichNoteFixture.h"

#include "Models/Tables/TableEngine.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Models/Tables/TableGridForm.h"
#include "Views/Editor/Tables/TableEditing.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QUndoStack>

namespace {

constexpr int tableCols = 8;

struct NoteWithTable {
    QuillsteadTextView view;
    int tableRows;
    int contentReports = 0;

    explicit NoteWithTable(int rows)
        : tableRows(rows)
    {
        view.resize(900, 700);
        view.loadDocumentContent([this] {
            fillRichNote(view.document());
            QTextCursor cursor(view.document()->findBlockByNumber(view.document()->blockCount() / 2));
            const TableEngine::TableStyle style = TableEngine::TableStyle::standard();
            QTextTable *table = TableEngine::makeTable(tableRows, tableCols, cursor, style);
            for (int row = 1; row < tableRows; ++row) {
                for (int col = 0; col < tableCols; ++col) {
                    QTextCursor cell = table->cellAt(row, col).firstCursorPosition();
                    cell.insertText(QStringLiteral("r%1 c%2 words").arg(row).arg(col));
                }
            }
            // As a note's tables are held once the editor has loaded it.
            TableGridForm::showDrawnGrids(view.document());
        });
        QObject::connect(&view, &QuillsteadTextView::contentEdited, [this] { ++contentReports; });
        view.show();
        view.setTextCursor(table()->cellAt(tableRows / 2, 0).firstCursorPosition());
        view.ensureCursorVisible();
        QCoreApplication::processEvents();
    }

    QTextTable *table() const
    {
        for (QTextFrame *frame : view.document()->rootFrame()->childFrames()) {
            if (auto *found = qobject_cast<QTextTable *>(frame))
                return found;
        }
        return nullptr;
    }
};

// One "Edit Table" step: the whole table read and rebuilt with a row more.
void tableRebuild(benchmark::State &state, int tableRows)
{
    NoteWithTable note(tableRows);
    const TableEngine::TableStyle style = TableEngine::TableStyle::standard();
    for (auto _ : state) {
        const int reportsBefore = note.contentReports;
        TableEngine::insertRowAfter(tableRows / 2, &note.view, style);
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (note.view.undoStack()->undoText() != QLatin1String("Edit Table") || note.table()->rows() != tableRows + 1
            || note.contentReports != reportsBefore + 1)
            state.SkipWithError("the rebuild was not one step with one content report");
        note.view.undo();
        note.view.setTextCursor(note.table()->cellAt(tableRows / 2, 0).firstCursorPosition());
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// Qt's own insertion of one row in the same table, with no named step.
void tableNativeInsertRow(benchmark::State &state, int tableRows)
{
    NoteWithTable note(tableRows);
    for (auto _ : state) {
        note.table()->insertRows(tableRows / 2 + 1, 1);
        QCoreApplication::processEvents();
        state.PauseTiming();
        note.table()->removeRows(tableRows / 2 + 1, 1);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_TableRebuild_30x8(benchmark::State &state)
{
    tableRebuild(state, 30);
}

void BM_TableNativeInsertRow_30x8(benchmark::State &state)
{
    tableNativeInsertRow(state, 30);
}

void BM_TableRebuild_2500x8(benchmark::State &state)
{
    tableRebuild(state, 2500);
}

void BM_TableNativeInsertRow_2500x8(benchmark::State &state)
{
    tableNativeInsertRow(state, 2500);
}

} // namespace

BENCHMARK(BM_TableRebuild_30x8)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TableNativeInsertRow_30x8)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TableRebuild_2500x8)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TableNativeInsertRow_2500x8)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
