#pragma once

#include "Models/Records/QXChartModels.h"

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class QTextDocument;
class QTextEdit;
class QXChartAttachment;

// Charts in note text: finding them, keeping each chart's stamp (the block's
// JSON over its character) in step, and the one way a chart changes: a new
// attachment swapped into its character with its stamp, as one named undo
// step reported like typing. The note text view, its context menu and the
// chart commands all go through here.
namespace EditorChartCommands {

namespace UndoName {
inline const QString insertChart = QStringLiteral("Insert Chart");
inline const QString resizeChart = QStringLiteral("Resize Chart");
inline const QString editChart = QStringLiteral("Edit Chart");
} // namespace UndoName

struct FoundChart {
    std::shared_ptr<QXChartAttachment> attachment;
    int position = 0;
};

// The chart under a point in document coordinates, with its cell frame.
struct ChartHit {
    std::shared_ptr<QXChartAttachment> attachment;
    int position = 0;
    QRectF cellFrame;
};

// The stamp at `index`, when it holds bytes.
std::optional<QByteArray> chartBlockData(const QTextDocument *document, int index);
// The chart at `index`. An object character of another kind that carries a
// readable stamp becomes a live chart again; a stamp on plain text never does.
std::shared_ptr<QXChartAttachment> chartAttachment(QTextEdit *view, int index);
// The chart at the selection's start or just before it; with an id, the one
// with that id there or else anywhere in the text. Selects it when found.
std::optional<FoundChart> selectedChartAttachment(QTextEdit *view, const std::optional<QUuid> &chartID);
// The chart whose cell frame holds `point` (document coordinates).
std::optional<ChartHit> inlineChartAttachment(QTextEdit *view, const QPointF &point);

// `block`, normalised, takes the place of the chart at `position`, stamped,
// as one step named `actionName`.
void replaceChart(QTextEdit *view, int position, const QXChartBlock &block, const QString &actionName);
// The inspector's chart card: what is present changes; the size is clamped
// (an infinite side to its bound) and a NaN side counts as absent.
struct ChartUpdate {
    std::optional<QString> title;
    std::optional<QString> caption;
    std::optional<QXChartRGBAColor> backgroundColor;
    std::optional<QUuid> pointID;
    std::optional<QXChartRGBAColor> pointColor;
    std::optional<double> width;
    std::optional<double> height;
};
void updateSelectedChart(QTextEdit *view, const std::optional<QUuid> &chartID, const ChartUpdate &update);
// Runs the chart editor on the chart at `position` and applies what it returns.
void editChart(QTextEdit *view, int position);
// Runs the chart editor for a new chart and inserts the result at the caret.
void insertChart(QTextEdit *view, QXChartKind kind);

// A colour's sRGB components, clamped into 0...1.
QXChartRGBAColor chartColor(const QColor &color);

} // namespace EditorChartCommands
