/*
 * Turns setting keys into values the pane can use. Reads go through SettingsKeyRegistry, and the
 * only state kept here is the table of defaults, built from boundKeys. On top of the plain reads
 * sit helpers that clamp, scale or combine values; where a helper has two overloads, the one with
 * an argument does the work and the other feeds it the stored value. applyTextPreferences gathers
 * the text view's share into one struct.
 */
#include "EditorPaneSettings.h"

#include "State/Settings/SettingsKeyRegistry.h"
#include "Views/Editor/TextView/RichTextViewInputs.h"

#include <algorithm>
#include <cmath>

namespace EditorPaneSettings {

namespace {

// The keys the pane binds, in its order; a colour is its ".enabled" key and
// four components.
std::vector<QString> boundKeys()
{
    // defaults() covers just the keys listed here, so a newly bound key must be added at its place
    // in the order.
    std::vector<QString> keys{showFormattingToolbar, fontFamily, fontSize, editorMode, bottomDocumentPadding,
                              typewriterModeEnabled, wordCompletionEnabled, autosaveEnabled, autoSaveSeconds,
                              displayZoom, quillEnabled, quillOpacity, quillEditor};
    const auto color = [&keys](const QString &prefix) {
        for (const char *part : {".enabled", ".red", ".green", ".blue", ".alpha"})
            keys.push_back(prefix + QLatin1String(part));
    };
    color(editorBackground);
    color(editorText);
    color(editorCursor);
    color(pagePaperBackground);
    keys.push_back(pagePaperQuillEnabled);
    color(statusBarBackground);
    keys.insert(keys.end(), {statusBarQuillEnabled, statusBarQuillStrength});
    color(editorChromeText);
    keys.insert(keys.end(), {editorPaneLocked, pageViewEnabled, pageMarginTop, pageMarginLeft, rulerVisible,
                             focusModeEnabled, focusModeGranularity, focusModeDimOpacity, smartPasteEnabled,
                             autoBracketingEnabled});
    color(pageBorderBackground);
    keys.insert(keys.end(), {pageBorderQuillEnabled, pageBorderQuillStrength});
    return keys;
}

double component(const QString &prefix, const char *name)
{
    return doubleValue(prefix + QLatin1Char('.') + QLatin1String(name));
}

} // namespace

const std::vector<std::pair<QString, QVariant>> &defaults()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::pair<QString, QVariant>> table = [] {
        std::vector<std::pair<QString, QVariant>> pairs;
        for (const QString &key : boundKeys())
            pairs.emplace_back(key, defaultValue(key));
        return pairs;
    }();
    return table;
}

QVariant defaultValue(const QString &key)
{
    return SettingsKeyRegistry::defaultValue(key);
}

bool boolValue(const QString &key)
{
    return SettingsKeyRegistry::boolValue(key);
}

double doubleValue(const QString &key)
{
    return SettingsKeyRegistry::boundedDoubleValue(key);
}

QString stringValue(const QString &key)
{
    return SettingsKeyRegistry::stringValue(key);
}

QString editorModeLabel(const QString &storedMode)
{
    // The match is case-sensitive: "markdown" in lower case gives "Plain Text".
    if (storedMode == richTextMode || storedMode == markdownMode)
        return storedMode;
    return plainTextMode;
}

bool editsRichText()
{
    return stringValue(editorMode) == richTextMode;
}

QString editorModeLabel()
{
    return editorModeLabel(stringValue(editorMode));
}

double autosaveDelaySeconds(double stored)
{
    // Both dereferences rely on the registry declaring this key with bounds; removing either there
    // would break this function.
    const SettingsKeyRegistry::Entry &declared = *SettingsKeyRegistry::entry(autoSaveSeconds);
    // Tested before clamping because every comparison with NaN is false, so std::clamp would hand
    // the NaN back. Infinities need no such test: they land on the nearest bound.
    if (std::isnan(stored))
        return declared.defaultValue.toDouble();
    return std::clamp(stored, declared.bounds->lo, declared.bounds->hi);
}

double autosaveDelaySeconds()
{
    return autosaveDelaySeconds(doubleValue(autoSaveSeconds));
}

double clampedDisplayZoom(double stored)
{
    // Needs a declared entry with bounds, just as the autosave delay does.
    const SettingsKeyRegistry::Entry &declared = *SettingsKeyRegistry::entry(displayZoom);
    if (std::isnan(stored))
        return declared.defaultValue.toDouble();
    return std::clamp(stored, declared.bounds->lo, declared.bounds->hi);
}

double textColumnWidth()
{
    // A zoom of 1.25 gives 765 points, and the limits 0.75 and 2 give 459 and 1224.
    return clampedDisplayZoom(doubleValue(displayZoom)) * baseColumnWidth;
}

double glassOpacity(double strength)
{
    // Written as a negation so that NaN, which fails every comparison, also yields no glass.
    if (!(strength >= 0.02))
        return -1.0;
    // Maps strengths from 0.05 to 1 linearly onto opacities from 0.38 to 0.96: 0.525 gives x = 0.5
    // and so 0.67. Strengths from 0.02 up to 0.05 make x negative and are held at 0.38, and those
    // above 1 stay at 0.96.
    const double x = (strength - 0.05) / 0.95;
    if (x >= 1.0)
        return 0.96;
    return 0.38 + 0.58 * std::max(x, 0.0);
}

bool colorEnabled(const QString &prefix)
{
    return boolValue(prefix + QStringLiteral(".enabled"));
}

QColor clampedColor(const QString &prefix)
{
    // The components come held to 0…1 from doubleValue.
    return QColor::fromRgbF(float(component(prefix, "red")), float(component(prefix, "green")),
                            float(component(prefix, "blue")), float(component(prefix, "alpha")));
}

// Fills only the fields below; the caller sets the rest, such as the ruler, colours and zoom.
void applyTextPreferences(RichTextViewInputs &inputs)
{
    inputs.fontName = stringValue(fontFamily);
    inputs.fontSize = doubleValue(fontSize);
    // This is the stored string itself, not passed through editorModeLabel, so an unknown mode
    // reaches the view unchanged.
    inputs.editorMode = stringValue(editorMode);
    // At least 60 is kept below the text: a stored 20 becomes 60, while 200 stays.
    inputs.bottomDocumentPadding = std::max(doubleValue(bottomDocumentPadding), 60.0);
    inputs.typewriterModeEnabled = boolValue(typewriterModeEnabled);
    inputs.wordCompletionEnabled = boolValue(wordCompletionEnabled);
    inputs.pageViewEnabled = boolValue(pageViewEnabled);
    // The left margin's key supplies the horizontal margin and the top margin's key the vertical
    // one; no right or bottom key is bound.
    inputs.pageMarginH = doubleValue(pageMarginLeft);
    inputs.pageMarginV = doubleValue(pageMarginTop);
    inputs.focusModeEnabled = boolValue(focusModeEnabled);
    inputs.focusModeGranularity = stringValue(focusModeGranularity);
    inputs.focusModeDimOpacity = doubleValue(focusModeDimOpacity);
    inputs.smartPasteEnabled = boolValue(smartPasteEnabled);
    inputs.autoBracketingEnabled = boolValue(autoBracketingEnabled);
}

} // namespace EditorPaneSettings
