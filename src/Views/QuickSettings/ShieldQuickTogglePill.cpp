#include "ShieldQuickTogglePill.h"

#include "Platform/MainThread.h"
#include "Utilities/GlassPainter.h"
#include "Utilities/QuillPaneChrome.h"
#include "Utilities/SoftShadow.h"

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
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    m_offsetAnimation = new QVariantAnimation(this);
    m_offsetAnimation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_offsetAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_offset = value.toPointF();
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
    return {int(std::ceil(m_capsuleSize.width())) + 2 * margin, int(std::ceil(m_capsuleSize.height())) + 2 * margin};
}

QRectF ShieldQuickTogglePill::capsuleRect() const
{
    return {QPointF(margin, margin), m_capsuleSize};
}

QPointF ShieldQuickTogglePill::leanTowards(const QPointF &position, const QSizeF &size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    return {(position.x() / size.width() - 0.5) * 4, (position.y() / size.height() - 0.5) * 3};
}

ShieldQuickTogglePill::Look ShieldQuickTogglePill::look(bool on, bool hovering)
{
    const QColor standard = on ? standardGreen : standardRed;
    Look result;
    result.base = withAlpha(standard, on ? 0.72 : 0.68);
    result.tint = withAlpha(standard, 0.18);
    result.rimOpacity = hovering ? 0.95 : 0.78;
    result.rimWidth = on ? 1.8 : 1.4;
    result.shadowOpacity = on ? 0.30 : 0.24;
    result.shadowRadius = hovering ? 10 : 8;
    return result;
}

bool ShieldQuickTogglePill::hitButton(const QPoint &position) const
{
    return capsulePath(capsuleRect()).contains(QPointF(position));
}

void ShieldQuickTogglePill::lean(const QPointF &widgetPosition)
{
    assertMainThread();
    const QPointF local = widgetPosition - capsuleRect().topLeft();
    if (!QRectF(QPointF(), m_capsuleSize).contains(local))
        return;
    if (!m_hovering) {
        m_hovering = true;
        update();
    }
    animateOffset(leanTowards(local, m_capsuleSize), 120);
}

void ShieldQuickTogglePill::animateOffset(const QPointF &target, int durationMs)
{
    m_offsetAnimation->stop();
    m_offsetAnimation->setDuration(durationMs);
    m_offsetAnimation->setStartValue(m_offset);
    m_offsetAnimation->setEndValue(target);
    m_offsetAnimation->start();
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
    update();
    animateOffset(QPointF(), 160);
}

void ShieldQuickTogglePill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool on = isOn();
    const Look current = look(on, m_hovering);

    // Scale about the centre and lean by a transform, never by resizing.
    const QRectF rect = capsuleRect();
    painter.translate(rect.center() + m_offset);
    painter.scale(scale(), scale());
    painter.translate(-rect.center());

    QuillPaneRoundedCornerShape shape;
    shape.radius = rect.height() / 2;
    SoftShadow::paint(painter, shape, rect, current.shadowRadius, QPointF(0, 3),
                      withAlpha(current.base, current.base.alphaF() * current.shadowOpacity));

    const QPainterPath capsule = capsulePath(rect);
    GlassPainter::paint(painter, capsule, palette(), 0.55);
    painter.fillPath(capsule, current.tint);
    QPen rim(withAlpha(current.base, current.base.alphaF() * current.rimOpacity), current.rimWidth);
    rim.setMiterLimit(10);
    painter.strokePath(capsule, rim);
}
