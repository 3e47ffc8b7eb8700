/*
 * Paints a symbol centred in a fixed square, over a rounded plate while active. The setters for
 * symbol, active state and tint store the new value and ask for a repaint, unless nothing changed;
 * paintEvent() then works out the colours afresh from the palette.
 */
#include "BrainMapSymbolButton.h"

#include "Platform/SystemSymbolIcons.h"

#include <QPainter>

BrainMapSymbolButton::BrainMapSymbolButton(const QString &symbol, const QString &tip, int side, int iconSize,
                                           QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_side(side)
    , m_iconSize(iconSize)
{
    setTip(tip);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(side, side);
}

void BrainMapSymbolButton::setSymbol(const QString &symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void BrainMapSymbolButton::setTip(const QString &tip)
{
    setToolTip(tip);
    setAccessibleName(tip);
}

void BrainMapSymbolButton::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    update();
}

void BrainMapSymbolButton::setTint(const QColor &tint)
{
    if (m_tint == tint)
        return;
    m_tint = tint;
    update();
}

QSize BrainMapSymbolButton::sizeHint() const
{
    return QSize(m_side, m_side);
}

void BrainMapSymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    if (m_active) {
        QColor plate = accent;
        plate.setAlphaF(0.14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(plate);
        painter.drawRoundedRect(QRectF(rect()), 7, 7);
    }
    // Active wins over a set tint, and a set tint over the text colour, which is faded to 0.6 or,
    // while pressed, 0.85. A tint set while active shows once the button is inactive again.
    QColor tint = m_active ? accent : palette().color(QPalette::WindowText);
    if (!m_active && m_tint.isValid())
        tint = m_tint;
    else if (!m_active)
        tint.setAlphaF(isDown() ? 0.85 : 0.6);
    const QPixmap glyph =
        SystemSymbolIcons::tintedPixmap(m_symbol, QSize(m_iconSize, m_iconSize), devicePixelRatioF(), tint);
    if (glyph.isNull())
        return;
    // The pixmap counts device pixels. At a ratio of 2, a glyph of 30 pixels is 15 wide and starts
    // at 1.5 in a button of 18.
    const QSizeF drawn = QSizeF(glyph.size()) / glyph.devicePixelRatio();
    painter.drawPixmap(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), glyph);
}
