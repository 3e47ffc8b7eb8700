/*
 * Translates panes to and from their stored text, with rawValue as the single table that both
 * directions use.
 */
#include "QuickSettingsPane.h"

namespace QuickSettingsPanes {

QString rawValue(QuickSettingsPane pane)
{
    switch (pane) {
    case QuickSettingsPane::binder:
        return QStringLiteral("binder");
    case QuickSettingsPane::editor:
        return QStringLiteral("editor");
    case QuickSettingsPane::inspector:
        return QStringLiteral("inspector");
    }
    // Reached only by a value outside the three enumerators, such as one cast from an integer.
    return {};
}

std::optional<QuickSettingsPane> fromRawValue(const QString &text)
{
    for (QuickSettingsPane pane : allCases) {
        if (rawValue(pane) == text)
            return pane;
    }
    return std::nullopt;
}

} // namespace QuickSettingsPanes
