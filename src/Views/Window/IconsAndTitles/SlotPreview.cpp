#include "SlotPreview.h"

#include "Platform/SystemSymbolIcons.h"
#include "Utilities/Painting/ColorContrast.h"
#include "Utilities/Painting/ColorExtensions.h"
#include "Views/Binder/Rows/BinderIconStorage.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal cornerRadius = 10;
constexpr int symbolSide = 20;

// The window's text colour at `opacity`: white on the dark material the
// window was drawn for, black on a light theme's.
QColor ink(const QPalette &palette, double opacity)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(float(opacity));
    return color;
}

void paintSymbol(QPainter &painter, const QRect &tile, const QString &name, const QColor &color)
{
    const QIcon icon = SystemSymbolIcons::icon(name);
    if (icon.isNull())
        return;
    const qreal ratio = painter.device()->devicePixelRatioF();
    QPixmap pixmap = icon.pixmap(QSize(symbolSide, symbolSide), ratio);
    pixmap = ColorExtensions::tintedForChromeIcon(pixmap, color);
    QRect target(0, 0, symbolSide, symbolSide);
    target.moveCenter(tile.center());
    painter.drawPixmap(target, pixmap);
}

} // namespace

SlotPreview::SlotPreview(QWidget *parent) : QAbstractButton(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(44);
    setCursor(Qt::PointingHandCursor);
    // Its owner's menu, by the mouse, the Menu key or an assistive technology.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void SlotPreview::setValue(const std::optional<BinderIconValue> &value)
{
    if (m_value == value)
        return;
    m_value = value;
    update();
}

void SlotPreview::setDropHandler(DropHandler handler)
{
    m_dropHandler = std::move(handler);
    setAcceptDrops(bool(m_dropHandler));
}

void SlotPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect tile = rect();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(tile), cornerRadius, cornerRadius);
    const QColor fill = ink(palette(), isDown() ? 0.12 : 0.06);
    painter.fillPath(shape, fill);
    // The faint symbols (an empty slot's "+", a missing picture's) still
    // read on the tile as the symbols they are: their thin lines, drawn
    // part-covered, need the text minimum to show at 3:1 at any scale.
    const QColor tileGround = ColorContrast::composited(fill, palette().color(QPalette::Window));
    const auto faint = [&](double opacity) {
        return ColorContrast::readableOn(ink(palette(), opacity), tileGround, ColorContrast::textMinimum);
    };

    if (!m_value) {
        paintSymbol(painter, tile, QStringLiteral("plus"), faint(0.35));
        return;
    }
    switch (m_value->kind) {
    case BinderIconValue::Kind::sfSymbol:
        paintSymbol(painter, tile, m_value->payload, ink(palette(), 1));
        return;
    case BinderIconValue::Kind::emoji:
    case BinderIconValue::Kind::text:
        painter.setPen(ink(palette(), 1));
        painter.setFont(font());
        painter.drawText(tile, Qt::AlignCenter | Qt::TextSingleLine, m_value->payload);
        return;
    case BinderIconValue::Kind::image:
        // Loaded again on every paint, so a file that appears or goes shows at once.
        if (const std::optional<QImage> image = BinderIconStorage::loadImage(m_value->payload)) {
            const QRect area = tile.adjusted(4, 4, -4, -4);
            QRect target(QPoint(), image->size().scaled(area.size(), Qt::KeepAspectRatio));
            target.moveCenter(area.center());
            painter.drawImage(target, *image);
        } else {
            paintSymbol(painter, tile, QStringLiteral("photo"), faint(0.5));
        }
        return;
    }
}

void SlotPreview::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_dropHandler && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void SlotPreview::dropEvent(QDropEvent *event)
{
    if (m_dropHandler && m_dropHandler(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}
