/*
 * Builds pairs of closures that read and write preference keys, one pair per control. Nothing is
 * cached: a read closure looks its keys up again on each call, so changes made elsewhere show at
 * the next read. The single-value bindings take their defaults from SettingsKeyRegistry, while the
 * colour bindings read several keys through stored() with fallbacks given here. Setting a colour
 * also writes its enabled switch, and isBoundKey tells listeners which key changes call for a new
 * read.
 */
#include "QuickSettingsPreferenceBindings.h"

#include "Platform/UserDefaults.h"
#include "State/QuickSettings/QuickSettingsDefaults.h"
#include "State/Settings/SettingsKeyRegistry.h"
#include "Utilities/Painting/ColorExtensions.h"

#include <algorithm>

namespace QuickSettingsPreferenceBindings {

namespace {

QString paneName(QuickSettingsPane pane)
{
    // The raw value becomes part of the stored key names, so changing it would cut the panes off
    // from settings saved under the old name.
    return QuickSettingsPanes::rawValue(pane);
}

QString backgroundKey(QuickSettingsPane pane, const char *part)
{
    return QStringLiteral("settings.appearance.%1.background.%2").arg(paneName(pane), QLatin1String(part));
}

QString editorKey(const char *group, const char *part)
{
    // For "cursor" and "red" this gives settings.appearance.editor.cursor.red. Both parts go into
    // one arg call, so neither is scanned for placeholders itself.
    return QStringLiteral("settings.appearance.editor.%1.%2").arg(QLatin1String(group), QLatin1String(part));
}

// The binder and inspector start on the window's grey; the editor on black,
// switched off.
CodableRGBAColor defaultBackground(QuickSettingsPane pane)
{
    return pane == QuickSettingsPane::editor ? CodableRGBAColor{0, 0, 0, 1} : QuickSettingsDefaults::neutralGray();
}

double stored(const QString &key, double fallback)
{
    return UserDefaults::standard().doubleValue(key, fallback);
}

} // namespace

QuickSettingsBinding<bool> boolBinding(const QString &key)
{
    return {[key] { return SettingsKeyRegistry::boolValue(key); },
            [key](const bool &value) { UserDefaults::standard().setBool(key, value); }};
}

QuickSettingsBinding<double> doubleBinding(const QString &key)
{
    return {[key] { return SettingsKeyRegistry::doubleValue(key); },
            [key](const double &value) { UserDefaults::standard().setDouble(key, value); }};
}

QuickSettingsBinding<bool> quillEnabled(QuickSettingsPane pane)
{
    return boolBinding(QStringLiteral("settings.appearance.quill.") + paneName(pane));
}

QuickSettingsBinding<double> quillStrength(QuickSettingsPane pane)
{
    return doubleBinding(QStringLiteral("settings.appearance.quill.opacity.") + paneName(pane));
}

QuickSettingsBinding<bool> paneLocked(QuickSettingsPane pane)
{
    return boolBinding(QStringLiteral("settings.layout.lock.") + paneName(pane));
}

QuickSettingsBinding<CodableRGBAColor> backgroundColor(QuickSettingsPane pane)
{
    // Each component falls back on its own: if only red is stored for the editor, as 0.5, the
    // result is 0.5, 0, 0 with alpha 1.
    const CodableRGBAColor fallback = defaultBackground(pane);
    return {[pane, fallback] {
                return CodableRGBAColor{stored(backgroundKey(pane, "red"), fallback.red),
                                        stored(backgroundKey(pane, "green"), fallback.green),
                                        stored(backgroundKey(pane, "blue"), fallback.blue),
                                        stored(backgroundKey(pane, "alpha"), 1.0)};
            },
            [pane](const CodableRGBAColor &color) {
                UserDefaults &defaults = UserDefaults::standard();
                // Five separate writes, the switch first; a reader that runs between them sees new
                // and old components mixed.
                defaults.setBool(backgroundKey(pane, "enabled"), true);
                defaults.setDouble(backgroundKey(pane, "red"), color.red);
                defaults.setDouble(backgroundKey(pane, "green"), color.green);
                defaults.setDouble(backgroundKey(pane, "blue"), color.blue);
                defaults.setDouble(backgroundKey(pane, "alpha"), color.alpha);
            }};
}

QuickSettingsBinding<QColor> editorCursorColor(const QColor &textColor)
{
    return {[textColor] {
                const UserDefaults &defaults = UserDefaults::standard();
                // The first source that is switched on wins. The last resort, textColor, is the
                // one the binding was created with, so a later palette change needs a new binding.
                if (defaults.boolValue(editorKey("cursor", "enabled"), false)) {
                    // Shown as stored: components outside 0…1 make an extended colour.
                    return QColor::fromRgbF(float(stored(editorKey("cursor", "red"), 1.0)),
                                            float(stored(editorKey("cursor", "green"), 1.0)),
                                            float(stored(editorKey("cursor", "blue"), 1.0)),
                                            float(stored(editorKey("cursor", "alpha"), 1.0)));
                }
                if (defaults.boolValue(editorKey("text", "enabled"), false)) {
                    const auto component = [](const char *part) {
                        // A text colour that is switched on but has no stored components comes out
                        // as opaque white, as each one defaults to 1. A stored 1.2 is drawn as 1
                        // and a NaN as 0.
                        const double value = stored(editorKey("text", part), 1.0);
                        return float(std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0));
                    };
                    return QColor::fromRgbF(component("red"), component("green"), component("blue"), component("alpha"));
                }
                return textColor;
            },
            [](const QColor &picked) {
                const QColor color = ColorExtensions::inRgbSpace(picked);
                UserDefaults &defaults = UserDefaults::standard();
                defaults.setBool(editorKey("cursor", "enabled"), true);
                defaults.setDouble(editorKey("cursor", "red"), color.redF());
                defaults.setDouble(editorKey("cursor", "green"), color.greenF());
                defaults.setDouble(editorKey("cursor", "blue"), color.blueF());
                defaults.setDouble(editorKey("cursor", "alpha"), color.alphaF());
            }};
}

// The shield and desk mat keys carry no pane name, so the panels of all panes read and write the
// same values.
QuickSettingsBinding<bool> shieldEnabled()
{
    return boolBinding(QStringLiteral("settings.appearance.shield.enabled"));
}

QuickSettingsBinding<double> shieldStrength()
{
    return doubleBinding(QStringLiteral("settings.appearance.shield.strength"));
}

QuickSettingsBinding<bool> deskMatEnabled()
{
    return boolBinding(QStringLiteral("settings.appearance.deskmat.enabled"));
}

QuickSettingsBinding<double> deskMatStrength()
{
    return doubleBinding(QStringLiteral("settings.appearance.deskmat.strength"));
}

bool isBoundKey(const QString &key)
{
    // Whole prefixes are matched, which takes in keys that are read but not written here, such as
    // settings.appearance.editor.text.red behind the cursor colour. A binding added outside these
    // two prefixes needs its own test here, or listeners will ignore its changes.
    return key.startsWith(QLatin1String("settings.appearance.")) || key.startsWith(QLatin1String("settings.layout.lock."));
}

} // namespace QuickSettingsPreferenceBindings
