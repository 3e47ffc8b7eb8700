#include "EditorPaneSettings.h"

#include "Platform/UserDefaults.h"
#include "Views/Editor/TextView/RichTextViewInputs.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace EditorPaneSettings {

namespace {

using Entry = std::pair<QString, QVariant>;

void appendColor(std::vector<Entry> &table, const QString &prefix, bool enabled, double red, double green, double blue,
                 double alpha)
{
    table.emplace_back(prefix + QStringLiteral(".enabled"), enabled);
    table.emplace_back(prefix + QStringLiteral(".red"), red);
    table.emplace_back(prefix + QStringLiteral(".green"), green);
    table.emplace_back(prefix + QStringLiteral(".blue"), blue);
    table.emplace_back(prefix + QStringLiteral(".alpha"), alpha);
}

std::vector<Entry> makeDefaults()
{
    std::vector<Entry> table;
    table.emplace_back(showFormattingToolbar, true);
    table.emplace_back(fontFamily, QStringLiteral("Georgia"));
    table.emplace_back(fontSize, 16.0);
    table.emplace_back(editorMode, plainTextMode);
    table.emplace_back(bottomDocumentPadding, 220.0);
    table.emplace_back(typewriterModeEnabled, false);
    table.emplace_back(wordCompletionEnabled, true);
    table.emplace_back(autosaveEnabled, true);
    table.emplace_back(autoSaveSeconds, defaultAutoSaveSeconds);
    table.emplace_back(displayZoom, 1.25);
    table.emplace_back(quillEnabled, true);
    table.emplace_back(quillOpacity, 0.92);
    table.emplace_back(quillEditor, true);
    appendColor(table, editorBackground, false, 0, 0, 0, 1);
    appendColor(table, editorText, false, 1, 1, 1, 1);
    appendColor(table, editorCursor, false, 1, 1, 1, 1);
    appendColor(table, pagePaperBackground, true, 1, 1, 1, 0.92);
    table.emplace_back(pagePaperQuillEnabled, true);
    appendColor(table, statusBarBackground, false, 0.16, 0.16, 0.18, 0.74);
    table.emplace_back(statusBarQuillEnabled, true);
    table.emplace_back(statusBarQuillStrength, 0.8);
    appendColor(table, editorChromeText, false, 1, 1, 1, 1);
    table.emplace_back(editorPaneLocked, false);
    table.emplace_back(pageViewEnabled, false);
    table.emplace_back(pageMarginTop, 72.0);
    table.emplace_back(pageMarginLeft, 72.0);
    table.emplace_back(rulerVisible, false);
    table.emplace_back(focusModeEnabled, false);
    table.emplace_back(focusModeGranularity, QStringLiteral("paragraph"));
    table.emplace_back(focusModeDimOpacity, 0.3);
    table.emplace_back(smartPasteEnabled, true);
    table.emplace_back(autoBracketingEnabled, true);
    appendColor(table, pageBorderBackground, true, 1, 1, 1, 0.18);
    table.emplace_back(pageBorderQuillEnabled, true);
    table.emplace_back(pageBorderQuillStrength, 0.82);
    return table;
}

double component(const QString &prefix, const char *name)
{
    return doubleValue(prefix + QLatin1Char('.') + QLatin1String(name));
}

struct Range {
    double lo;
    double hi;
};

// The range each number is held to on reading: its control's range in the
// settings window, or the rule of the part of the pane that uses it.
std::optional<Range> range(const QString &key)
{
    static const QHash<QString, Range> ranges = [] {
        QHash<QString, Range> table{
            {fontSize, {minimumFontSize, maximumFontSize}},
            {bottomDocumentPadding, {60, 420}},
            {autoSaveSeconds, {minimumAutoSaveSeconds, maximumAutoSaveSeconds}},
            {displayZoom, {0.75, 2.0}},
            {quillOpacity, {0, 1}},
            {statusBarQuillStrength, {0, 1}},
            {pageBorderQuillStrength, {0, 1}},
            {pageMarginTop, {36, 144}},
            {pageMarginLeft, {36, 144}},
            {focusModeDimOpacity, {0.05, 1}},
        };
        for (const QString &prefix : {editorBackground, editorText, editorCursor, pagePaperBackground,
                                      statusBarBackground, editorChromeText, pageBorderBackground}) {
            for (const char *name : {"red", "green", "blue", "alpha"})
                table.insert(prefix + QLatin1Char('.') + QLatin1String(name), {0, 1});
        }
        return table;
    }();
    const auto it = ranges.constFind(key);
    return it == ranges.constEnd() ? std::nullopt : std::optional<Range>(*it);
}

} // namespace

const std::vector<std::pair<QString, QVariant>> &defaults()
{
    static const std::vector<Entry> table = makeDefaults();
    return table;
}

QVariant defaultValue(const QString &key)
{
    for (const auto &[name, value] : defaults()) {
        if (name == key)
            return value;
    }
    return {};
}

bool boolValue(const QString &key)
{
    return UserDefaults::standard().boolValue(key).value_or(defaultValue(key).toBool());
}

double doubleValue(const QString &key)
{
    const double fallback = defaultValue(key).toDouble();
    if (const std::optional<Range> held = range(key))
        return UserDefaults::standard().boundedDouble(key, fallback, held->lo, held->hi);
    return UserDefaults::standard().doubleValue(key).value_or(fallback);
}

QString stringValue(const QString &key)
{
    return UserDefaults::standard().stringValue(key).value_or(defaultValue(key).toString());
}

QString editorModeLabel(const QString &storedMode)
{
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
    if (std::isnan(stored))
        return defaultAutoSaveSeconds;
    return std::clamp(stored, minimumAutoSaveSeconds, maximumAutoSaveSeconds);
}

double autosaveDelaySeconds()
{
    return autosaveDelaySeconds(doubleValue(autoSaveSeconds));
}

double clampedDisplayZoom(double stored)
{
    if (std::isnan(stored))
        return defaultValue(displayZoom).toDouble();
    return std::clamp(stored, 0.75, 2.0);
}

double textColumnWidth()
{
    return clampedDisplayZoom(doubleValue(displayZoom)) * baseColumnWidth;
}

double glassOpacity(double strength)
{
    if (!(strength >= 0.02))
        return -1.0;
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

void applyTextPreferences(RichTextViewInputs &inputs)
{
    inputs.fontName = stringValue(fontFamily);
    inputs.fontSize = doubleValue(fontSize);
    inputs.editorMode = stringValue(editorMode);
    inputs.bottomDocumentPadding = std::max(doubleValue(bottomDocumentPadding), 60.0);
    inputs.typewriterModeEnabled = boolValue(typewriterModeEnabled);
    inputs.pageViewEnabled = boolValue(pageViewEnabled);
    inputs.pageMarginH = doubleValue(pageMarginLeft);
    inputs.pageMarginV = doubleValue(pageMarginTop);
    inputs.focusModeEnabled = boolValue(focusModeEnabled);
    inputs.focusModeGranularity = stringValue(focusModeGranularity);
    inputs.focusModeDimOpacity = doubleValue(focusModeDimOpacity);
    inputs.smartPasteEnabled = boolValue(smartPasteEnabled);
    inputs.autoBracketingEnabled = boolValue(autoBracketingEnabled);
}

} // namespace EditorPaneSettings
