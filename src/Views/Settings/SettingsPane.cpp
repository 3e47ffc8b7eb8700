/*
 * Maps settings panes to their titles, symbols and anchors, and supplies them in two orders. The
 * title is also the lookup key: fromRawValue compares its text with rawValue for each entry of
 * allCases, and topAnchor is built from the same title. Rewording a title therefore changes both
 * which text is recognised and which anchor is returned.
 */
#include "SettingsPane.h"

namespace SettingsPanes {

QString rawValue(SettingsPane pane)
{
    // There is no default label, so a compiler that checks enum switches can point out a pane
    // added without a title.
    switch (pane) {
    case SettingsPane::general: return QStringLiteral("Workspace & Windows");
    case SettingsPane::editor: return QStringLiteral("Editor & Writing");
    case SettingsPane::binder: return QStringLiteral("Binder & Navigation");
    case SettingsPane::integrations: return QStringLiteral("Integrations");
    case SettingsPane::toolbar: return QStringLiteral("Toolbar");
    case SettingsPane::appearance: return QStringLiteral("Appearance");
    case SettingsPane::tags: return QStringLiteral("Tags & Automation");
    case SettingsPane::shortcuts: return QStringLiteral("Shortcuts");
    case SettingsPane::teleprompter: return QStringLiteral("Teleprompter");
    }
    return {};
}

std::optional<SettingsPane> fromRawValue(const QString &title)
{
    // Titles must stay unique, because the first match wins: "Tags & Automation" gives tags, while
    // "tags" gives nothing.
    for (SettingsPane pane : allCases()) {
        if (rawValue(pane) == title)
            return pane;
    }
    return std::nullopt;
}

QString iconName(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general: return QStringLiteral("macwindow");
    case SettingsPane::editor: return QStringLiteral("square.and.pencil");
    case SettingsPane::binder: return QStringLiteral("sidebar.left");
    case SettingsPane::integrations: return QStringLiteral("puzzlepiece.extension");
    case SettingsPane::toolbar: return QStringLiteral("menubar.rectangle");
    case SettingsPane::appearance: return QStringLiteral("paintbrush");
    case SettingsPane::tags: return QStringLiteral("tag");
    case SettingsPane::shortcuts: return QStringLiteral("command");
    case SettingsPane::teleprompter: return QStringLiteral("text.viewfinder");
    }
    return {};
}

QString topAnchor(SettingsPane pane)
{
    return QStringLiteral("settings-pane-") + rawValue(pane);
}

const QList<SettingsPane> &allCases()
{
    // Built once, on the first call. A pane left out of this list cannot be found by its title,
    // even if rawValue knows it.
    static const QList<SettingsPane> cases = {
        SettingsPane::general, SettingsPane::editor, SettingsPane::binder, SettingsPane::integrations,
        SettingsPane::toolbar, SettingsPane::appearance, SettingsPane::tags, SettingsPane::shortcuts,
        SettingsPane::teleprompter,
    };
    return cases;
}

QList<SettingsPane> orderedCases()
{
    QList<SettingsPane> panes = {
        SettingsPane::appearance, SettingsPane::toolbar, SettingsPane::editor,
        SettingsPane::general, SettingsPane::binder, SettingsPane::integrations,
        SettingsPane::tags, SettingsPane::shortcuts, SettingsPane::teleprompter,
    };
    // Must agree with isListed, which excludes the same pane by its own test.
    panes.removeAll(SettingsPane::integrations);
    return panes;
}

bool isListed(SettingsPane pane)
{
    return pane != SettingsPane::integrations;
}

} // namespace SettingsPanes
