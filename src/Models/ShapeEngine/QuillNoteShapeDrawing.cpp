#include "QuillNoteShape.h"

#include "Utilities/Painting/ColorContrast.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double textInsetX = 8;
constexpr double textInsetY = 6;
constexpr double handleSize = 8;
// Keeps a stored size that no screen can show from stalling a repaint.
constexpr double largestFontPixels = 2048;
// The layout never needs more characters than the box can show; a note
// holding megabytes of text in one shape still draws at once.
constexpr qsizetype largestLaidOutText = 200000;

QColor withAlpha(const CodableColor &color, double alpha)
{
    QColor result = color.toColor();
    result.setAlphaF(float(std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 0.0));
    return result;
}

Qt::Alignment horizontalAlignment(ShapeTextAlignment alignment)
{
    switch (alignment) {
    case ShapeTextAlignment::left:
        return Qt::AlignLeft;
    case ShapeTextAlignment::right:
        return Qt::AlignRight;
    case ShapeTextAlignment::center:
        break;
    }
    return Qt::AlignHCenter;
}

// The system font at `points` points, one point to a logical pixel.
QFont shapeFont(double points, const QPaintDevice *device)
{
    QFont font = QGuiApplication::font();
    const double pixels = std::clamp(std::isfinite(points) ? points : 14.0, 1.0, largestFontPixels);
    const int dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    font.setPointSizeF(pixels * 72.0 / dpi);
    return font;
}

void drawHandle(QPainter *painter, const QPointF &centre)
{
    painter->drawRoundedRect(QRectF(centre.x() - handleSize / 2, centre.y() - handleSize / 2, handleSize, handleSize),
                             2, 2);
}

} // namespace

void QuillNoteShape::draw(QPainter *painter, const QColor &ground) const
{
    if (!painter || !painter->isActive())
        return;
    painter->save();
    const double w = size.width(), h = size.height();
    if (rotation != 0) {
        painter->translate(origin.x() + w / 2, origin.y() + h / 2);
        painter->rotate(rotation);
        painter->translate(-w / 2, -h / 2);
    } else {
        painter->translate(origin);
    }
    const QRectF rect(0, 0, w, h);
    const QPainterPath outline = bezierPath(rect);
    if (!isConnector())
        painter->fillPath(outline, withAlpha(fillColor, fillColor.alpha * opacity));
    // Butt caps and mitred joins that turn bevelled past a miter 10 widths
    // long, the platform defaults the outlines were drawn for (Qt counts the
    // limit from the join point, half the miter's length).
    QPen pen(withAlpha(strokeColor, strokeColor.alpha * opacity), std::max(0.0, strokeWidth), Qt::SolidLine,
             Qt::FlatCap, Qt::SvgMiterJoin);
    pen.setMiterLimit(5);
    painter->strokePath(outline, pen);
    if (!text.isEmpty())
        drawText(painter, rect, ground);
    painter->restore();
}

void QuillNoteShape::drawText(QPainter *painter, const QRectF &rect, const QColor &ground) const
{
    const QRectF box = rect.normalized().adjusted(textInsetX, textInsetY, -textInsetX, -textInsetY);
    if (!(box.width() > 0) || !(box.height() > 0))
        return;
    const QFont font = shapeFont(textFontSize, painter->device());
    const QFontMetricsF metrics(font);
    const double lineHeight = std::max(1.0, metrics.height());
    const double visibleLines = std::floor(box.height() / lineHeight);
    if (visibleLines < 1)
        return;
    // Each line shows at most width / (a quarter em) characters.
    const double perLine = std::ceil(box.width() / std::max(1.0, 0.25 * metrics.height())) + 2;
    const double wanted = std::min(double(largestLaidOutText), (visibleLines + 1) * perLine);
    const QString shown = text.left(qsizetype(wanted)).replace(QLatin1Char('\n'), QChar::LineSeparator);

    QTextOption option(horizontalAlignment(textAlignment));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(shown, font, painter->device());
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    double y = 0;
    int drawn = 0;
    bool overflow = false;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        if (y + line.height() > box.height()) {
            overflow = true;
            break;
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++drawn;
    }
    layout.endLayout();
    overflow = overflow || shown.size() < text.size();

    QColor pen = withAlpha(textColor, opacity);
    if (ground.isValid() && !isConnector()) {
        const QColor surface = ColorContrast::composited(withAlpha(fillColor, fillColor.alpha * opacity), ground);
        pen = ColorContrast::readableOn(pen, surface);
    }
    painter->setPen(pen);
    painter->setFont(font);
    painter->save();
    painter->setClipRect(box, Qt::IntersectClip);
    for (int index = 0; index < drawn; ++index) {
        const QTextLine line = layout.lineAt(index);
        if (index == drawn - 1 && overflow) {
            // The last line that fits ends in an ellipsis with the text that remains.
            QString rest = shown.mid(line.textStart()).replace(QChar::LineSeparator, QLatin1Char(' '));
            rest += QChar(0x2026);
            const QString elided = metrics.elidedText(rest, Qt::ElideRight, box.width());
            painter->drawText(QRectF(box.left(), box.top() + line.position().y(), box.width(), line.height()),
                              int(horizontalAlignment(textAlignment) | Qt::AlignTop) | Qt::TextSingleLine, elided);
            continue;
        }
        line.draw(painter, box.topLeft());
    }
    painter->restore();
}

void QuillNoteShape::drawSelectionHandles(QPainter *painter, const QColor &accent) const
{
    if (!painter || !painter->isActive())
        return;
    const QRectF r = frame().normalized();
    QColor frameColor = accent;
    frameColor.setAlphaF(0.5f);
    QPen dashed(frameColor, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashed.setDashPattern({4, 3});
    painter->setPen(dashed);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r);

    painter->setPen(QPen(accent, 1.5));
    painter->setBrush(Qt::white);
    const QPointF centres[] = {r.topLeft(),
                               r.topRight(),
                               r.bottomLeft(),
                               r.bottomRight(),
                               {r.center().x(), r.top()},
                               {r.center().x(), r.bottom()},
                               {r.left(), r.center().y()},
                               {r.right(), r.center().y()}};
    for (const QPointF &centre : centres)
        drawHandle(painter, centre);
}

QRectF QuillNoteShape::paintedBounds(bool selected) const
{
    const double w = size.width(), h = size.height();
    QTransform transform;
    if (rotation != 0) {
        transform.translate(origin.x() + w / 2, origin.y() + h / 2);
        transform.rotate(rotation);
        transform.translate(-w / 2, -h / 2);
    } else {
        transform.translate(origin.x(), origin.y());
    }
    // Outlines stay in the frame but for fixed-size pieces: the thought
    // bubble's circles (22 below), the speech bubble's tail (20 wide) and the
    // cylinder's arcs (max(0.055h, 2.5) beyond). A mitred corner reaches at
    // most five widths beyond the outline.
    const double outside = 24 + 0.06 * std::abs(h);
    const double reach = outside + std::max(0.0, strokeWidth) * 5 + 1;
    QRectF bounds = transform.mapRect(QRectF(0, 0, w, h).normalized()).adjusted(-reach, -reach, reach, reach);
    if (selected)
        bounds |= frame().normalized().adjusted(-handleSize, -handleSize, handleSize, handleSize);
    return bounds;
}
