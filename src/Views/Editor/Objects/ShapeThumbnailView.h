#pragma once

#include "Models/ShapeEngine/QuillNoteShapeType.h"

#include <QWidget>

class QPainter;

// One shape type's outline in the accent colour, y growing downward like the
// shapes in notes; lines are stroked, not filled.
class ShapeThumbnailView final : public QWidget {
    Q_OBJECT
public:
    explicit ShapeThumbnailView(QuillNoteShapeType type = QuillNoteShapeType::rectangle, QWidget *parent = nullptr);

    QuillNoteShapeType shapeType() const { return m_shapeType; }
    void setShapeType(QuillNoteShapeType type);

    // Draws into `bounds` inset by `insetX` and `insetY`; nothing when what
    // is left is 2 points or less either way.
    static void drawOutline(QPainter *painter, QuillNoteShapeType type, const QRectF &bounds, const QColor &accent,
                            double insetX = 10, double insetY = 6);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QuillNoteShapeType m_shapeType;
};
