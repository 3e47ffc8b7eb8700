#pragma once

#include "State/Appearance/CodableRGBAColor.h"

#include <QColor>
#include <QString>

#include <optional>

// How the quick-settings controls show stored values: stored numbers stay as
// they are, only what is drawn is held to range.
namespace QuickSettingsDisplay {

// A component held to 0…1; not a number gives 0.
double clampedUnit(double value);
// An sRGB colour from the four components, each held to 0…1.
QColor displayColor(const CodableRGBAColor &color);
QColor displayColor(double red, double green, double blue, double alpha = 1);
// A picked colour as sRGB components, unclamped; none for a colour that has
// no such components (an invalid one).
std::optional<CodableRGBAColor> storedColor(const QColor &picked);
// A user's name (a preset's, a theme's) as a tooltip: shown literally on one
// line, shortened with an ellipsis when very long; empty stays empty.
QString nameToolTip(const QString &name);
// "65%" for 0.659: the value held to 0…1, times 100, truncated.
QString percentText(double value);
// A slider position on 0…1000 for a value; the value for a position.
int sliderPosition(double value);
double sliderValue(int position);

} // namespace QuickSettingsDisplay
