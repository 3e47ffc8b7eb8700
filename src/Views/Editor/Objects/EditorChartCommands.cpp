/*
 * Finds charts in a text document and changes them by swapping attachments. A chart lives in the
 * format of a single character, as an attachment object plus a JSON stamp, and setChartFormat
 * writes the two together. Edits copy the block, change the copy and hand it to replaceChart, so
 * the attachment already in the text is left as it was. Lookups through chartAttachment may
 * themselves write to the document, to renew a stamp or to rebuild a chart from one. The functions
 * that open the panel must check afterwards that the view, and when editing also the chart, is
 * still there.
 */
#include "EditorChartCommands.h"

#include "QXChartEditorPanel.h"

#include "Views/Editor/TextView/EditorSelectionSnapshotPost.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"

#include "Models/Records/QXChartAttachment.h"
#include "Utilities/Charts/ChartObjectHandler.h"
#include "Utilities/Formatting/TextFormatProperties.h"
#include "Utilities/Formatting/TextRuns.h"

#include <QAbstractTextDocumentLayout>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace EditorChartCommands {

namespace {

// characterCount includes the final paragraph separator, so an empty document has length 0.
// Character positions run from 0 to length - 1.
int textLength(const QTextDocument *document)
{
    return document->characterCount() - 1;
}

// Reads the run that covers just this character, and gives an empty format when there is none.
QTextCharFormat formatAt(const QTextDocument *document, int position)
{
    const QList<TextRuns::Run> runs = TextRuns::inRange(document, position, position + 1);
    return runs.isEmpty() ? QTextCharFormat() : runs.first().format;
}

// Unlike chartAttachment this only reads: it neither renews a stamp nor rebuilds a chart.
std::shared_ptr<QXChartAttachment> liveChartAt(const QTextDocument *document, int position)
{
    if (position < 0 || position >= textLength(document))
        return nullptr;
    return std::dynamic_pointer_cast<QXChartAttachment>(TextAttachment::fromFormat(formatAt(document, position)));
}

void select(QTextEdit *view, int position)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
}

// The character's format with `chart` as its object and the chart's stamp.
void setChartFormat(QTextDocument *document, int position, const std::shared_ptr<QXChartAttachment> &chart)
{
    // Starts from the existing format because setCharFormat replaces all of it; the character's
    // other properties would be lost otherwise.
    QTextCharFormat format = formatAt(document, position);
    TextAttachment::setAttachment(format, chart);
    // Stamped in normalised form, the same form chartAttachment compares with. A raw stamp could
    // look out of date at every lookup and be written again each time.
    format.setProperty(TextFormatProperties::ChartBlockData, chart->chartBlock().normalized().toJsonData());
    QTextCursor cursor(document);
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    cursor.setCharFormat(format);
}

std::optional<double> side(std::optional<double> value)
{
    // std::clamp would let a NaN through to the block. Infinities may pass, since clamping turns
    // them into a bound.
    return value && !std::isnan(*value) ? value : std::nullopt;
}

} // namespace

std::optional<QByteArray> chartBlockData(const QTextDocument *document, int index)
{
    if (index < 0 || index >= textLength(document))
        return std::nullopt;
    const QVariant value = formatAt(document, index).property(TextFormatProperties::ChartBlockData);
    // toByteArray gives an empty array for a missing property too, so the type is checked first to
    // tell no stamp from an empty one.
    if (value.metaType() != QMetaType::fromType<QByteArray>())
        return std::nullopt;
    return value.toByteArray();
}

std::shared_ptr<QXChartAttachment> chartAttachment(QTextEdit *view, int index)
{
    QTextDocument *document = view->document();
    if (index < 0 || index >= textLength(document))
        return nullptr;
    const TextAttachmentPtr attachment = TextAttachment::fromFormat(formatAt(document, index));
    if (!attachment)
        return nullptr;
    if (auto chart = std::dynamic_pointer_cast<QXChartAttachment>(attachment)) {
        // Every change goes through setChartFormat, so the stamp is rewritten
        // only where something else left it behind.
        if (chartBlockData(document, index) != chart->chartBlock().normalized().toJsonData())
            QuillsteadTextView::performDirectDocumentEdit(view, [&] { setChartFormat(document, index, chart); });
        return chart;
    }
    // An attachment of another kind: a readable stamp brings the chart back.
    const std::optional<QByteArray> stamp = chartBlockData(document, index);
    const std::optional<QXChartBlock> block = stamp ? QXChartBlock::fromJsonData(*stamp).toOptional() : std::nullopt;
    if (!block)
        return nullptr;
    auto chart = std::make_shared<QXChartAttachment>(*block);
    // Here the object itself is exchanged, so the change is reported, while the stamp renewal
    // above is not.
    QuillsteadTextView::performDirectDocumentEdit(view, [&] {
        setChartFormat(document, index, chart);
        QuillsteadTextView::notifyTextChanged(view);
    });
    return chart;
}

std::optional<FoundChart> selectedChartAttachment(QTextEdit *view, const std::optional<QUuid> &chartID)
{
    QTextDocument *document = view->document();
    const int length = textLength(document);
    if (length < 1)
        return std::nullopt;
    const int start = view->textCursor().selectionStart();
    // A selected chart sits at the selection's start, while a caret just behind a chart finds it
    // one position earlier: with the caret at 5, positions 5 and then 4 are tried. At 0 the same
    // position is tried twice.
    for (const int candidate : {start, std::max(start - 1, 0)}) {
        if (candidate < 0 || candidate >= length)
            continue;
        std::shared_ptr<QXChartAttachment> chart = chartAttachment(view, candidate);
        if (chart && (!chartID || chart->chartBlock().id == *chartID)) {
            select(view, candidate);
            return FoundChart{std::move(chart), candidate};
        }
    }
    // Without an id, a chart elsewhere in the text would be an arbitrary choice, so the search
    // ends here.
    if (!chartID)
        return std::nullopt;
    // Reads the formats directly, so this pass finds live charts only and changes no stamps while
    // it walks the runs.
    for (const TextRuns::Run &run : TextRuns::inRange(document, 0, length)) {
        auto chart = std::dynamic_pointer_cast<QXChartAttachment>(TextAttachment::fromFormat(run.format));
        if (!chart || chart->chartBlock().id != *chartID)
            continue;
        select(view, run.start);
        return FoundChart{std::move(chart), run.start};
    }
    return std::nullopt;
}

std::optional<ChartHit> inlineChartAttachment(QTextEdit *view, const QPointF &point)
{
    const QTextDocument *document = view->document();
    if (document->isEmpty())
        return std::nullopt;
    // The nearest caret position lies before or after the character under the point.
    const int nearest = document->documentLayout()->hitTest(point, Qt::FuzzyHit);
    // For a chart at 7, a point in its right half gives caret position 8, and the second try finds
    // the chart. At the start of the text the second try is -1 and is skipped.
    for (const int position : {nearest, nearest - 1}) {
        if (position < 0 || position >= textLength(document))
            continue;
        const std::optional<QRectF> frame = ChartObjectHandler::cellFrame(document, position);
        // The fuzzy hit also answers for points beside a chart, so only the cell frame decides
        // whether the point is really on it.
        if (!frame || !frame->contains(point))
            continue;
        if (std::shared_ptr<QXChartAttachment> chart = chartAttachment(view, position))
            return ChartHit{std::move(chart), position, *frame};
    }
    return std::nullopt;
}

void replaceChart(QTextEdit *view, int position, const QXChartBlock &block, const QString &actionName)
{
    // A new attachment instead of a change to the old one: undo brings back the old format, whose
    // attachment must still hold the old block.
    const auto chart = std::make_shared<QXChartAttachment>(block);
    QuillsteadTextView::performUndoableDocumentEdit(actionName, view, [&] {
        setChartFormat(view->document(), position, chart);
        QuillsteadTextView::notifyTextChanged(view);
    });
}

void updateSelectedChart(QTextEdit *view, const std::optional<QUuid> &chartID, const ChartUpdate &update)
{
    // The lookup also selects the chart, so the selection may move even when the update changes
    // little.
    const std::optional<FoundChart> found = selectedChartAttachment(view, chartID);
    if (!found)
        return;
    // A copy, so the live chart doesn't change outside the undo step.
    QXChartBlock block = found->attachment->chartBlock();
    if (update.title)
        block.title = *update.title;
    if (update.caption)
        block.caption = *update.caption;
    if (update.backgroundColor)
        block.backgroundColor = *update.backgroundColor;
    // A point's colour needs both the id and the colour; an id that matches no point leaves the
    // points alone.
    if (update.pointID && update.pointColor) {
        for (QXChartDataPoint &point : block.dataPoints) {
            if (point.id == *update.pointID) {
                point.color = *update.pointColor;
                break;
            }
        }
    }
    const std::optional<double> width = side(update.width);
    const std::optional<double> height = side(update.height);
    // One given side is enough to clamp both: a new width also brings the stored height within its
    // bounds. With neither side given, the size is left to the normalising below.
    if (width || height) {
        block.width = std::clamp(width.value_or(block.width), QXChartBlock::minimumWidth, QXChartBlock::maximumWidth);
        block.height =
            std::clamp(height.value_or(block.height), QXChartBlock::minimumHeight, QXChartBlock::maximumHeight);
    }
    block.updatedAt = QDateTime::currentDateTimeUtc();
    block.normalizeForPersistence();
    replaceChart(view, found->position, block, UndoName::editChart);
}

void editChart(QTextEdit *view, int position)
{
    const std::shared_ptr<QXChartAttachment> chart = chartAttachment(view, position);
    if (!chart)
        return;
    // The panel runs its own loop; follow the character if the text changes meanwhile.
    QTextCursor character(view->document());
    character.setPosition(position);
    // The view can be destroyed while the panel is open, so it must not be touched again before
    // this guard has been checked.
    QPointer<QTextEdit> guard(view);
    // The panel gets a copy, independent of later changes to the live chart.
    const QXChartBlock existing = chart->chartBlock();
    const std::optional<QXChartBlock> edited = QXChartEditorPanel::runModal(existing.kind, existing, view->window());
    if (!guard)
        return;
    // Compares attachments by identity. If the chart was deleted or swapped while the panel was
    // open, the result is dropped instead of being written over other content. The snapshot is
    // posted either way.
    if (edited && liveChartAt(view->document(), character.position()) == chart)
        replaceChart(view, character.position(), edited->normalized(), UndoName::editChart);
    postEditorSelectionSnapshot(view);
}

void insertChart(QTextEdit *view, QXChartKind kind)
{
    // insertChartAttachment belongs to the note text view, so for another kind of text edit the
    // panel isn't even opened.
    auto *noteView = qobject_cast<QuillsteadTextView *>(view);
    if (!noteView)
        return;
    QPointer<QuillsteadTextView> guard(noteView);
    // No existing block is passed, only the kind, which marks this as a new chart.
    const std::optional<QXChartBlock> block = QXChartEditorPanel::runModal(kind, std::nullopt, view->window());
    if (block && guard)
        guard->insertChartAttachment(*block);
}

QXChartRGBAColor chartColor(const QColor &color)
{
    // Colours held as HSV or CMYK are converted first. Opaque pure red comes out as 1, 0, 0, 1.
    const QColor rgb = color.toRgb();
    return QXChartRGBAColor{rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()}.normalized();
}

} // namespace EditorChartCommands
