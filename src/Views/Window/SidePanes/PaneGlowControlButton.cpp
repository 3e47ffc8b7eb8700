/*
 * Draws a round glass button whose strengths depend only on whether it is enabled and hovered. The
 * enter and leave handlers keep the hover flag and ask for a repaint, and the paint handler turns
 * both states into a look through the static look(). There is no animation, so a state change
 * shows in full with the next paint.
 */
#include "PaneGlowControlButton.h"

#include "PaneChromePainting.h"

#include "Utilities/Painting/GlassPainter.h"

#include <QPainter>
#include <QPainterPath>

using namespace PaneChromePainting;

PaneGlowControlButton::PaneGlowControlButton(const QString &systemName, const QString &title, QWidget *parent)
    : QAbstractButton(parent), m_systemName(systemName)
{
    // 22 + 2 × 4 = 30 on each side, which leaves the glow 4 points around the circle before the
    // widget's edge cuts it.
    setFixedSize(sizeHint());
    setToolTip(title);
    setAccessibleName(title);
    // Reached by Tab; a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

PaneGlowControlButton::Look PaneGlowControlButton::look(bool enabled, bool hovering)
{
    // The values follow the field order of Look: icon opacity, ring opacity, ring width, glow
    // opacity, glow radius. Disabled, hovering still widens the ring from 1.0 to 1.6, but the glow
    // radius has no effect as its opacity is 0.
    if (!enabled)
        return {0.45, 0.22, hovering ? 1.6 : 1.0, 0, hovering ? 8.0 : 5.0};
    return hovering ? Look{0.92, 0.72, 1.6, 0.28, 8} : Look{0.92, 0.42, 1.0, 0.18, 5};
}

void PaneGlowControlButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    update();
}

void PaneGlowControlButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    update();
}

void PaneGlowControlButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look current = look(isEnabled(), m_hovering);
    const QColor accent = accentColor(this);
    const QRectF circle(margin, margin, side, side);

    // Comes before the glass so that the shadow lies beneath the circle.
    if (current.glowOpacity > 0)
        paintCircleShadow(painter, circle, current.glowRadius, 2, withOpacity(accent, current.glowOpacity));
    QPainterPath shape;
    shape.addEllipse(circle);
    GlassPainter::paint(painter, shape, palette(), 0.8);
    painter.strokePath(shape, QPen(withOpacity(accent, current.ringOpacity), current.ringWidth));
    paintSymbol(painter, this, circle, m_systemName, 10, current.iconOpacity);
}
