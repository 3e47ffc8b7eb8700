/*
 * Maps shape types, their categories and the text alignments to strings and back. For shape types
 * one constant table holds names, symbol and category: lookups by type index it with the enum
 * value, lookups by text scan it. Categories use a table of titles and alignments a switch, and
 * for both the way back from text compares with rawValue() of each case, so the two directions
 * cannot drift apart. Matching is case-sensitive, and text that matches nothing gives nullopt.
 */
#include "QuillNoteShapeType.h"

#include <array>

namespace {

// One catalogue row. The pointers refer to string literals, so they stay valid for the whole run
// and need no owner.
struct TypeInfo {
    QuillNoteShapeType type;
    const char *raw;
    const char *displayName;
    const char *symbol;
    ShapeCategory category;
};

using T = QuillNoteShapeType;
using C = ShapeCategory;

// Row n must describe the enumerator with value n, because info() indexes by that value and does
// not look at the type field: circle has value 2 and so sits in the third row. A new type needs
// its row at the matching position and the array size raised. A size larger than the number of
// rows would still compile and leave null strings at the end. Symbols may repeat, as for diamond
// and rhombus, so they do not identify a type.
constexpr std::array<TypeInfo, 33> catalogue{{
    {T::rectangle, "rectangle", "Rectangle", "rectangle", C::basic},
    {T::roundedRectangle, "roundedRectangle", "Rounded Rectangle", "rectangle", C::basic},
    {T::circle, "circle", "Circle", "circle", C::basic},
    {T::oval, "oval", "Oval", "oval", C::basic},
    {T::triangle, "triangle", "Triangle", "triangle", C::basic},
    {T::diamond, "diamond", "Diamond", "diamond", C::basic},
    {T::pentagon, "pentagon", "Pentagon", "pentagon", C::basic},
    {T::hexagon, "hexagon", "Hexagon", "hexagon", C::basic},
    {T::star, "star", "Star", "star", C::basic},
    {T::heart, "heart", "Heart", "heart", C::basic},
    {T::octagon, "octagon", "Octagon", "octagon", C::geometry},
    {T::trapezoid, "trapezoid", "Trapezoid", "trapezoid", C::geometry},
    {T::parallelogram, "parallelogram", "Parallelogram", "square.on.square", C::geometry},
    {T::rhombus, "rhombus", "Rhombus", "diamond", C::geometry},
    {T::chevron, "chevron", "Chevron", "chevron.right.2", C::geometry},
    {T::plus, "plus", "Plus", "plus", C::geometry},
    {T::shield, "shield", "Shield", "shield", C::geometry},
    {T::pill, "pill", "Pill", "capsule", C::geometry},
    {T::arrowRight, "arrowRight", "Arrow Right", "arrowshape.right", C::arrows},
    {T::arrowLeft, "arrowLeft", "Arrow Left", "arrowshape.left", C::arrows},
    {T::arrowUp, "arrowUp", "Arrow Up", "arrowshape.up", C::arrows},
    {T::arrowDown, "arrowDown", "Arrow Down", "arrowshape.down", C::arrows},
    {T::arrowDouble, "arrowDouble", "Double Arrow", "arrowshape.left.arrowshape.right", C::arrows},
    {T::line, "line", "Line", "line.diagonal", C::lines},
    {T::arrowLine, "arrowLine", "Arrow Line", "arrow.right", C::lines},
    {T::speechBubble, "speechBubble", "Speech Bubble", "bubble.left", C::callouts},
    {T::thoughtBubble, "thoughtBubble", "Thought Bubble", "bubble.left.and.bubble.right", C::callouts},
    {T::banner, "banner", "Banner", "flag", C::callouts},
    {T::cloud, "cloud", "Cloud", "cloud", C::objects},
    {T::document, "document", "Document", "doc.text", C::objects},
    {T::cylinder, "cylinder", "Cylinder", "cylinder", C::objects},
    {T::tag, "tag", "Tag", "tag", C::objects},
    {T::textBox, "textBox", "Text Box", "text.bubble", C::text},
}};

// Precondition: type is a declared enumerator, as the index is not checked.
const TypeInfo &info(QuillNoteShapeType type)
{
    return catalogue[static_cast<size_t>(type)];
}

} // namespace

namespace QuillNoteShapeTypes {

const QList<QuillNoteShapeType> &allCases()
{
    // Built from the table on the first call and shared afterwards, so callers get a reference to
    // one list in table order.
    static const QList<QuillNoteShapeType> cases = [] {
        QList<QuillNoteShapeType> list;
        for (const TypeInfo &entry : catalogue)
            list.append(entry.type);
        return list;
    }();
    return cases;
}

QString rawValue(QuillNoteShapeType type)
{
    return QString::fromLatin1(info(type).raw);
}

std::optional<QuillNoteShapeType> fromRawValue(const QString &raw)
{
    // Only the raw column counts: "roundedRectangle" is found in the second row, while the display
    // name "Rounded Rectangle" yields nullopt.
    for (const TypeInfo &entry : catalogue) {
        if (raw == QLatin1String(entry.raw))
            return entry.type;
    }
    return std::nullopt;
}

QString displayName(QuillNoteShapeType type)
{
    return QString::fromLatin1(info(type).displayName);
}

QString sfSymbol(QuillNoteShapeType type)
{
    return QString::fromLatin1(info(type).symbol);
}

ShapeCategory category(QuillNoteShapeType type)
{
    return info(type).category;
}

bool isConnector(QuillNoteShapeType type)
{
    // The block arrows, arrowRight to arrowDouble, belong to the arrows category and are not
    // connectors.
    return type == T::line || type == T::arrowLine;
}

bool isTextCapable(QuillNoteShapeType type)
{
    return type == T::speechBubble || type == T::thoughtBubble || type == T::banner || type == T::textBox;
}

bool isEllipse(QuillNoteShapeType type)
{
    return type == T::circle || type == T::oval;
}

} // namespace QuillNoteShapeTypes

namespace ShapeCategories {

namespace {
// Indexed by the ShapeCategory value, so the order must follow the enum: geometry has value 1 and
// gets the second title. The titles are also the raw values that fromRawValue() accepts, so
// rewording one changes which text is recognised.
constexpr std::array<const char *, 7> titles{"Basic Shapes", "Geometry", "Arrows", "Lines",
                                             "Callouts", "Objects", "Text"};
}

const QList<ShapeCategory> &allCases()
{
    static const QList<ShapeCategory> cases{C::basic,    C::geometry, C::arrows, C::lines,
                                            C::callouts, C::objects,  C::text};
    return cases;
}

QString rawValue(ShapeCategory category)
{
    return QString::fromLatin1(titles[static_cast<size_t>(category)]);
}

std::optional<ShapeCategory> fromRawValue(const QString &raw)
{
    for (ShapeCategory category : allCases()) {
        if (raw == rawValue(category))
            return category;
    }
    return std::nullopt;
}

} // namespace ShapeCategories

namespace ShapeTextAlignments {

const QList<ShapeTextAlignment> &allCases()
{
    static const QList<ShapeTextAlignment> cases{ShapeTextAlignment::left, ShapeTextAlignment::center,
                                                 ShapeTextAlignment::right};
    return cases;
}

QString rawValue(ShapeTextAlignment alignment)
{
    switch (alignment) {
    case ShapeTextAlignment::left:
        return QStringLiteral("left");
    case ShapeTextAlignment::center:
        return QStringLiteral("center");
    case ShapeTextAlignment::right:
        return QStringLiteral("right");
    }
    // Reached only for a value outside the three enumerators, such as one made by a cast.
    // fromRawValue() has no such fallback and returns nullopt for text it does not know.
    return QStringLiteral("center");
}

std::optional<ShapeTextAlignment> fromRawValue(const QString &raw)
{
    for (ShapeTextAlignment alignment : allCases()) {
        if (raw == rawValue(alignment))
            return alignment;
    }
    return std::nullopt;
}

} // namespace ShapeTextAlignments
