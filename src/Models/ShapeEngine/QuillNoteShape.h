#pragma once

#include "CodableColor.h"
#include "QuillNoteShapeType.h"
#include "Platform/Result.h"

#include <QJsonObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <optional>

class QPainter;
class QPainterPath;

// One floating shape of a note. Geometry is in the note text view's document
// coordinates, y growing downward; `origin` and `size` form the unrotated
// frame and `rotation` (degrees, clockwise on screen) turns it about its centre
// only when drawn. Every number is finite: the payload reader refuses others,
// and JSON could not hold them.
struct QuillNoteShape {
    QUuid id;
    QuillNoteShapeType shapeType = QuillNoteShapeType::rectangle;
    QPointF origin;
    QSizeF size;
    CodableColor fillColor;
    CodableColor strokeColor;
    double strokeWidth = 1;
    double opacity = 1;
    double rotation = 0;
    QString text;
    CodableColor textColor;
    double textFontSize = 14;
    ShapeTextAlignment textAlignment = ShapeTextAlignment::center;
    std::optional<QUuid> connectorStartShapeID;
    std::optional<QUuid> connectorEndShapeID;
    double connectorEndpointInset = 0;
    qint64 zIndex = 0;
    double cornerRadius = 8;
    bool isLocked = false;
    std::optional<QUuid> groupID;

    // A new shape with a new id; the optional fields take their defaults
    // (the text colour is the palette's text colour now).
    static QuillNoteShape make(QuillNoteShapeType type, const QPointF &origin, const QSizeF &size,
                               const CodableColor &fill, const CodableColor &stroke, double strokeWidth);
    static CodableColor defaultTextColor();

    // Shapes are identified by id alone.
    bool operator==(const QuillNoteShape &other) const { return id == other.id; }

    QRectF frame() const;
    bool isConnector() const { return QuillNoteShapeTypes::isConnector(shapeType); }
    // A connector whose two ends are set.
    bool isAttachedConnector() const { return isConnector() && connectorStartShapeID && connectorEndShapeID; }
    bool isTextCapable() const { return QuillNoteShapeTypes::isTextCapable(shapeType); }
    // Whether every number is finite, so the shape can be written.
    bool isFinite() const;

    // A new id, 20 points right and down, one zIndex higher, unlocked, outside
    // any group and unattached.
    QuillNoteShape duplicate() const;

    // The optional ids are written only when set; every other key always.
    QJsonObject toJson() const;
    // Fails on a missing required key, a value of the wrong type, an unknown
    // type or alignment, or a number that is not finite. Optional keys that
    // are absent or null take their defaults.
    static Result<QuillNoteShape> fromJson(const QJsonObject &object);

    // The type's outline laid into `rect`, y growing downward.
    QPainterPath bezierPath(const QRectF &rect) const;
    // Fill, outline and text, rotated about the frame's centre. Leaves the
    // painter as it found it.
    // Over `ground`, the surface under the shape, the text keeps its colour
    // only where it reads on the fill there; without one it is drawn as stored.
    void draw(QPainter *painter, const QColor &ground = QColor()) const;
    // The dashed unrotated frame and its eight handles.
    void drawSelectionHandles(QPainter *painter, const QColor &accent) const;
    // Where draw() and drawSelectionHandles() can paint, for repaint tests.
    QRectF paintedBounds(bool selected) const;

private:
    void drawText(QPainter *painter, const QRectF &rect, const QColor &ground) const;
};
