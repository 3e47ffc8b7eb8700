#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class BackdropBlur;
class QPainter;
class QPalette;

// A rectangle whose four corners are rounded or square one by one, drawn
// inside an inset. All rounded corners share one radius: the smallest of
// `radius` and half the inset rectangle's width and height.
struct QuillPaneRoundedCornerShape {
    double radius = 0;
    bool topLeading = true;
    bool topTrailing = true;
    bool bottomLeading = true;
    bool bottomTrailing = true;
    double insetAmount = 0;

    // The same shape drawn `amount` further inside; insets add up.
    QuillPaneRoundedCornerShape inset(double amount) const;
    // The outline in y-down coordinates, clockwise from the top-left corner's
    // end; empty when the inset rectangle has no area.
    QPainterPath path(const QRectF &rect) const;
    // The radius the corners get inside `rect`; never negative.
    double effectiveRadius(const QRectF &rect) const;

    bool operator==(const QuillPaneRoundedCornerShape &other) const = default;
};

// The surface behind a pane's content: glass whose strength follows the
// pane's opacity, or a solid fill when glass is off, not allowed for the pane
// or given up for reduced transparency. Each number is a pure function so the
// rule can be checked without painting.
namespace QuillPaneSurface {

inline const QString respectSystemReduceTransparencyKey =
    QStringLiteral("settings.appearance.reduceTransparency.respectSystem");
// Stands in for the system's Reduce Transparency setting, which Linux lacks:
// "1" turns it on. Read at each paint.
inline constexpr const char *reduceTransparencyVariable = "QUILLSTEAD_REDUCE_TRANSPARENCY";

inline constexpr double solidBorderOpacity = 0.12;
inline constexpr double shadowRadius = 10;
inline constexpr double shadowOffsetY = 4;
// The stand-in for the regular material of the solid look: the window
// colour, nearly opaque.
inline constexpr double materialOpacity = 0.9;

enum class Look { bare, solid, glass };

// True when the system setting is on and the user lets it apply
// (the preference, default true).
bool reducesTransparency();

// t: 0 at a pane opacity of 0.05, 1 at 1.0; not a number for a NaN opacity.
double glassProgress(double paneOpacity);
// Bare below t = 0.03 (and for an opacity that is not a number).
Look look(bool quillEnabled, bool paneQuillAllowed, bool reduce, double paneOpacity);
double glassLayerOpacity(double t);
// a is t held to 0…1.
double glassBorderOpacity(double a);
double shadowOpacity(double a);

struct Settings {
    bool quillEnabled = true;
    bool paneQuillAllowed = true;
    double paneOpacity = 1;
    double cornerRadius = 0;
    std::optional<QColor> solidFallbackColor;
    bool roundsTopCorners = true;
    bool roundsBottomCorners = true;
};

QuillPaneRoundedCornerShape shape(const Settings &settings);
// The glass's strength a for `settings`: its t held to 0…1.
double strength(const Settings &settings);

// Starts blurring, on a worker thread, the shadow paintBackground draws for
// the glass look of `settings` (see SoftShadow::prepareAhead).
void prepareShadowAhead(const Settings &settings);

// What lies behind the content: the shadow and the fill. Returns the look
// drawn. `reduce` is normally reducesTransparency(). With `blur`, glass
// blurs what was drawn beneath it before its tint goes on.
Look paintBackground(QPainter &painter, const QRectF &rect, const QPalette &palette, const Settings &settings,
                     bool reduce, BackdropBlur *blur = nullptr);
// The hairline border drawn over the content, for the look given.
void paintBorder(QPainter &painter, const QRectF &rect, const QPalette &palette, const Settings &settings, Look look);
// The whole surface with the content clipped to its shape; a bare surface
// draws the content alone, unclipped.
void paint(QPainter &painter, const QRectF &rect, const QPalette &palette, const Settings &settings,
           const std::function<void(QPainter &)> &content = {});

} // namespace QuillPaneSurface
