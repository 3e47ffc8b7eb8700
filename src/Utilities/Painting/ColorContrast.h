#pragma once

#include <QColor>

#include <initializer_list>

// Legibility of one colour drawn on another, as the accessibility guidelines
// measure it: text wants 4.5:1 against what it is drawn on, icons 3:1.
namespace ColorContrast {

inline constexpr double textMinimum = 4.5;
inline constexpr double iconMinimum = 3.0;
// What a faded colour for small type (captions at 1×) is held to: thin
// strokes never show their whole colour, and with some fonts read well under
// it, so it clears the text minimum by half again.
inline constexpr double smallTextMinimum = textMinimum * 1.5;

// Relative luminance of the colour's sRGB components, opacity ignored.
double relativeLuminance(const QColor &color);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double ratio(const QColor &a, const QColor &b);
// `color` painted over `base`, fully opaque.
QColor composited(const QColor &color, const QColor &base);

// Black or white, whichever reads better on `surface`.
QColor blackOrWhiteOn(const QColor &surface);
// `preferred` when it reaches `minimum` against `surface` once composited over
// it, else the same hue moved toward black or white until it passes the
// minimum by a tenth, made opaque. Where no shade of it gets there, black or
// white.
QColor readableOn(const QColor &preferred, const QColor &surface, double minimum = textMinimum);
// The first candidate that passes `minimum` by a tenth on `surface` once
// composited over it, else black or white: a theme's colour, then the
// palette's own.
QColor firstReadable(std::initializer_list<QColor> candidates, const QColor &surface, double minimum = textMinimum);

} // namespace ColorContrast
