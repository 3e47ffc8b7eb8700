#pragma once

#include <QString>

// Appearance preference keys and the carry-over of their earlier forms.
namespace AppearanceSettingsKeys {

inline const QString legacyGlassOpacity = QStringLiteral("settings.appearance.quill.opacity");
inline const QString binderGlassOpacity = QStringLiteral("settings.appearance.quill.opacity.binder");
inline const QString editorGlassOpacity = QStringLiteral("settings.appearance.quill.opacity.editor");
inline const QString inspectorGlassOpacity = QStringLiteral("settings.appearance.quill.opacity.inspector");
inline const QString legacyEditorIdealWidth = QStringLiteral("settings.appearance.editorIdealWidth");
inline const QString editorPageWidth = QStringLiteral("settings.appearance.editorPageWidth");

inline constexpr double defaultGlassOpacity = 0.92;

// Run at every launch, on the standard defaults. Unless all three per-pane opacities are stored, fills
// the missing ones from the earlier shared opacity (0.92 without one), then
// takes the page width from the earlier ideal width when it has none.
void migrateFromLegacyIfNeeded();

} // namespace AppearanceSettingsKeys
