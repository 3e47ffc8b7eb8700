#pragma once

#include "ShapeActions.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QAction;
class QuillsteadTextView;

// The table and shape items of a note text view's context menu. Each reads
// what it needs from the item that sends it (its data: an index, a
// {"row", "col"} map, or a number) and does nothing when that is missing or
// of another type. Colours come from the shared colour panel, which each
// colour item aims at this view; the last target chosen stays in force for
// every later colour of the panel.
class ShapeAndTableActions final : public QObject {
    Q_OBJECT
public:
    explicit ShapeAndTableActions(QuillsteadTextView *view);

    void tableAddRowAbove(const QAction *sender);
    void tableAddRowBelow(const QAction *sender);
    void tableAddColumnLeft(const QAction *sender);
    void tableAddColumnRight(const QAction *sender);
    void tableRemoveRow(const QAction *sender);
    void tableRemoveColumn(const QAction *sender);
    void tableDelete();
    void tableSetHeaderFillColor();
    void tableSetCellFillColor(const QAction *sender);
    void tableClearCellFill(const QAction *sender);
    // Fills the target cell or the header row as one "Edit Table" step.
    void tableColorDidChange(const QColor &color);

    void shapeSetFillColor();
    void shapeSetStrokeColor();
    void shapeSetTextColor();
    // Every selected shape's target colour, whatever its type.
    void shapeColorDidChange(const QColor &color);
    void shapeSetTextSize(const QAction *sender);
    void shapeSetTextAlignment(const QAction *sender);
    void shapeSetStrokeWidth(const QAction *sender);
    void shapeSetOpacity(const QAction *sender);
    void shapeSetRotation(const QAction *sender);
    void shapeSetConnectorPlacement(const QAction *sender);

private:
    struct CellTarget {
        int row = 0;
        int col = 0;
    };
    void presentShapeColor(ShapeActions::ColorTarget target);
    void presentTableColor();

    QPointer<QuillsteadTextView> m_view;
    ShapeActions::ColorTarget m_shapeColorTarget = ShapeActions::ColorTarget::fill;
    // Unset: none chosen yet. A cell, or the header row when the cell is unset.
    std::optional<std::optional<CellTarget>> m_tableColorTarget;
};
