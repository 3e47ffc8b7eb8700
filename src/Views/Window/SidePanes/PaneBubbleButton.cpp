/*
 * Drives the hover motion and drawing of a round button whose symbol and colours come from the
 * subclass's look(). Enter and move events pass the pointer position to lean(), which raises the
 * hover flag and gives the single offset animation a new target; leaving lowers the flag and sends
 * the offset back to zero. An animation step stores the offset and repaints, and the paint handler
 * combines flag and offset.
 */
#include "PaneBubbleButton.h"

#include "PaneChromePainting.h"

#include "Utilities/Painting/GlassPainter.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

using namespace PaneChromePainting;

namespace {

// The gap between the item's edge and the resting circle: (37 − 27) / 2 = 5 on each side.
constexpr qreal inset = (PaneBubbleButton::itemSide - PaneBubbleButton::bubbleSide) / 2;

} // namespace

PaneBubbleButton::PaneBubbleButton(const QString &title, QWidget *parent) : QAbstractButton(parent)
{
    setFixedSize(itemSide, itemSide);
    setTitle(title);
    // Without tracking, move events come only while a mouse button is held, and the bubble would
    // not follow a hovering pointer.
    setMouseTracking(true);
    // Reached by Tab; a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    m_offsetAnimation = new QVariantAnimation(this);
    m_offsetAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_offsetAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_offset = value.toPointF();
        update();
    });
}

void PaneBubbleButton::setTitle(const QString &title)
{
    setToolTip(title);
    setAccessibleName(title);
}

QPointF PaneBubbleButton::leanTowards(const QPointF &position)
{
    // Maps 0…27 onto −2…2: the middle, 13.5, gives 0, and 20.25 gives (0.75 − 0.5) × 4 = 1.
    // Positions in the margin outside the square are held at the ends.
    const auto lean = [](double coordinate) { return std::clamp((coordinate / bubbleSide - 0.5) * 4, -2.0, 2.0); };
    return {lean(position.x()), lean(position.y())};
}

bool PaneBubbleButton::hitButton(const QPoint &position) const
{
    // Compares squared distances, with 13.5² = 182.25 as the limit, so the item's corners do not
    // click. The circle tested is the resting one, without the hover scale or lean.
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QPointF delta = QPointF(position) - centre;
    return delta.x() * delta.x() + delta.y() * delta.y() <= (bubbleSide / 2) * (bubbleSide / 2);
}

void PaneBubbleButton::lean(const QPointF &itemPosition)
{
    // The flag flips at once, so size and strengths change with the next paint while only the
    // offset is eased.
    if (!m_hovering) {
        m_hovering = true;
        update();
    }
    animateOffset(leanTowards(itemPosition - QPointF(inset, inset)), 120);
}

void PaneBubbleButton::animateOffset(const QPointF &target, int durationMs)
{
    // Starts again from the offset now drawn, so a new target in mid-flight bends the movement
    // without a jump.
    m_offsetAnimation->stop();
    m_offsetAnimation->setDuration(durationMs);
    m_offsetAnimation->setStartValue(m_offset);
    m_offsetAnimation->setEndValue(target);
    m_offsetAnimation->start();
}

void PaneBubbleButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    lean(event->position());
}

void PaneBubbleButton::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractButton::mouseMoveEvent(event);
    lean(event->position());
}

void PaneBubbleButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    animateOffset(QPointF(), 160);
}

void PaneBubbleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look current = look(m_hovering);
    // Hovering gives 27 × 1.08 = 29.16. With a lean of 2 the circle reaches 16.58 from the centre,
    // inside the item's 18.5; a larger scale or lean needs a larger itemSide.
    const double side = bubbleSide * (m_hovering ? 1.08 : 1.0);
    QRectF circle(0, 0, side, side);
    circle.moveCenter(QPointF(width() / 2.0, height() / 2.0) + m_offset);

    // Painted from the bottom up: both shadows must come before the glass, and the tint, rings and
    // symbol after it.
    paintCircleShadow(painter, circle, m_hovering ? 9 : 6, 4, withOpacity(Qt::black, m_hovering ? 0.16 : 0.10));
    paintCircleShadow(painter, circle, m_hovering ? 10 : 7, 3, withOpacity(current.tint, current.tintGlowOpacity));

    QPainterPath shape;
    shape.addEllipse(circle);
    GlassPainter::paint(painter, shape, palette(), 0.85);
    painter.fillPath(shape, withOpacity(current.tint, current.innerFillOpacity));
    painter.strokePath(shape, QPen(withOpacity(Qt::white, m_hovering ? 0.32 : 0.18), m_hovering ? 1.5 : 1.0));
    painter.strokePath(shape, QPen(withOpacity(current.tint, current.tintRingOpacity), current.tintRingWidth));
    paintSymbol(painter, this, circle, current.symbol, 11, 0.92);
}
