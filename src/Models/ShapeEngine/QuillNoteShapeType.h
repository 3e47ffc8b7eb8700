#pragma once

#include <QList>
#include <QString>

#include <optional>

// The 33 shape types, in catalogue order (the picker shows them so).
enum class QuillNoteShapeType {
    rectangle,
    roundedRectangle,
    circle,
    oval,
    triangle,
    diamond,
    pentagon,
    hexagon,
    star,
    heart,
    octagon,
    trapezoid,
    parallelogram,
    rhombus,
    chevron,
    plus,
    shield,
    pill,
    arrowRight,
    arrowLeft,
    arrowUp,
    arrowDown,
    arrowDouble,
    line,
    arrowLine,
    speechBubble,
    thoughtBubble,
    banner,
    cloud,
    document,
    cylinder,
    tag,
    textBox,
};

enum class ShapeCategory { basic, geometry, arrows, lines, callouts, objects, text };

enum class ShapeTextAlignment { left, center, right };

namespace QuillNoteShapeTypes {

const QList<QuillNoteShapeType> &allCases();
// The raw value is the case name; it is what payloads and commands carry.
QString rawValue(QuillNoteShapeType type);
std::optional<QuillNoteShapeType> fromRawValue(const QString &raw);
QString displayName(QuillNoteShapeType type);
// A system symbol name (see SystemSymbolIcons).
QString sfSymbol(QuillNoteShapeType type);
ShapeCategory category(QuillNoteShapeType type);

// line and arrowLine: never filled; connectors are of these types.
bool isConnector(QuillNoteShapeType type);
// The types whose text opens in the inline editor and takes the text commands.
bool isTextCapable(QuillNoteShapeType type);
// Connector ends meet these on their ellipse, every other type on its frame.
bool isEllipse(QuillNoteShapeType type);

} // namespace QuillNoteShapeTypes

namespace ShapeCategories {
const QList<ShapeCategory> &allCases();
// The title the picker shows.
QString rawValue(ShapeCategory category);
std::optional<ShapeCategory> fromRawValue(const QString &raw);
} // namespace ShapeCategories

namespace ShapeTextAlignments {
const QList<ShapeTextAlignment> &allCases();
QString rawValue(ShapeTextAlignment alignment);
std::optional<ShapeTextAlignment> fromRawValue(const QString &raw);
} // namespace ShapeTextAlignments
