/*
 * Draws a shape type by building a temporary note shape of the wanted size and painting its path.
 * The drawing is a static method, so it can paint on a pixmap as well as in this widget, whose
 * paintEvent uses the default insets and the palette's highlight colour.
 */
#include "ShapeThumbnailView.h"

#include "Models/ShapeEngine/QuillNoteShape.h"

#include <QPainter>
#include <QPainterPath>

ShapeThumbnailView::ShapeThumbnailView(QuillNoteShapeType type, QWidget *parent)
    : QWidget(parent)
    , m_shapeType(type)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeThumbnailView::setShapeType(QuillNoteShapeType type)
{
    m_shapeType = type;
    update();
}

void ShapeThumbnailView::drawOutline(QPainter *painter, QuillNoteShapeType type, const QRectF &bounds,
                                     const QColor &accent, double insetX, double insetY)
{
    // The default insets turn 100 x 44 into 80 x 32.
    const QRectF rect = bounds.adjusted(insetX, insetY, -insetX, -insetY);
    if (rect.width() <= 2 || rect.height() <= 2)
        return;
    QColor fill = accent;
    fill.setAlphaF(0.22f);
    const QuillNoteShape shape = QuillNoteShape::make(type, QPointF(), rect.size(), CodableColor::fromColor(fill),
                                                      CodableColor::fromColor(accent), 1.8);
    const QPainterPath outline = shape.bezierPath(rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Filling a path closes its open ends, which would give a bent connector a coloured area.
    if (!QuillNoteShapeTypes::isConnector(type))
        painter->fillPath(outline, fill);
    painter->strokePath(outline, QPen(accent, 1.8));
    painter->restore();
}

void ShapeThumbnailView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawOutline(&painter, m_shapeType, rect(), palette().color(QPalette::Highlight));
}
