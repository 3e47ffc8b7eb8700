/*
 * Finds which handle a point hits and computes the frames that follow from dragging it.
 * interactionFrame() gives the joint frame that handleAt() can test and resizedFrame() can
 * stretch; applyResize() then carries the change from the start frame to the new one over to the
 * shapes. Both resizing steps work from the frames at the press, so repeated calls during one drag
 * do not add up.
 */
#include "ShapeResizing.h"

#include <algorithm>

namespace ShapeResizing {

const QStringList &handleNames()
{
    static const QStringList names{QStringLiteral("bottomRight"), QStringLiteral("bottomLeft"),
                                   QStringLiteral("topRight"),    QStringLiteral("topLeft"),
                                   QStringLiteral("right"),       QStringLiteral("left"),
                                   QStringLiteral("bottom"),      QStringLiteral("top")};
    return names;
}

QPointF handlePoint(const QString &handle, const QRectF &frame)
{
    const double minX = frame.left(), maxX = frame.right(), midX = frame.center().x();
    const double minY = frame.top(), maxY = frame.bottom(), midY = frame.center().y();
    if (handle == QLatin1String("bottomRight"))
        return {maxX, maxY};
    if (handle == QLatin1String("bottomLeft"))
        return {minX, maxY};
    if (handle == QLatin1String("topRight"))
        return {maxX, minY};
    if (handle == QLatin1String("topLeft"))
        return {minX, minY};
    if (handle == QLatin1String("right"))
        return {maxX, midY};
    if (handle == QLatin1String("left"))
        return {minX, midY};
    if (handle == QLatin1String("bottom"))
        return {midX, maxY};
    // Serves "top" and also any unknown name, whereas resizedFrame() moves no edge for an unknown
    // one.
    return {midX, minY};
}

std::optional<QString> handleAt(const QRectF &frame, const QPointF &point)
{
    // Corners come first in the list and so win where squares overlap: on a 40 × 40 frame at (0,
    // 0) the point (40, 30) lies in the squares of both bottomRight and right, and bottomRight is
    // returned.
    for (const QString &name : handleNames()) {
        const QPointF centre = handlePoint(name, frame);
        const QRectF square(centre.x() - handleHitSize / 2, centre.y() - handleHitSize / 2, handleHitSize, handleHitSize);
        if (square.contains(point))
            return name;
    }
    return std::nullopt;
}

QRectF interactionFrame(const QList<QuillNoteShape> &shapes)
{
    QRectF frame;
    bool first = true;
    for (const QuillNoteShape &shape : shapes) {
        // Normalizing turns a negative width or height into a positive one before the union. An
        // empty list leaves the null rectangle.
        const QRectF own = shape.frame().normalized();
        frame = first ? own : frame.united(own);
        first = false;
    }
    return frame;
}

QRectF resizedFrame(const QString &handle, const QRectF &start, const QPointF &delta)
{
    const double x0 = start.x(), y0 = start.y(), w0 = start.width(), h0 = start.height();
    const double dx = delta.x(), dy = delta.y();
    double x = x0, y = y0, w = w0, h = h0;
    // A left or top handle moves the origin and takes the same amount off the size, so the
    // opposite edge stays. From (100, 100) with 80 × 60, dragging topLeft by (10, 20) gives (110,
    // 120) with 70 × 40; right and bottom remain 180 and 160.
    if (handle == QLatin1String("bottomRight")) {
        w = w0 + dx, h = h0 + dy;
    } else if (handle == QLatin1String("bottomLeft")) {
        x = x0 + dx, w = w0 - dx, h = h0 + dy;
    } else if (handle == QLatin1String("topRight")) {
        y = y0 + dy, w = w0 + dx, h = h0 - dy;
    } else if (handle == QLatin1String("topLeft")) {
        x = x0 + dx, y = y0 + dy, w = w0 - dx, h = h0 - dy;
    } else if (handle == QLatin1String("right")) {
        w = w0 + dx;
    } else if (handle == QLatin1String("left")) {
        x = x0 + dx, w = w0 - dx;
    } else if (handle == QLatin1String("bottom")) {
        h = h0 + dy;
    } else if (handle == QLatin1String("top")) {
        y = y0 + dy, h = h0 - dy;
    }
    return QRectF(x, y, std::max(w, minimumSize), std::max(h, minimumSize));
}

void applyResize(QList<QuillNoteShape> &shapes, const QHash<UuidKey, QRectF> &startFrames, const QRectF &start,
                 const QRectF &resized)
{
    // The number of start frames decides, not the length of the list, which may hold other shapes
    // too.
    if (startFrames.size() == 1) {
        for (QuillNoteShape &shape : shapes) {
            if (startFrames.contains(shape.id)) {
                shape.origin = resized.topLeft();
                shape.size = resized.size();
            }
        }
        return;
    }
    // A start frame without width or height cannot be divided by, so that axis keeps scale 1.
    const double sx = start.width() > 0 ? resized.width() / start.width() : 1;
    const double sy = start.height() > 0 ? resized.height() / start.height() : 1;
    for (QuillNoteShape &shape : shapes) {
        const auto found = startFrames.constFind(shape.id);
        if (found == startFrames.constEnd())
            continue;
        const QRectF &f = *found;
        // Offsets from the start frame's corner are scaled along with the sizes. If the joint
        // frame at x 0 grows from width 200 to 400, a shape at x 50 with width 30 moves to 100 and
        // becomes 60 wide. Halved instead, it moves to 25 and its width of 15 is raised to 20, so
        // small shapes may come to overlap.
        shape.origin = QPointF(resized.x() + sx * (f.x() - start.x()), resized.y() + sy * (f.y() - start.y()));
        shape.size = QSizeF(std::max(sx * f.width(), minimumSize), std::max(sy * f.height(), minimumSize));
    }
}

} // namespace ShapeResizing
