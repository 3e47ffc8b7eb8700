#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// How strongly highlights show: the alpha band a highlight colour is clamped into.
enum class EditorHighlightStrength { subtle, standard, strong };

namespace EditorHighlightStrengths {

inline const QString preferenceKey = QStringLiteral("settings.appearance.editor.highlightStrength");

const QList<EditorHighlightStrength> &allCases();
QString rawValue(EditorHighlightStrength strength);
std::optional<EditorHighlightStrength> fromRawValue(const QString &rawValue);
// The stored choice; absent or unknown values count as standard.
EditorHighlightStrength current();
// Minimum and maximum alpha.
std::pair<double, double> alphaBand(EditorHighlightStrength strength);

// Brightness at least 0.76, saturation within 0.18…0.88, alpha within the band
// of the current strength; the hue stays.
std::optional<QColor> normalizeHighlight(const std::optional<QColor> &color);

} // namespace EditorHighlightStrengths
