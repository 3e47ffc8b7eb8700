#pragma once

#include <QList>
#include <QString>

#include <optional>

// The fifteen list styles of note text. The raw value is the display name that
// list menus show and list-style commands carry.
enum class EditorListStyle {
    disc,
    largeBullet,
    arrow,
    dash,
    circle,
    square,
    diamond,
    star,
    checkmark,
    checkbox,
    decimal,
    upperRoman,
    upperAlpha,
    lowerAlpha,
    lowerRoman,
};

namespace EditorListStyles {

const QList<EditorListStyle> &allCases();
QString rawValue(EditorListStyle style);
// Exactly the fifteen display names; anything else is absent.
std::optional<EditorListStyle> fromRawValue(const QString &rawValue);
// The one-character marker of a bullet style; empty for numbered styles.
QString bulletMarker(EditorListStyle style);
bool isNumbered(EditorListStyle style);
// "bullet" or "numbered", as the selection snapshot reports it.
QString listKind(EditorListStyle style);

} // namespace EditorListStyles
