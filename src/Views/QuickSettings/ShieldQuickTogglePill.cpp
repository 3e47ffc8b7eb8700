/*
 * Draws a capsule switch and turns pointer and click events into its state. A click writes the
 * opposite of the bound value through the binding, then repaints and emits flipped(). Pointer
 * events go through lean() or leaveEvent() to animateHover(), whose animation moves the offset and
 * the hover progress together. paintEvent() reads the bound value, the offset and the progress
 * afresh each time, so a change shows only after an update().
 */
#include "ShieldQuickTogglePill.h"

#include "Platform/MainThread.h"
#include "Utilities/Painting/GlassPainter.h"
#include "Utilities/Painting/QuillPaneChrome.h"
#include "Utilities/Painting/SoftShadow.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace {

// The platform's standard green and red, as fixed sRGB colours.
const QColor standardGreen = QColor::fromRgbF(0.204f, 0.780f, 0.349f);
const QColor standardRed = QColor::fromRgbF(1.0f, 0.231f, 0.188f);

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// A radius of half the height turns the short ends into half circles when the rectangle is at
// least as wide as it is high.
QPainterPath capsulePath(const QRectF &rect)
{
    QPainterPath path;
    const double radius = rect.height() / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

ShieldQuickTogglePill::ShieldQuickTogglePill(QuickSettingsBinding<bool> isOn, QSizeF capsuleSize, QWidget *parent)
    : QAbstractButton(parent), m_isOn(std::move(isOn)), m_capsuleSize(capsuleSize)
{
    setFixedSize(sizeHint());
    // Without tracking, Qt sends move events only while a button is held, and the lean would not
    // follow a hovering pointer.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    m_hoverAnimation = new QVariantAnimation(this);
    m_hoverAnimation->setEasingCurve(QEasingCurve::OutQuad);
    m_hoverAnimation->setStartValue(0.0);
    m_hoverAnimation->setEndValue(1.0);
    // One run from 0 to 1 drives both values, so they start and finish together. With a start
    // offset of 0 and a target of 2, t = 0.5 gives 1.
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        m_offset = m_startOffset + (m_targetOffset - m_startOffset) * t;
        m_hoverProgress = m_startProgress + (m_targetProgress - m_startProgress) * t;
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        assertMainThread();
        m_isOn.set(!m_isOn.get());
        update();
        emit flipped();
    });
}

bool ShieldQuickTogglePill::isOn() const
{
    return m_isOn.get();
}

QSize ShieldQuickTogglePill::sizeHint() const
{
    // Fractional sizes round up before the margins are added: a capsule 44.5 wide gives 45 + 16 =
    // 61.
    return {int(std::ceil(m_capsuleSize.width())) + 2 * margin, int(std::ceil(m_capsuleSize.height())) + 2 * margin};
}

QRectF ShieldQuickTogglePill::capsuleRect() const
{
    return {QPointF(margin, margin), m_capsuleSize};
}

QPointF ShieldQuickTogglePill::leanTowards(const QPointF &position, const QSizeF &size)
{
    // An empty size would divide by zero below, so it yields no lean.
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    // The centre gives 0; the right edge gives (1 - 0.5) * 4 = 2 and the bottom edge (1 - 0.5) * 3
    // = 1.5.
    return {(position.x() / size.width() - 0.5) * 4, (position.y() / size.height() - 0.5) * 3};
}

ShieldQuickTogglePill::Look ShieldQuickTogglePill::look(bool on, bool hovering)
{
    return look(on, hovering ? 1.0 : 0.0);
}

ShieldQuickTogglePill::Look ShieldQuickTogglePill::look(bool on, double hoverProgress)
{
    const QColor standard = on ? standardGreen : standardRed;
    Look result;
    result.base = withAlpha(standard, on ? 0.72 : 0.68);
    result.tint = withAlpha(standard, 0.18);
    result.rimOpacity = 0.78 + (0.95 - 0.78) * hoverProgress;
    result.rimWidth = on ? 1.8 : 1.4;
    result.shadowOpacity = on ? 0.30 : 0.24;
    result.shadowRadius = 8 + 2 * hoverProgress;
    return result;
}

bool ShieldQuickTogglePill::hitButton(const QPoint &position) const
{
    // Only the capsule takes clicks; the margin and the corners outside the round ends do not.
    return capsulePath(capsuleRect()).contains(QPointF(position));
}

void ShieldQuickTogglePill::lean(const QPointF &widgetPosition)
{
    assertMainThread();
    // Capsule coordinates start at the margin, so the widget point (8, 8) becomes (0, 0). A point
    // in the margin returns early and keeps the last lean.
    const QPointF local = widgetPosition - capsuleRect().topLeft();
    if (!QRectF(QPointF(), m_capsuleSize).contains(local))
        return;
    // The hovered look comes at once; only the lean eases in.
    m_hovering = true;
    // Set before animateHover() copies it as the start, so start and target are both 1 and the run
    // changes only the offset.
    m_hoverProgress = 1;
    animateHover(leanTowards(local, m_capsuleSize), 1, 120);
}

void ShieldQuickTogglePill::animateHover(const QPointF &offset, double progress, int durationMs)
{
    // Each run starts from the values shown now, so a new target in mid-run causes no jump.
    m_hoverAnimation->stop();
    m_startOffset = m_offset;
    m_targetOffset = offset;
    m_startProgress = m_hoverProgress;
    m_targetProgress = progress;
    m_hoverAnimation->setDuration(durationMs);
    m_hoverAnimation->start();
    update();
}

void ShieldQuickTogglePill::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    lean(event->position());
}

void ShieldQuickTogglePill::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractButton::mouseMoveEvent(event);
    lean(event->position());
}

void ShieldQuickTogglePill::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    assertMainThread();
    m_hovering = false;
    animateHover(QPointF(), 0, 160);
}

void ShieldQuickTogglePill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool on = isOn();
    const Look current = look(on, m_hoverProgress);

    // Scale about the centre and lean by a transform, never by resizing.
    const QRectF rect = capsuleRect();
    // The painter applies these to points in reverse: the centre moves to the origin, is scaled
    // there, then returns with the lean added.
    painter.translate(rect.center() + m_offset);
    painter.scale(scale(), scale());
    painter.translate(-rect.center());

    QuillPaneRoundedCornerShape shape;
    shape.radius = rect.height() / 2;
    // The opacities multiply: when on, 0.72 * 0.30 gives a shadow alpha of 0.216.
    SoftShadow::paint(painter, shape, rect, current.shadowRadius, QPointF(0, 3),
                      withAlpha(current.base, current.base.alphaF() * current.shadowOpacity));

    const QPainterPath capsule = capsulePath(rect);
    GlassPainter::paint(painter, capsule, palette(), 0.55);
    painter.fillPath(capsule, current.tint);
    QPen rim(withAlpha(current.base, current.base.alphaF() * current.rimOpacity), current.rimWidth);
    rim.setMiterLimit(10);
    painter.strokePath(capsule, rim);
}
