/*
 * Paints a round toolbar button whose look follows two flags, open and hovering, and an animated
 * offset. Enter and move events turn the pointer position into a lean and hand it to
 * animateOffset(); leaving sends the offset back to zero. The animation's value handler is what
 * writes the offset and asks for a repaint, and setOpen() repaints when its flag changes.
 * paintBubble() then derives the circle, shadows, fills, rings and symbol from that state.
 */
#include "ToolbarQuickSettingsBubble.h"

#include "Platform/SystemSymbolIcons.h"
#include "Utilities/Painting/GlassPainter.h"
#include "Utilities/Painting/PaintInTiles.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace {

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

// A soft round shadow: rings of falling opacity out to the radius.
void paintShadow(QPainter &painter, const QRectF &circle, const QColor &color, double radius, double dy)
{
    // The largest ring comes first, and each has a sixth of the alpha, so the overlap builds up
    // towards the middle. At alpha 0.20 all six together reach about 0.184. A ring grows by half
    // its spread on each side: with radius 8 the outermost lies 4 beyond the circle, before the
    // shift by dy.
    const int steps = 6;
    for (int step = steps; step >= 1; --step) {
        const double spread = radius * step / steps;
        const QRectF ring = circle.adjusted(-spread / 2, -spread / 2 + dy, spread / 2, spread / 2 + dy);
        painter.setBrush(withOpacity(color, color.alphaF() / steps));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(ring);
    }
}

} // namespace

ToolbarQuickSettingsBubble::ToolbarQuickSettingsBubble(const QString &title, const QString &symbol, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol)
{
    setFixedSize(itemSide, itemSide);
    setToolTip(title);
    setAccessibleName(title);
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

void ToolbarQuickSettingsBubble::setOpen(bool open)
{
    // The same value again costs no repaint.
    if (m_open == open)
        return;
    m_open = open;
    update();
}

QPointF ToolbarQuickSettingsBubble::leanTowards(const QPointF &position)
{
    // The clamp matters at the item's rim, where a position can lie outside the circle: 27 of 26
    // gives about 2.15, held to 2. The centre, 13, gives 0.
    const auto lean = [](double coordinate) { return std::clamp((coordinate / bubbleSide - 0.5) * 4, -2.0, 2.0); };
    return {lean(position.x()), lean(position.y())};
}

void ToolbarQuickSettingsBubble::animateOffset(const QPointF &target, int durationMs)
{
    // Restarting from the current offset lets every pointer move retarget a running animation
    // without a jump.
    m_offsetAnimation->stop();
    m_offsetAnimation->setDuration(durationMs);
    m_offsetAnimation->setStartValue(m_offset);
    m_offsetAnimation->setEndValue(target);
    m_offsetAnimation->start();
}

void ToolbarQuickSettingsBubble::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    // The bubble's own coordinates: the 26-point circle inside the item.
    const qreal inset = (itemSide - bubbleSide) / 2;
    animateOffset(leanTowards(event->position() - QPointF(inset, inset)), 120);
}

void ToolbarQuickSettingsBubble::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractButton::mouseMoveEvent(event);
    m_hovering = true;
    const qreal inset = (itemSide - bubbleSide) / 2;
    animateOffset(leanTowards(event->position() - QPointF(inset, inset)), 120);
}

void ToolbarQuickSettingsBubble::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    // The flag drops at once, so the next paint uses scale 1.0 while the offset still eases back
    // over 160 ms.
    m_hovering = false;
    animateOffset(QPointF(), 160);
}

void ToolbarQuickSettingsBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rings' edges are many spans a row.
    PaintInTiles::paint(painter, rect(), QSize(0, 8), [&] { paintBubble(painter); });
}

void ToolbarQuickSettingsBubble::paintBubble(QPainter &painter) const
{
    const QColor accent = palette().color(QPalette::Highlight);
    // For colours the open look wins over the hovered one. The scale below tests m_hovering
    // itself, so an open bubble still grows under the pointer.
    const bool hovering = m_hovering && !m_open;

    const double scale = m_hovering ? 1.08 : 1.0;
    // The circle and the symbol share this centre, so they lean together. At rest it is (14, 14);
    // a full lean right and down makes it (16, 16).
    const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + m_offset;
    const double side = bubbleSide * scale;
    QRectF circle(0, 0, side, side);
    circle.moveCenter(centre);

    // Both shadows go down before the glass, which is painted over their inner part.
    paintShadow(painter, circle, withOpacity(accent, m_open ? 0.42 : hovering ? 0.30 : 0.20), m_open ? 11 : 8, 3);
    paintShadow(painter, circle, withOpacity(Qt::black, m_open ? 0.16 : 0.08), m_open ? 10 : 6, 4);

    QPainterPath shape;
    shape.addEllipse(circle);
    GlassPainter::paint(painter, shape, palette(), 0.85);
    painter.fillPath(shape, withOpacity(accent, m_open ? 0.22 : hovering ? 0.14 : 0.08));

    // Both strokes follow the same outline. The accent ring comes second and is translucent, so
    // the white beneath tints it.
    QPen white(withOpacity(Qt::white, m_open ? 0.34 : 0.18), m_open ? 1.6 : 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.strokePath(shape, white);
    QPen ring(withOpacity(accent, m_open ? 0.90 : hovering ? 0.70 : 0.45), m_open ? 2.0 : 1.2, Qt::SolidLine,
              Qt::FlatCap, Qt::MiterJoin);
    painter.strokePath(shape, ring);

    // Drawn for the screen's pixel ratio, so it is as sharp at 2× as at 1×.
    const QPixmap glyph = SystemSymbolIcons::tintedPixmap(m_symbol, QSize(symbolSide, symbolSide), devicePixelRatioF(),
                                                          palette().color(QPalette::WindowText));
    // Without a pixmap the bubble is left with no symbol.
    if (!glyph.isNull()) {
        // The target is in widget units and grows with the bubble, 14 * 1.08 = 15.12 when hovered,
        // while the source rectangle counts the pixmap's own pixels. The uneven size is why smooth
        // scaling is switched on.
        QRectF place(0, 0, symbolSide * scale, symbolSide * scale);
        place.moveCenter(centre);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(place, glyph, QRectF(glyph.rect()));
    }
}
