/*
 * Maps each list style to its display name and bullet character, and finds a style again from its
 * name. The ordered list in allCases also drives the name lookup, so a style left out of it cannot
 * be found by name even when rawValue knows it. Whether a style is numbered rests on its position
 * in the enum, and the list kind follows from that.
 */
#include "EditorListStyle.h"

namespace EditorListStyles {

const QList<EditorListStyle> &allCases()
{
    static const QList<EditorListStyle> cases = {
        EditorListStyle::disc,       EditorListStyle::largeBullet, EditorListStyle::arrow,
        EditorListStyle::dash,       EditorListStyle::circle,      EditorListStyle::square,
        EditorListStyle::diamond,    EditorListStyle::star,        EditorListStyle::checkmark,
        EditorListStyle::checkbox,   EditorListStyle::decimal,     EditorListStyle::upperRoman,
        EditorListStyle::upperAlpha, EditorListStyle::lowerAlpha,  EditorListStyle::lowerRoman,
    };
    return cases;
}

// fromRawValue matches these names exactly, so changing one stops the old text from being
// recognised. They differ from the enumerators: disc is "Bullet" and decimal is "Numbers".
QString rawValue(EditorListStyle style)
{
    // There is no default label, so a compiler that warns about switches can point out a style
    // added to the enum but not here.
    switch (style) {
    case EditorListStyle::disc: return QStringLiteral("Bullet");
    case EditorListStyle::largeBullet: return QStringLiteral("Large Bullet");
    case EditorListStyle::arrow: return QStringLiteral("Arrow");
    case EditorListStyle::dash: return QStringLiteral("Dash");
    case EditorListStyle::circle: return QStringLiteral("Circle");
    case EditorListStyle::square: return QStringLiteral("Square");
    case EditorListStyle::diamond: return QStringLiteral("Diamond");
    case EditorListStyle::star: return QStringLiteral("Star");
    case EditorListStyle::checkmark: return QStringLiteral("Checkmark");
    case EditorListStyle::checkbox: return QStringLiteral("Checkbox");
    case EditorListStyle::decimal: return QStringLiteral("Numbers");
    case EditorListStyle::upperRoman: return QStringLiteral("Roman Numerals");
    case EditorListStyle::upperAlpha: return QStringLiteral("Letters");
    case EditorListStyle::lowerAlpha: return QStringLiteral("Lowercase Letters");
    case EditorListStyle::lowerRoman: return QStringLiteral("Lowercase Roman");
    }
    return {};
}

// Case and spacing count: "Numbers" gives decimal, while "numbers" gives no value.
std::optional<EditorListStyle> fromRawValue(const QString &value)
{
    for (EditorListStyle style : allCases()) {
        if (rawValue(style) == value)
            return style;
    }
    return std::nullopt;
}

QString bulletMarker(EditorListStyle style)
{
    switch (style) {
    case EditorListStyle::disc: return QStringLiteral("\u2022");
    case EditorListStyle::largeBullet: return QStringLiteral("\u25CF");
    case EditorListStyle::arrow: return QStringLiteral("\u25B8");
    case EditorListStyle::dash: return QStringLiteral("\u2013");
    case EditorListStyle::circle: return QStringLiteral("\u25CB");
    case EditorListStyle::square: return QStringLiteral("\u25A0");
    case EditorListStyle::diamond: return QStringLiteral("\u25C6");
    case EditorListStyle::star: return QStringLiteral("\u2605");
    case EditorListStyle::checkmark: return QStringLiteral("\u2713");
    case EditorListStyle::checkbox: return QStringLiteral("\u2610");
    case EditorListStyle::decimal:
    case EditorListStyle::upperRoman:
    case EditorListStyle::upperAlpha:
    case EditorListStyle::lowerAlpha:
    case EditorListStyle::lowerRoman:
        return QString();
    }
    return QString();
}

// Compares enum positions, so decimal must stay the first numbered style with the bullet styles
// declared before it. A bullet style added after lowerRoman would be reported as numbered.
bool isNumbered(EditorListStyle style)
{
    return style >= EditorListStyle::decimal;
}

QString listKind(EditorListStyle style)
{
    return isNumbered(style) ? QStringLiteral("numbered") : QStringLiteral("bullet");
}

} // namespace EditorListStyles
