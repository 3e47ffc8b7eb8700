#include "SoftShadow.h"

#include "QuillPaneChrome.h"

#include <QCache>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <optional>
#include <vector>

namespace SoftShadow {

namespace {

// One pass of a running-sum box blur over every row (or column) of an
// 8-bit alpha plane.
void boxBlur(std::vector<int> &plane, int width, int height, int radius, bool horizontal)
{
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    const int step = horizontal ? 1 : width;
    const int window = 2 * radius + 1;
    // The line between zeros as wide as the window reaches past either end:
    // no bounds to check in the loops, the most of a first paint's shadow.
    std::vector<int> padded(size_t(length) + 2 * size_t(radius) + 1, 0);
    int *line = padded.data() + radius;
    for (int l = 0; l < lines; ++l) {
        int *start = plane.data() + (horizontal ? l * width : l);
        int sum = 0;
        for (int i = 0; i < length; ++i) {
            line[i] = start[i * step];
            sum += i <= radius ? line[i] : 0;
        }
        for (int i = 0; i < length; ++i) {
            start[i * step] = sum / window;
            sum += line[i + radius + 1] - line[i - radius];
        }
    }
}

// Black with the shape's alpha, blurred: three box passes approximate the
// Gaussian of the given standard deviation.
QImage blurredShape(const QuillPaneRoundedCornerShape &shape, const QSizeF &shapeSize, int margin, double sigma)
{
    const int width = int(std::ceil(shapeSize.width())) + 2 * margin;
    const int height = int(std::ceil(shapeSize.height())) + 2 * margin;
    QImage mask(width, height, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape.path(QRectF(QPointF(margin, margin), shapeSize)), Qt::black);
    }
    std::vector<int> plane(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uchar *row = mask.constScanLine(y);
        for (int x = 0; x < width; ++x)
            plane[size_t(y) * size_t(width) + size_t(x)] = row[x];
    }
    const int box = std::max(1, int(std::lround(sigma)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(plane, width, height, box, true);
        boxBlur(plane, width, height, box, false);
    }
    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgba(0, 0, 0, std::clamp(plane[size_t(y) * size_t(width) + size_t(x)], 0, 255));
    }
    return shadow;
}

constexpr qsizetype cacheKilobytes = 16 * 1024;

// A copy of a QImage shares its pixels, so the image is handed out by value:
// one too large to keep is freed once drawn, and an eviction can't leave a
// caller holding a freed image.
QImage cached(const QString &key, const std::function<QImage()> &make)
{
    static QCache<QString, QImage> images(cacheKilobytes);
    if (const QImage *found = images.object(key))
        return *found;
    QImage made = make();
    const qsizetype cost = std::max<qsizetype>(1, made.sizeInBytes() / 1024);
    // Too large to keep: drawn once from here.
    if (cost < cacheKilobytes)
        images.insert(key, new QImage(made), cost);
    return made;
}

// The nine-slice of `tile` at `size`: corners as they are, edges and middle
// stretched. Copied row by row: every row of the frame is a row of the tile
// with its middle pixel repeated, where drawing the nine parts scaled went
// through the painter's scaling blends.
QImage stretchedFrame(const QImage &tile, int corner, const QSize &size)
{
    Q_ASSERT(tile.format() == QImage::Format_ARGB32_Premultiplied);
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    const int far = tile.width() - corner;
    const int right = size.width() - corner;
    const int bottom = size.height() - corner;
    for (int y = 0; y < size.height(); ++y) {
        const int from = y < corner ? y : y >= bottom ? far + (y - bottom) : corner;
        const auto *in = reinterpret_cast<const QRgb *>(tile.constScanLine(from));
        auto *out = reinterpret_cast<QRgb *>(frame.scanLine(y));
        std::copy(in, in + corner, out);
        std::fill(out + corner, out + right, in[corner]);
        std::copy(in + far, in + far + corner, out + right);
    }
    return frame;
}

// How much straight edge and middle the kept frame holds in each direction.
constexpr int frameRepeat = 256;

QString cornerKey(const QuillPaneRoundedCornerShape &shape)
{
    return QStringLiteral("%1%2%3%4").arg(int(shape.topLeading)).arg(int(shape.topTrailing))
        .arg(int(shape.bottomLeading)).arg(int(shape.bottomTrailing));
}

// The blurred corners of a shape larger than them, stretched into a small
// frame: what `paint` keeps per corner set, radius and blur.
struct CornerFrame {
    QuillPaneRoundedCornerShape outline;
    int margin = 0;
    double sigma = 0;
    // The corner cell's side, and the blurred tile's.
    int corner = 0;
    int side = 0;
    QString key;

    // `outline` without inset, its radius on whole pixels.
    CornerFrame(const QuillPaneRoundedCornerShape &rounded, double blurRadius)
        : outline(rounded), margin(reach(blurRadius)), sigma(blurRadius / 2)
    {
        const int r = int(outline.radius);
        corner = r + 2 * margin;
        side = 2 * (r + margin) + 1;
        key = QStringLiteral("nine/%1/%2/%3/frame").arg(cornerKey(outline)).arg(r).arg(blurRadius);
    }

    QImage make() const
    {
        const QImage tile = blurredShape(outline, QSizeF(side, side), margin, sigma);
        return stretchedFrame(tile, corner, QSize(2 * corner + frameRepeat, 2 * corner + frameRepeat));
    }
};

// A frame made on a worker thread, and its key; taken by the first paint that
// needs a frame.
struct Ahead {
    QString key;
    std::future<QImage> frame;
};

Ahead &ahead()
{
    static Ahead made;
    return made;
}

} // namespace

int reach(double blurRadius)
{
    return int(std::ceil(3 * std::max(blurRadius, 0.0) / 2));
}

void prepareAhead(const QuillPaneRoundedCornerShape &shape, double blurRadius)
{
    Ahead &made = ahead();
    if (made.frame.valid() || !std::isfinite(blurRadius))
        return;
    QuillPaneRoundedCornerShape outline = shape;
    outline.insetAmount = 0;
    // As `paint` rounds it for a shape larger than its corners; a negative or NaN radius is a square corner.
    outline.radius = shape.radius > 0 ? std::round(shape.radius) : 0;
    const CornerFrame corners(outline, blurRadius);
    made.key = corners.key;
    made.frame = std::async(std::launch::async, [corners] { return corners.make(); });
}

namespace {

// Where `paint` lays a shadow: the shape's own rectangle on whole pixels (a
// blurred edge needs no finer placement), its corners' radius likewise.
struct Placement {
    QuillPaneRoundedCornerShape outline;
    QRect target;
    int margin = 0;
    int r = 0;
    // Large enough that its corners are drawn from a frame and its middle is one colour.
    bool stretched = false;
};

std::optional<Placement> place(const QuillPaneRoundedCornerShape &shape, const QRectF &rect, double blurRadius,
                               const QPointF &offset)
{
    if (!std::isfinite(blurRadius))
        return std::nullopt;
    const QRectF inset = rect.adjusted(shape.insetAmount, shape.insetAmount, -shape.insetAmount, -shape.insetAmount);
    if (!(inset.width() > 0 && inset.height() > 0) || !std::isfinite(inset.width() + inset.height()))
        return std::nullopt;
    Placement placed;
    placed.outline = shape;
    placed.outline.insetAmount = 0;
    placed.outline.radius = std::round(shape.effectiveRadius(rect));
    placed.target = inset.translated(offset).toAlignedRect();
    placed.margin = reach(blurRadius);
    placed.r = int(placed.outline.radius);
    const int least = 2 * placed.r + 2 * placed.margin + 1;
    placed.stretched = placed.target.width() >= least && placed.target.height() >= least;
    return placed;
}

} // namespace

QRect evenMiddle(const QuillPaneRoundedCornerShape &shape, const QRectF &rect, double blurRadius, const QPointF &offset)
{
    const std::optional<Placement> placed = place(shape, rect, blurRadius, offset);
    if (!placed || !placed->stretched)
        return {};
    const int inward = placed->r + placed->margin;
    return placed->target.adjusted(inward, inward, -inward, -inward);
}

void paint(QPainter &painter, const QuillPaneRoundedCornerShape &shape, const QRectF &rect, double blurRadius,
           const QPointF &offset, const QColor &color)
{
    if (color.alpha() == 0)
        return;
    const std::optional<Placement> placed = place(shape, rect, blurRadius, offset);
    if (!placed)
        return;
    const QuillPaneRoundedCornerShape &outline = placed->outline;
    const QRect &target = placed->target;
    const int margin = placed->margin;
    const double sigma = blurRadius / 2;
    const int r = placed->r;

    painter.save();
    painter.setOpacity(painter.opacity() * color.alphaF());
    const QRect outer = target.adjusted(-margin, -margin, margin, margin);
    const int corner = r + 2 * margin;
    if (!placed->stretched) {
        // Too small to stretch: blur the whole shape at its size.
        const QString key = QStringLiteral("whole/%1/%2/%3x%4/%5").arg(cornerKey(outline)).arg(r)
                                .arg(target.width()).arg(target.height()).arg(blurRadius);
        painter.drawImage(outer.topLeft(), cached(key, [&] { return blurredShape(outline, target.size(), margin, sigma); }));
        painter.restore();
        return;
    }
    // A shape just wide enough that its middle column and row see straight
    // edges only: its blurred corners are drawn as they are and its edges
    // stretched into a small frame with a stretch of straight edge and middle
    // in each direction, kept per corner set, radius and blur. Every row of a
    // top or bottom edge is one colour, as is every column of a side and the
    // whole middle, so the frame at any size is its cells laid side by side,
    // drawn unscaled: a plain blend, where a stretched draw would go through
    // the span fillers and their thread pool, and no frame of the target's
    // size, which for a pane the size of a window was megabytes of fresh
    // memory to fault in on a first paint.
    const CornerFrame corners(outline, blurRadius);
    const QImage frame = cached(corners.key, [&corners] {
        Ahead &made = ahead();
        if (made.frame.valid() && made.key == corners.key)
            return made.frame.get();
        return corners.make();
    });
    // The three columns and rows of cells: in the frame, and in the target.
    const int fromStart[3] = {0, corner, corner + frameRepeat};
    const int fromLength[3] = {corner, frameRepeat, corner};
    const int toX[3] = {outer.left(), outer.left() + corner, outer.right() + 1 - corner};
    const int toY[3] = {outer.top(), outer.top() + corner, outer.bottom() + 1 - corner};
    const int toWidth[3] = {corner, outer.width() - 2 * corner, corner};
    const int toHeight[3] = {corner, outer.height() - 2 * corner, corner};
    // The middle, most of a large pane's shadow, is one colour: a solid fill
    // blends it several times faster than drawing its cells.
    const QColor middle = frame.pixelColor(corner, corner);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1) {
                painter.fillRect(QRect(toX[1], toY[1], toWidth[1], toHeight[1]), middle);
                continue;
            }
            const int right = toX[column] + toWidth[column];
            const int bottom = toY[row] + toHeight[row];
            for (int y = toY[row]; y < bottom; y += fromLength[row]) {
                for (int x = toX[column]; x < right; x += fromLength[column]) {
                    painter.drawImage(QPoint(x, y), frame,
                                      QRect(fromStart[column], fromStart[row], std::min(fromLength[column], right - x),
                                            std::min(fromLength[row], bottom - y)));
                }
            }
        }
    }
    painter.restore();
}

} // namespace SoftShadow
