/*
 * Draws a binder row's icon in a fixed square, from a stored value that may be a symbol, an emoji,
 * a short text or an image. paint() does all the drawing from its arguments, and paintEvent()
 * hands it the values last given to setIcon(). A fallback symbol stands in when the stored value
 * is missing or unreadable, or its image won't load.
 */
#include "BinderRowIconView.h"

#include "BinderIconStorage.h"
#include "BinderIconValue.h"

#include "Platform/SystemSymbolIcons.h"

#include <QPainter>

namespace {

// An unknown name that yields a null icon leaves the square empty.
void paintSymbol(QPainter *painter, const QRect &square, const QString &name)
{
    const QIcon icon = SystemSymbolIcons::icon(name);
    if (!icon.isNull())
        icon.paint(painter, square);
}

void paintText(QPainter *painter, const QRect &square, const QString &text, const QColor &color)
{
    painter->save();
    painter->setPen(color);
    // Wider text is allowed to spill; the row clips it at its own edges.
    const QRect wide = square.adjusted(-square.width(), 0, square.width(), 0);
    painter->drawText(wide, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter->restore();
}

} // namespace

BinderRowIconView::BinderRowIconView(const std::optional<QString> &iconName, const QString &fallbackSystemSymbol,
                                     const QColor &tintColor, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(side, side);
    setIcon(iconName, fallbackSystemSymbol, tintColor);
}

void BinderRowIconView::setIcon(const std::optional<QString> &iconName, const QString &fallbackSystemSymbol,
                                const QColor &tintColor)
{
    m_iconName = iconName;
    m_fallbackSystemSymbol = fallbackSystemSymbol;
    m_tintColor = tintColor;
    update();
}

void BinderRowIconView::paint(QPainter *painter, const QRect &rect, const std::optional<QString> &iconName,
                              const QString &fallbackSystemSymbol, const QColor &tintColor, const QColor &textColor)
{
    // The + 1 offsets QRect::center() rounding down: with a side of 16 in a 20-pixel rect, 9 - 8 +
    // 1 starts the square at 2 and leaves 2 on each side.
    const QRect square(rect.center().x() - side / 2 + 1, rect.center().y() - side / 2 + 1, side, side);
    const BinderIconValue value = BinderIconValue::fromStoredValue(iconName)
                                      .value_or(BinderIconValue{BinderIconValue::Kind::sfSymbol, fallbackSystemSymbol});
    switch (value.kind) {
    case BinderIconValue::Kind::sfSymbol:
        paintSymbol(painter, square, value.payload);
        return;
    // Emoji take the text colour, while plain text below takes the tint.
    case BinderIconValue::Kind::emoji:
        paintText(painter, square, value.payload, textColor);
        return;
    case BinderIconValue::Kind::text:
        paintText(painter, square, value.payload, tintColor);
        return;
    case BinderIconValue::Kind::image:
        if (const std::optional<QImage> image = BinderIconStorage::loadImage(value.payload)) {
            // Keeps the proportions, so a 200 by 100 image becomes 16 by 8 in a 16-pixel square;
            // smaller images are enlarged to fit.
            const QSize fitted = image->size().scaled(square.size(), Qt::KeepAspectRatio);
            QRect target(QPoint(), fitted);
            target.moveCenter(square.center());
            // The painter belongs to the caller, so the smoothing hint must not outlast this
            // image.
            painter->save();
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(target, *image);
            painter->restore();
        } else {
            paintSymbol(painter, square, fallbackSystemSymbol);
        }
        return;
    }
}

void BinderRowIconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, rect(), m_iconName, m_fallbackSystemSymbol, m_tintColor, palette().color(QPalette::WindowText));
}
