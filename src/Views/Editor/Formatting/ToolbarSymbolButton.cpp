/*
 * Paints a flat tool button in layers: backing, then symbol or text, then slash, then focus ring.
 * The setters store the state that paintEvent reads and ask for a repaint or a new layout. An
 * empty symbol name switches both sizeHint and paintEvent to the button's text. tintedSymbol keeps
 * no state of its own, so other widgets can use it to colour an icon.
 */
#include "ToolbarSymbolButton.h"

#include "Platform/SystemSymbolIcons.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

ToolbarSymbolButton::ToolbarSymbolButton(const QString &symbolName, int symbolPixelSize, QWidget *parent)
    : QToolButton(parent)
    , m_symbolName(symbolName)
    , m_symbolPixelSize(symbolPixelSize)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void ToolbarSymbolButton::setTint(const QColor &tint)
{
    if (m_tint == tint)
        return;
    m_tint = tint;
    update();
}

void ToolbarSymbolButton::setFaceSize(const QSize &size)
{
    m_faceSize = size;
    updateGeometry();
}

void ToolbarSymbolButton::setBacking(const QColor &color)
{
    if (m_backing == color)
        return;
    m_backing = color;
    update();
}

void ToolbarSymbolButton::setShowsSlash(bool shows)
{
    if (m_showsSlash == shows)
        return;
    m_showsSlash = shows;
    update();
}

QPixmap ToolbarSymbolButton::tintedSymbol(const QString &symbolName, int pixelSize, const QColor &color,
                                          qreal devicePixelRatio)
{
    const QIcon icon = SystemSymbolIcons::icon(symbolName);
    if (icon.isNull())
        return {};
    QPixmap pixmap = icon.pixmap(QSize(pixelSize, pixelSize), devicePixelRatio);
    if (pixmap.isNull())
        return {};
    QPainter painter(&pixmap);
    // SourceIn keeps the icon's alpha and replaces its colour, so the icon acts as a mask for the
    // fill.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The painter works in logical units while pixmap.size() counts device pixels. At ratio 2 a 10
    // unit icon gets a 20 by 20 fill, which covers it and is clipped at its edge.
    painter.fillRect(QRect(QPoint(0, 0), pixmap.size()), color);
    return pixmap;
}

QSize ToolbarSymbolButton::sizeHint() const
{
    // A symbol never widens the button; only text can grow it beyond the face size.
    if (!m_symbolName.isEmpty())
        return m_faceSize;
    const QSize textSize = fontMetrics().size(Qt::TextSingleLine, text());
    // With the default 26 by 24 face, text of 30 by 16 needs 38 by 20 and the hint becomes 38 by
    // 24.
    return m_faceSize.expandedTo(textSize + QSize(8, 4));
}

void ToolbarSymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // Painted before the opacity is lowered, so the backing keeps its strength while the button is
    // pressed or disabled.
    if (m_backing.alpha() > 0) {
        QPainterPath backing;
        backing.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(backing, m_backing);
    }
    if (isDown())
        painter.setOpacity(0.55);
    else if (!isEnabled())
        painter.setOpacity(0.35);

    const QColor tint = m_tint.isValid() ? m_tint : palette().color(QPalette::WindowText);
    if (m_symbolName.isEmpty()) {
        painter.setPen(tint);
        painter.drawText(bounds, Qt::AlignCenter, text());
    } else {
        const QPixmap symbol = tintedSymbol(m_symbolName, m_symbolPixelSize, tint, devicePixelRatioF());
        // Converts device pixels to logical units: 32 pixels at ratio 2 take up 16 units. Centring
        // with the raw size would shift the symbol up and left.
        const QSizeF symbolSize = QSizeF(symbol.size()) / symbol.devicePixelRatio();
        painter.drawPixmap(QPointF(bounds.center().x() - symbolSize.width() / 2,
                                   bounds.center().y() - symbolSize.height() / 2),
                           symbol);
    }
    // The slash and the focus ring are drawn at full opacity, whatever state faded the face.
    painter.setOpacity(1);

    if (m_showsSlash) {
        QColor slash = palette().color(QPalette::WindowText);
        slash.setAlphaF(0.7f);
        painter.save();
        // With the origin at the centre, the upright 1.5 by 20 bar turns about its own middle and
        // runs from upper left to lower right.
        painter.translate(bounds.center());
        painter.rotate(-45);
        painter.fillRect(QRectF(-0.75, -10, 1.5, 20), slash);
        painter.restore();
    }
    if (hasFocus()) {
        QPainterPath ring;
        ring.addRoundedRect(bounds.adjusted(1, 1, -1, -1), 6, 6);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.drawPath(ring);
    }
}
