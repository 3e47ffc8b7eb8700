#pragma once

#include <QString>

class QPainter;
class QPainterPath;
class QPalette;

// How a pane rail is dressed: glass at a strength, else a solid colour, else
// the window material. The host reads it from the rail's preferences.
struct PaneRailLook {
    bool quillEnabled = true;
    double quillStrength = 0.78;
    bool bgEnabled = false;
    double bgRed = 0.16;
    double bgGreen = 0.16;
    double bgBlue = 0.18;
    double bgAlpha = 0.74;

    // The rail's keys under `prefix` ("settings.appearance.binderRail.");
    // its glass is on only while the global glass switch is on too.
    static PaneRailLook fromDefaults(const QString &prefix, bool globalQuillEnabled);

    bool operator==(const PaneRailLook &) const = default;
};

namespace PaneRailBackground {

enum class Fill { clear, glass, solid, material };

// Glass wins over the colour; glass weaker than 0.02 draws nothing at all.
Fill fill(const PaneRailLook &look);
// The glass opacity for a strength: 0.38 up to 0.05, rising to 0.96 at 1.
double glassOpacity(double strength);
// Fills the shape by the rule above.
void paint(QPainter &painter, const QPainterPath &shape, const QPalette &palette, const PaneRailLook &look);

} // namespace PaneRailBackground
