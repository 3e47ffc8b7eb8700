/*
 * Lays out and paints the strip at the foot of a side pane. The constructor fixes the height and
 * centres the content vertically, and a changed look is stored and repainted.
 */
#include "PaneBottomRail.h"

#include "PaneChromePainting.h"

#include "Utilities/Painting/QuillPaneChrome.h"

#include <QHBoxLayout>
#include <QPainter>

PaneBottomRail::PaneBottomRail(QWidget *content, QWidget *parent) : QWidget(parent)
{
    setFixedHeight(railHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->addWidget(content, 1, Qt::AlignVCenter);
}

void PaneBottomRail::setLook(const PaneRailLook &look)
{
    // Compares field by field, so handing over the same look again costs no repaint.
    if (m_look == look)
        return;
    m_look = look;
    update();
}

void PaneBottomRail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QuillPaneRoundedCornerShape shape;
    shape.radius = cornerRadius;
    shape.topLeading = false;
    shape.topTrailing = false;
    const QRectF bounds(rect());
    const QPainterPath outline = shape.path(bounds);
    // Set before any drawing, so fill, border and top line all end at the rounded corners. The
    // border path is inset by 0.5 so that its 1-wide pen lies wholly inside the edge instead of
    // being halved by the clip.
    painter.setClipPath(outline);
    PaneRailBackground::paint(painter, outline, palette(), m_look);
    // The border on the inside edge of the same outline.
    painter.strokePath(shape.inset(0.5).path(bounds),
                       QPen(PaneChromePainting::withOpacity(palette().color(QPalette::WindowText), 0.08), 1));
    painter.fillRect(QRectF(0, 0, width(), 1), QColor(255, 255, 255, 20));
}
