/*
 * Draws an icon in three steps: the stored string is split into kind and payload, the kind picks a
 * drawing routine, and the routine centres its result in the square. Tinted symbols are kept in
 * the shared pixmap cache, and images come from BinderIconStorage. Painter settings changed on the
 * way are restored.
 */
#include "BinderIconPainter.h"

#include "BinderIconStorage.h"
#include "BinderIconValue.h"

#include "Platform/SystemSymbolIcons.h"

#include <QPainter>
#include <QPixmapCache>

namespace {

QPixmap tintedSymbol(const QString &name, const QSize &size, const QColor &color, qreal ratio)
{
    // The key names everything that changes the pixels, so one symbol at ratios 1 and 2 is kept as
    // two entries.
    const QString key = QStringLiteral("binder-icon:%1:%2x%3:%4:%5")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(color.rgba(), 0, 16)
                            .arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = SystemSymbolIcons::tintedPixmap(name, size, ratio, color);
    // A null pixmap is not stored, so a symbol that failed is tried again at the next paint.
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void paintText(QPainter *painter, const QRect &square, const QString &text, const QFont &font, const QColor &color)
{
    painter->save();
    painter->setFont(font);
    painter->setPen(color);
    // One width is added on each side, which keeps the centre: a 16 wide square at x 10 becomes 48
    // wide from x -6.
    const QRect wide = square.adjusted(-square.width(), 0, square.width(), 0);
    painter->drawText(wide, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter->restore();
}

} // namespace

namespace BinderIconPainter {

void paintSymbol(QPainter *painter, const QRect &square, const QString &name, const QColor &color)
{
    const QIcon icon = SystemSymbolIcons::icon(name);
    if (icon.isNull())
        return;
    if (!color.isValid()) {
        icon.paint(painter, square);
        return;
    }
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = tintedSymbol(name, square.size(), color, ratio);
    if (pixmap.isNull())
        return;
    // The pixmap's size is in device pixels and the painter's units are not: 32 pixels at ratio 2
    // are drawn 16 wide, leaving 2 on each side of a 20 wide square.
    const QSizeF drawn = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    const QPointF origin(square.x() + (square.width() - drawn.width()) / 2, square.y() + (square.height() - drawn.height()) / 2);
    painter->drawPixmap(origin, pixmap);
}


void paint(QPainter *painter, const QRect &square, const std::optional<QString> &iconName,
           const QString &fallbackSystemSymbol, const Style &style)
{
    // The fallback is taken as a bare symbol name; a prefix in it would not be removed.
    const BinderIconValue value = BinderIconValue::fromStoredValue(iconName)
                                      .value_or(BinderIconValue{BinderIconValue::Kind::sfSymbol, fallbackSystemSymbol});
    switch (value.kind) {
    case BinderIconValue::Kind::sfSymbol:
        paintSymbol(painter, square, value.payload, style.symbolColor);
        return;
    case BinderIconValue::Kind::emoji:
        paintText(painter, square, value.payload, style.emojiFont, style.emojiColor);
        return;
    case BinderIconValue::Kind::text:
        paintText(painter, square, value.payload, style.textFont, style.textColor);
        return;
    case BinderIconValue::Kind::image:
        // The image cache belongs to the main thread, so image icons must be painted there.
        if (const std::optional<QImage> image = BinderIconStorage::cachedImage(value.payload)) {
            // Keeps the proportions: a 128 by 64 image in a 16 by 16 square is drawn 16 by 8.
            // Smaller images are scaled up.
            const QSize fitted = image->size().scaled(square.size(), Qt::KeepAspectRatio);
            QRect target(QPoint(), fitted);
            target.moveCenter(square.center());
            painter->save();
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(target, *image);
            painter->restore();
        } else {
            paintSymbol(painter, square, fallbackSystemSymbol, style.symbolColor);
        }
        return;
    }
}

} // namespace BinderIconPainter
