#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QTextObjectInterface>

#include <optional>

class QTextCursor;
class QTextDocument;
class TextObjectIndex;

// Lays out and draws the charts of note text (object type ChartObject): the
// character takes the block's width x height and shows its rendering inset by
// one point. Holds no widget, so any painter of a note's document can use it.
// The selected look reaches beyond the chart's line, where Qt clips a
// selected object, so the text view draws it with drawSelection.
class ChartObjectHandler final : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // Lays out and draws the document's charts from now on, also after its
    // layout is replaced. The handler belongs to the document.
    static ChartObjectHandler *install(QTextDocument *document);

    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
                    const QTextFormat &format) override;

    // Where the chart character at `position` is laid out (document coordinates).
    static std::optional<QRectF> cellFrame(const QTextDocument *document, int position);

    // How one chart of the text shows the selection.
    struct SelectionLook {
        int position = 0;
        QRectF cellFrame;
        // The cell's outline follows the first chart in the text with the same id.
        bool cellSelected = false;
        // The view's frame follows the chart's own character.
        bool frameSelected = false;
    };
    // Every chart that shows `selection`: a caret on either side of it, or a
    // selection sharing a character with it.
    static QList<SelectionLook> selectionLooks(const QTextDocument *document, const TextObjectIndex *index,
                                               const QTextCursor &selection);

    // The frame of a selected chart's cell, in order top-left, top-right,
    // bottom-left, bottom-right, top, bottom, left, right: 10 x 10 dots three
    // points inside the frame's edges.
    static QList<QRectF> inlineChartHandleDotRects(const QRectF &frame);
    // The cell's own outline (radius 10, 8-point dots on the corners and edge
    // midpoints) when `cellSelected`, and the view's frame (radius 8, dots
    // inside) when `frameSelected`; both take the cell frame inset by 1.
    static void drawSelection(QPainter *painter, const QRectF &cellFrame, const QColor &accent, bool cellSelected,
                              bool frameSelected);
    // The area drawSelection can touch.
    static QRectF selectionBounds(const QRectF &cellFrame);

private:
    explicit ChartObjectHandler(QTextDocument *document);
    void registerOnLayout();

    QTextDocument *m_document;
};
