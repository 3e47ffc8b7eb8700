#pragma once

#include "MainToolbarItemID.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// How the toolbar shows its items; the raw value is the case name.
enum class MainToolbarDisplayMode { iconOnly, iconAndText, textOnly };
// Kept and stored with the configuration; nothing but the rebuild signature reads it.
enum class MainToolbarIconStyle { theme, monochrome };

namespace MainToolbarDisplayModes {
inline constexpr std::array<MainToolbarDisplayMode, 3> allCases{
    MainToolbarDisplayMode::iconOnly, MainToolbarDisplayMode::iconAndText, MainToolbarDisplayMode::textOnly};
QString rawValue(MainToolbarDisplayMode mode);
std::optional<MainToolbarDisplayMode> fromRawValue(const QString &text);
// "Icon Only", "Icon and Text", "Text Only".
QString title(MainToolbarDisplayMode mode);
} // namespace MainToolbarDisplayModes

namespace MainToolbarIconStyles {
QString rawValue(MainToolbarIconStyle style);
std::optional<MainToolbarIconStyle> fromRawValue(const QString &text);
} // namespace MainToolbarIconStyles

// The main toolbar's items from left to right, with how they are shown. Its
// stored form is compact JSON with "items", "displayMode" and "iconStyle".
struct MainToolbarConfiguration {
    QList<MainToolbarItemID> items;
    MainToolbarDisplayMode displayMode = MainToolbarDisplayMode::iconOnly;
    MainToolbarIconStyle iconStyle = MainToolbarIconStyle::theme;

    static const QList<MainToolbarItemID> &defaultItems();
    // The default items, icon only, theme icons.
    static MainToolbarConfiguration defaultConfiguration();

    QByteArray encoded() const;
    // Strict: all three keys, each of its type, every string a known raw value;
    // extra keys are ignored. Absent for anything else.
    static std::optional<MainToolbarConfiguration> decoded(const QByteArray &data);

    friend bool operator==(const MainToolbarConfiguration &, const MainToolbarConfiguration &) = default;
};
