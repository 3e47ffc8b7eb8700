/*
 * Draws a project's icon centred in a box. The stored string is first turned into a kind and a
 * payload, and the kind picks the way to draw it: as a tinted symbol, as text or as a loaded
 * image. A string that gives no value and an image that does not load both end in the fallback
 * symbol. The painter is saved at the start and restored on both ways out, so the helpers may
 * change its font and pen freely.
 */
#include "ProjectTileIcon.h"

#include "Platform/SystemSymbolIcons.h"
#include "Views/Binder/Rows/BinderIconStorage.h"
#include "Views/Binder/Rows/BinderIconValue.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace ProjectTileIcon {

namespace {

constexpr int symbolSize = 42;
constexpr int textSize = 36;
constexpr int imageSide = 60;

// Symbols are drawn in the foreground colour, like text.
void paintSymbol(QPainter &painter, const QRectF &box, const QString &name, const QColor &foreground)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = SystemSymbolIcons::tintedThemePixmap(name, QSize(symbolSize, symbolSize), ratio, foreground);
    // A name that yields no pixmap leaves the box empty; the fallback symbol is not tried here.
    if (pixmap.isNull())
        return;
    QRectF target(0, 0, symbolSize, symbolSize);
    target.moveCenter(box.center());
    painter.drawPixmap(target, pixmap, pixmap.rect());
}

void paintText(QPainter &painter, const QRectF &box, const QString &text, int pixelSize, QFont::Weight weight,
               const QColor &foreground)
{
    QFont font = painter.font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    painter.setFont(font);
    painter.setPen(foreground);
    painter.drawText(box, Qt::AlignCenter, text);
}

} // namespace

void paint(QPainter &painter, const QRectF &box, const std::optional<QString> &iconName, const QColor &foreground)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const std::optional<BinderIconValue> value = BinderIconValue::fromStoredValue(iconName);
    if (!value) {
        paintSymbol(painter, box, fallbackSymbol, foreground);
        painter.restore();
        return;
    }
    switch (value->kind) {
    case BinderIconValue::Kind::sfSymbol:
        paintSymbol(painter, box, value->payload, foreground);
        break;
    case BinderIconValue::Kind::emoji:
        paintText(painter, box, value->payload, symbolSize, QFont::Normal, foreground);
        break;
    case BinderIconValue::Kind::text:
        paintText(painter, box, value->payload, textSize, QFont::DemiBold, foreground);
        break;
    case BinderIconValue::Kind::image:
        // Read each time it is drawn: the file may change under the icon.
        if (const std::optional<QImage> image = BinderIconStorage::loadImage(value->payload)) {
            // Small images are enlarged as well as large ones reduced, keeping their proportions:
            // 120 × 80 becomes 60 × 40, and 30 × 15 becomes 60 × 30.
            QSizeF size = QSizeF(image->size()).scaled(QSizeF(imageSide, imageSide), Qt::KeepAspectRatio);
            QRectF target(QPointF(), size);
            target.moveCenter(box.center());
            painter.drawImage(target, *image);
        } else {
            paintSymbol(painter, box, fallbackSymbol, foreground);
        }
        break;
    }
    painter.restore();
}

} // namespace ProjectTileIcon
