/*
 * Draws a preset as a tinted circle centred in a fixed square button. Painting and hit testing
 * both derive the circle from bubbleSide and scale(), so a change to one must be made in the
 * other.
 */
#include "PanePresetBubble.h"

#include "QuickSettingsDisplay.h"

#include "Views/Window/SidePanes/PaneChromePainting.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <QPainterPath>

PanePresetBubble::PanePresetBubble(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("presetBubble"));
    setFixedSize(itemSide, itemSide);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab; a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
}

void PanePresetBubble::setPreset(const QString &name, const CodableRGBAColor &tint, bool active)
{
    setToolTip(QuickSettingsDisplay::nameToolTip(name));
    // A nameless preset still needs a name a screen reader can say.
    setAccessibleName(name.isEmpty() ? tr("Preset") : name);
    m_tint = QuickSettingsDisplay::displayColor(tint);
    m_active = active;
    update();
}

// Limits presses to the circle, edge included, by comparing squared distances. With a radius of
// 10, an offset of (6, 8) gives 100 and hits, while (8, 8) gives 128 and misses.
bool PanePresetBubble::hitButton(const QPoint &position) const
{
    const QPointF delta = QPointF(position) - QPointF(width() / 2.0, height() / 2.0);
    const double radius = bubbleSide * scale() / 2;
    return delta.x() * delta.x() + delta.y() * delta.y() <= radius * radius;
}

void PanePresetBubble::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepting keeps the event from travelling on to the parent widget.
    event->accept();
    emit contextMenuRequested(event->globalPos());
}

void PanePresetBubble::paintEvent(QPaintEvent *)
{
    using PaneChromePainting::withOpacity;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = bubbleSide * scale();
    QRectF circle(0, 0, side, side);
    circle.moveCenter(QPointF(width() / 2.0, height() / 2.0));
    // Painted before the fill so that the shadow lies beneath the circle.
    if (m_active)
        PaneChromePainting::paintCircleShadow(painter, circle, 8, 2, withOpacity(m_tint, m_tint.alphaF() * 0.32));
    QPainterPath shape;
    shape.addEllipse(circle);
    // The factors scale the tint's own alpha: a tint at 0.5 fills at 0.45.
    painter.fillPath(shape, withOpacity(m_tint, m_tint.alphaF() * 0.9));
    if (m_active)
        painter.strokePath(shape, QPen(withOpacity(m_tint, m_tint.alphaF() * 0.95), 2.2));
    else
        painter.strokePath(shape, QPen(withOpacity(Qt::white, 0.18), 1));
}
