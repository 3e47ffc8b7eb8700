/*
 * Paints a menu button by hand: an elided title on the left with a tinted chevron right behind it.
 * The setters store what paintEvent reads and ask for a repaint; a new title also asks for a new
 * layout, because sizeHint is measured from it. sizeHint and paintEvent set aside the same room
 * for gap and chevron, so a change to one needs the same change in the other.
 */
#include "ToolbarMenuLabelButton.h"

#include "ToolbarSymbolButton.h"

#include <QPainter>

ToolbarMenuLabelButton::ToolbarMenuLabelButton(int minimumWidth, int maximumWidth, QWidget *parent)
    : QToolButton(parent)
    , m_minimumWidth(minimumWidth)
    , m_maximumWidth(maximumWidth)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setPopupMode(QToolButton::InstantPopup);
    setMinimumWidth(minimumWidth);
    setMaximumWidth(maximumWidth);
}

void ToolbarMenuLabelButton::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

void ToolbarMenuLabelButton::setTextColor(const QColor &color)
{
    m_textColor = color;
    update();
}

void ToolbarMenuLabelButton::setTint(const QColor &tint)
{
    m_tint = tint;
    update();
}

QSize ToolbarMenuLabelButton::sizeHint() const
{
    // A 50 pixel title asks for 50 + 6 + 10 = 66 pixels, which a minimum of 80 raises to 80. The
    // minimum must not exceed the maximum, or std::clamp is undefined.
    const int natural = fontMetrics().horizontalAdvance(m_title) + spacing + chevronSize;
    return {std::clamp(natural, m_minimumWidth, m_maximumWidth), std::max(fontMetrics().height(), 20)};
}

QSize ToolbarMenuLabelButton::minimumSizeHint() const
{
    return {m_minimumWidth, sizeHint().height()};
}

void ToolbarMenuLabelButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (isDown())
        painter.setOpacity(0.55);
    const QRect bounds = rect();
    // A 60 pixel button leaves 44 for the title; below 16 pixels the width stays at zero instead
    // of turning negative.
    const int titleWidth = std::max(0, bounds.width() - spacing - chevronSize);
    const QString shown = fontMetrics().elidedText(m_title, Qt::ElideRight, titleWidth);
    painter.setPen(m_textColor.isValid() ? m_textColor : palette().color(QPalette::WindowText));
    const QRect titleRect(bounds.left(), bounds.top(), titleWidth, bounds.height());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, shown);

    // Measured from the elided text, so the chevron follows the visible title and not the right
    // edge.
    const int titleEnd = bounds.left() + fontMetrics().horizontalAdvance(shown);
    const QColor tint = m_tint.isValid() ? m_tint : palette().color(QPalette::WindowText);
    const QPixmap chevron = ToolbarSymbolButton::tintedSymbol(QStringLiteral("chevron.down"), chevronSize, tint,
                                                              devicePixelRatioF());
    painter.drawPixmap(QPointF(titleEnd + spacing, bounds.center().y() - chevronSize / 2.0 + 0.5), chevron);
    if (hasFocus()) {
        // Undoes the pressed fade, so the focus frame keeps its full colour.
        painter.setOpacity(1);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        // A one pixel pen draws the right and bottom edges one pixel beyond the rectangle, so it
        // is shrunk to stay inside the widget.
        painter.drawRect(bounds.adjusted(0, 0, -1, -1));
    }
}
