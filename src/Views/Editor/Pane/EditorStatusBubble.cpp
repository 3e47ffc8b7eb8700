/*
 * Paints a round button in layers: a translucent disc, a ring, then the symbol. configure() and
 * setTint() only store what to show and ask for a repaint; paintEvent() reads it, and turns to
 * paintPadlock() when no icon is found for the name. A click doesn't change the active state here,
 * so the owner has to call configure() again.
 */
#include "EditorStatusBubble.h"

#include "Platform/SystemSymbolIcons.h"
#include "Utilities/Painting/ChromeIconTint.h"
#include "Utilities/Painting/ColorExtensions.h"

#include <QPainter>
#include <QPainterPath>

EditorStatusBubble::EditorStatusBubble(QWidget *parent)
    : QAbstractButton(parent)
{
    setFixedSize(24, 24);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void EditorStatusBubble::configure(const QString &systemName, const QString &title, bool isActive)
{
    m_systemName = systemName;
    m_active = isActive;
    setToolTip(title);
    setAccessibleName(title);
    update();
}

void EditorStatusBubble::setTint(const QColor &fallbackTint)
{
    m_tint = fallbackTint;
    update();
}

void EditorStatusBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ring = m_active ? QColor(0xff, 0x3b, 0x30) : palette().color(QPalette::Highlight);
    // The inset leaves room for the ring: its pen is at most 1.6 wide, so 0.8 falls outside the
    // circle and stays within the widget.
    const QRectF circle = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);

    QColor fill = palette().color(QPalette::Base);
    fill.setAlphaF(0.55f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);

    QColor stroke = ring;
    stroke.setAlphaF(m_active ? 0.85f : 0.42f);
    painter.setPen(QPen(stroke, m_active ? 1.6 : 1.1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);

    // Read afresh on every paint: the status bar repaints when a chrome-icon key changes.
    const QColor tint = chromeIconTint(m_tint.isValid() ? m_tint : palette().color(QPalette::WindowText));
    const QIcon icon = SystemSymbolIcons::icon(m_systemName);
    if (!icon.isNull()) {
        const qreal ratio = devicePixelRatioF();
        // The pixmap is requested at the screen's pixel ratio to stay sharp, then drawn in a 12 by
        // 12 square centred in the 24.
        QPixmap symbol = ColorExtensions::tintedForChromeIcon(icon.pixmap(QSize(12, 12), ratio), tint);
        painter.drawPixmap(QRect(6, 6, 12, 12), symbol);
        return;
    }
    paintPadlock(painter, tint);
}

// Without a theme icon the lock is drawn: a body and a shackle, open when unlocked.
void EditorStatusBubble::paintPadlock(QPainter &painter, const QColor &color) const
{
    // Any other symbol name is drawn as an open lock.
    const bool locked = m_systemName == QLatin1String("lock.fill");
    painter.setPen(QPen(color, 1.4));
    painter.setBrush(locked ? QBrush(color) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(QRectF(7.5, 11.5, 9, 6.5), 1.2, 1.2);
    QPainterPath shackle;
    // Locked, both ends of the shackle meet the body's top at 11.5. Unlocked, the left end starts
    // at 10.6 but the right one stops at 8.5, which leaves the visible gap.
    const qreal shift = locked ? 0 : 3;
    shackle.moveTo(9.5, 11.5 - shift * 0.3);
    shackle.arcTo(QRectF(9.5, 6, 5, 6), 180, -180);
    shackle.lineTo(14.5, 11.5 - shift);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shackle);
}
