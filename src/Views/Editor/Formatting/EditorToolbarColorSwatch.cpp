/*
 * Paints a small rounded button filled with a colour that its owner sets, adding a faint outline
 * and, while it has keyboard focus, a highlight ring.
 */
#include "EditorToolbarColorSwatch.h"

#include <QPainter>
#include <QPainterPath>

EditorToolbarColorSwatch::EditorToolbarColorSwatch(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void EditorToolbarColorSwatch::setFill(const QColor &fill)
{
    // The toolbar sets the fill on every refresh, so an unchanged colour skips the repaint.
    if (m_fill == fill)
        return;
    m_fill = fill;
    update();
}

QSize EditorToolbarColorSwatch::sizeHint() const
{
    return {28, 22};
}

void EditorToolbarColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel outline within the widget, covering 0 to 1 instead
    // of -0.5 to 0.5.
    const QRectF swatch = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(swatch, 8, 8);
    painter.fillPath(shape, m_fill);
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.18f);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(shape);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.drawPath(shape);
    }
}
