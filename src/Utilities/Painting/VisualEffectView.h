#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

class BackdropBlur;
class QPainter;
class QPalette;

// The glass background of a floating card: a rounded rectangle of glass at
// full strength (an opaque window-coloured card when transparency is
// reduced), a 1-point rim fading from the top-left to the bottom-right and a
// soft shadow. The card's content is drawn by its host, unclipped.
namespace QuillGlassCard {

inline constexpr double shadowOpacity = 0.18;
inline constexpr double shadowRadius = 14;
inline constexpr double shadowOffsetY = 6;
// The rim's weak end, as a share of its strong end.
inline constexpr double rimFade = 0.35;

// The rim's paint across `rect`: primary at `strokeOpacity` at the top-left,
// at strokeOpacity × 0.35 at the bottom-right.
QLinearGradient rimGradient(const QRectF &rect, const QColor &primary, double strokeOpacity);

// Shadow and background, behind the content; with `blur`, the glass blurs
// what was drawn beneath it before its tint goes on.
void paintBackground(QPainter &painter, const QRectF &rect, const QPalette &palette, double cornerRadius,
                     bool reduce, BackdropBlur *blur = nullptr);
// The rim, over the content.
void paintRim(QPainter &painter, const QRectF &rect, const QPalette &palette, double cornerRadius,
              double strokeOpacity);

} // namespace QuillGlassCard
