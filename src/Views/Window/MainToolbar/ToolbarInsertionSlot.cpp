/*
 * Draws a place between tiles where a dragged item can be inserted. The base class holds the index
 * and passes on the drag events, while this code adds a fixed size, an active flag and the
 * painting. The strip sets the flag, and a change of it schedules a repaint.
 */
#include "ToolbarInsertionSlot.h"

#include "ToolbarItemIcon.h"

#include <QPainter>
#include <QPainterPath>

ToolbarInsertionSlot::ToolbarInsertionSlot(MainToolbarCustomizationView *view, qsizetype index, bool isEndSlot,
                                           QWidget *parent)
    : ToolbarDropArea(view, index, parent), m_isEndSlot(isEndSlot)
{
    setFixedSize(isEndSlot ? 42 : 14, 64);
    setToolTip(QStringLiteral("Drop toolbar item here"));
    setAccessibleName(QStringLiteral("Drop toolbar item here"));
}

void ToolbarInsertionSlot::setActive(bool active)
{
    // The strip calls this on every slot whenever the drop target changes, so a slot that stays as
    // it was skips the repaint.
    if (m_isActive == active)
        return;
    m_isActive = active;
    update();
}

void ToolbarInsertionSlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    QColor secondary = palette().color(QPalette::PlaceholderText);
    const QPointF centre = QRectF(rect()).center();

    const double capsuleWidth = m_isActive ? 5 : 2;
    QRectF capsule(0, 0, capsuleWidth, 52);
    capsule.moveCenter(centre);
    QColor capsuleFill = m_isActive ? accent : secondary;
    if (!m_isActive)
        capsuleFill.setAlphaF(0.22f);
    QPainterPath capsulePath;
    capsulePath.addRoundedRect(capsule, capsuleWidth / 2, capsuleWidth / 2);
    painter.fillPath(capsulePath, capsuleFill);

    // Thin slots are finished here; the ring and the plus belong to the end slot.
    if (!m_isEndSlot)
        return;
    QColor ring = m_isActive ? accent : secondary;
    if (!m_isActive)
        ring.setAlphaF(0.32f);
    QRectF circle(0, 0, 34, 34);
    circle.moveCenter(centre);
    painter.setPen(QPen(ring, 1.4));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    QColor plus = m_isActive ? accent : secondary;
    if (!m_isActive)
        plus.setAlphaF(0.55f);
    // The symbol is 12 points a side, so the offset of 6 centres it. A null pixmap leaves the ring
    // empty.
    const QPixmap symbol = ToolbarItemIcon::symbolPixmap(QStringLiteral("plus"), 12, plus, devicePixelRatioF());
    if (!symbol.isNull())
        painter.drawPixmap(QPointF(centre.x() - 6, centre.y() - 6), symbol);
}
