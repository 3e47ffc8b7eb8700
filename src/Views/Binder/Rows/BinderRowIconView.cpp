/*
 * Draws a row's icon through one static paint function, which the widget form also calls from its
 * paintEvent with its stored values.
 */
#include "BinderRowIconView.h"

#include "BinderIconPainter.h"

#include <QPainter>

BinderRowIconView::BinderRowIconView(const std::optional<QString> &iconName, const QString &fallbackSystemSymbol,
                                     const QColor &tintColor, QWidget *parent)
    : QWidget(parent)
{
    // The widget is exactly as large as the icon, so the square that paint centres in it fills it.
    setFixedSize(side, side);
    setIcon(iconName, fallbackSystemSymbol, tintColor);
}

void BinderRowIconView::setIcon(const std::optional<QString> &iconName, const QString &fallbackSystemSymbol,
                                const QColor &tintColor)
{
    m_iconName = iconName;
    m_fallbackSystemSymbol = fallbackSystemSymbol;
    m_tintColor = tintColor;
    // Storing the values draws nothing by itself; this schedules the repaint that shows them.
    update();
}

void BinderRowIconView::paint(QPainter *painter, const QRect &rect, const std::optional<QString> &iconName,
                              const QString &fallbackSystemSymbol, const QColor &tintColor, const QColor &textColor)
{
    // QRect::center() rounds down for even sizes, which the + 1 makes up for: a 16 wide rectangle
    // at 0 has its centre at 7, and 7 - 8 + 1 gives 0.
    const QRect square(rect.center().x() - side / 2 + 1, rect.center().y() - side / 2 + 1, side, side);
    // Emoji and text use the painter's font: the row's own. Symbols are
    // templates, drawn in the colour of the row around them.
    const QFont font = painter->font();
    BinderIconPainter::paint(painter, square, iconName, fallbackSystemSymbol, {font, textColor, font, tintColor, textColor});
}

void BinderRowIconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, rect(), m_iconName, m_fallbackSystemSymbol, m_tintColor, palette().color(QPalette::WindowText));
}
