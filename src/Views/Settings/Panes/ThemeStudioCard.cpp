/*
 * Paints three small backdrop widgets with QPainter: the card and the capsule are meant to sit
 * behind child widgets, and the dot shows one colour fixed at construction.
 */
#include "ThemeStudioCard.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Limits a channel to 0 to 1, so 1.7 becomes 1. Non-finite values are caught first and become 0,
// since std::clamp would hand NaN straight back.
float unit(double value)
{
    return std::isfinite(value) ? float(std::clamp(value, 0.0, 1.0)) : 0.0f;
}

} // namespace

ThemeStudioCard::ThemeStudioCard(QWidget *parent) : QWidget(parent) {}

void ThemeStudioCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.18f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

ThemePreviewDot::ThemePreviewDot(double red, double green, double blue, double alpha, bool enabled, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(12, 12);
    if (enabled) {
        m_fill.setRgbF(unit(red), unit(green), unit(blue), unit(alpha));
    } else {
        m_fill = QColor(Qt::gray);
        m_fill.setAlphaF(0.28f);
    }
}

void ThemePreviewDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.18f);
    painter.setPen(QPen(outline, 0.5));
    painter.setBrush(m_fill);
    // The 0.5 wide pen is centred on the path, so insetting by half of it, 0.25, keeps the whole
    // outline inside the 12 × 12 widget.
    painter.drawEllipse(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25));
}

ThemeCapsule::ThemeCapsule(QWidget *parent) : QWidget(parent) {}

void ThemeCapsule::setFill(const QColor &fill)
{
    m_fill = fill;
    // Nothing repaints just because m_fill changed, so the repaint is requested here.
    update();
}

void ThemeCapsule::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}
