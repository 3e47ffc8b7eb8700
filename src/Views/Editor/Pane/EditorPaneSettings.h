#pragma once

#include "State/Settings/SettingsKeyRegistry.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

// The editor pane's preferences: the keys it binds, read through
// SettingsKeyRegistry (which declares each one's type, default and range), and
// the derived values several parts of the pane share. A stored value of the
// wrong type reads as its default, and a number is held to its range on
// reading.
struct RichTextViewInputs;

namespace EditorPaneSettings {

inline const QString showFormattingToolbar = QStringLiteral("settings.editor.showFormattingToolbar");
inline const QString fontFamily = QStringLiteral("settings.editor.fontFamily");
inline const QString fontSize = QStringLiteral("settings.editor.fontSize");
inline const QString editorMode = QStringLiteral("settings.editor.mode");
inline const QString bottomDocumentPadding = QStringLiteral("settings.editor.bottomDocumentPadding");
inline const QString typewriterModeEnabled = QStringLiteral("settings.editor.typewriterModeEnabled");
inline const QString wordCompletionEnabled = QStringLiteral("settings.editor.wordCompletionEnabled");
inline const QString &autosaveEnabled = SettingsKeyRegistry::autosaveEnabled;
inline const QString &autoSaveSeconds = SettingsKeyRegistry::autoSaveSeconds;
inline const QString displayZoom = QStringLiteral("settings.appearance.editor.displayZoom");
inline const QString quillEnabled = QStringLiteral("settings.appearance.quill.enabled");
inline const QString quillOpacity = QStringLiteral("settings.appearance.quill.opacity.editor");
inline const QString quillEditor = QStringLiteral("settings.appearance.quill.editor");
inline const QString editorBackground = QStringLiteral("settings.appearance.editor.background");
inline const QString editorText = QStringLiteral("settings.appearance.editor.text");
inline const QString editorCursor = QStringLiteral("settings.appearance.editor.cursor");
inline const QString pagePaperBackground = QStringLiteral("settings.appearance.pagePaper.background");
inline const QString pagePaperQuillEnabled = QStringLiteral("settings.appearance.pagePaper.quill.enabled");
inline const QString statusBarBackground = QStringLiteral("settings.appearance.statusBar.background");
inline const QString statusBarQuillEnabled = QStringLiteral("settings.appearance.statusBar.quill.enabled");
inline const QString statusBarQuillStrength = QStringLiteral("settings.appearance.statusBar.quill.strength");
inline const QString editorChromeText = QStringLiteral("settings.appearance.editorChrome.text");
inline const QString &editorPaneLocked = SettingsKeyRegistry::editorLocked;
inline const QString pageViewEnabled = QStringLiteral("settings.editor.pageViewEnabled");
inline const QString pageMarginTop = QStringLiteral("settings.editor.pageMarginTop");
inline const QString pageMarginLeft = QStringLiteral("settings.editor.pageMarginLeft");
inline const QString rulerVisible = QStringLiteral("settings.editor.rulerVisible");
inline const QString focusModeEnabled = QStringLiteral("settings.editor.focusMode.enabled");
inline const QString focusModeGranularity = QStringLiteral("settings.editor.focusMode.granularity");
inline const QString focusModeDimOpacity = QStringLiteral("settings.editor.focusMode.dimOpacity");
inline const QString smartPasteEnabled = QStringLiteral("settings.editor.smartPaste.enabled");
inline const QString autoBracketingEnabled = QStringLiteral("settings.editor.autoBracketing.enabled");
inline const QString pageBorderBackground = QStringLiteral("settings.appearance.pageBorder.background");
inline const QString pageBorderQuillEnabled = QStringLiteral("settings.appearance.pageBorder.quill.enabled");
inline const QString pageBorderQuillStrength = QStringLiteral("settings.appearance.pageBorder.quill.strength");

inline const QString richTextMode = QStringLiteral("Rich Text");
inline const QString plainTextMode = QStringLiteral("Plain Text");
inline const QString markdownMode = QStringLiteral("Markdown");

inline constexpr double baseColumnWidth = 612.0;

// Every key the pane binds with its declared default, in the pane's order; a
// colour contributes its ".enabled" key and four components.
const std::vector<std::pair<QString, QVariant>> &defaults();
QVariant defaultValue(const QString &key);

bool boolValue(const QString &key);
double doubleValue(const QString &key);
QString stringValue(const QString &key);
// Whether notes open, and are saved, as rich text.
bool editsRichText();

// "Rich Text" and "Markdown" exactly; anything else is "Plain Text".
QString editorModeLabel(const QString &storedMode);
QString editorModeLabel();

// The autosave pause in seconds, held to its declared range (0.3 s to an
// hour); not a number gives the default.
double autosaveDelaySeconds(double stored);
double autosaveDelaySeconds();

// The display zoom held to 0.75…2 (not a number gives the default 1.25), and
// the text column of 612 points at that zoom.
double clampedDisplayZoom(double stored);
double textColumnWidth();

// The opacity of a glass layer of strength s; negative for no glass at all
// (strength below 0.02).
double glassOpacity(double strength);

// A five-key colour ("<prefix>.enabled", ".red", ".green", ".blue", ".alpha"):
// whether it is switched on, and its colour with each component held to 0…1.
bool colorEnabled(const QString &prefix);
QColor clampedColor(const QString &prefix);

// The editor preferences a text view is built with (font, mode, padding,
// page view and margins, focus mode, paste and bracketing), read afresh.
void applyTextPreferences(RichTextViewInputs &inputs);

} // namespace EditorPaneSettings
