/*
 * Draws an icon string, or its fallback symbol, centred in a given rectangle. The static paint()
 * does all the drawing from its arguments, and paintEvent() merely hands it the widget's own
 * state, so other painters can draw the same icon without a widget.
 */
#include "OutlineIconView.h"

#include "Views/Binder/Rows/BinderIconPainter.h"
#include "OutlineRowDelegate.h"

#include <QApplication>
#include <QPainter>

OutlineIconView::OutlineIconView(const std::optional<QString> &iconName, const QString &fallbackSystemSymbol, int size,
                                 QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    // sizeHint() reads m_size, set just above: size 14 gives a box of 20, size 28 one of 28.
    setFixedSize(sizeHint());
    setIcon(iconName, fallbackSystemSymbol);
}

void OutlineIconView::setIcon(const std::optional<QString> &iconName, const QString &fallbackSystemSymbol)
{
    if (m_iconName == iconName && m_fallbackSystemSymbol == fallbackSystemSymbol)
        return;
    m_iconName = iconName;
    m_fallbackSystemSymbol = fallbackSystemSymbol;
    update();
}

void OutlineIconView::paint(QPainter *painter, const QRect &rect, const std::optional<QString> &iconName,
                            const QString &fallbackSystemSymbol, int size, const QPalette &palette)
{
    QRect square(0, 0, size, size);
    square.moveCenter(rect.center());
    QFont font = QApplication::font();
    // QFont takes only pixel sizes above zero.
    font.setPixelSize(qMax(1, size));
    QFont semibold = font;
    semibold.setWeight(QFont::DemiBold);
    const QColor secondary = OutlineRowDelegate::secondaryColor(palette);
    // The painter may be the caller's, so the render hints set here are undone by restore().
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    BinderIconPainter::paint(painter, square, iconName, fallbackSystemSymbol,
                             {font, palette.color(QPalette::Text), semibold, secondary, secondary});
    painter->restore();
}

void OutlineIconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, rect(), m_iconName, m_fallbackSystemSymbol, m_size, palette());
}
