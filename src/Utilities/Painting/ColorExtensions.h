#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

#include <optional>

namespace ColorExtensions {

// Six hexadecimal digits ("#FFAA00", "ffaa00 "): letters, digits and marks
// are kept, anything else is trimmed from both ends. Any other number of
// user-perceived characters, or one that is not a hexadecimal digit, gives
// nothing. Always opaque sRGB.
std::optional<QColor> colorFromHex(const QString &text);

// "#RRGGBB", upper-case, without opacity. Components outside 0…1 (extended
// range) are held to 00…FF, so the text always reads back.
QString toHex(const QColor &color);

// The colour in sRGB, extended-range components kept as they are (a picker
// may hand over another colour model).
QColor inRgbSpace(const QColor &color);

// The colour with its opacity multiplied by `factor` (0.6 of a half-opaque
// colour is 0.3 opaque).
QColor withAlphaScaled(QColor color, double factor);

// The image painted in one colour wherever it has coverage, keeping its
// alpha (a translucent colour keeps the image's shape); the original is left
// as it was.
QPixmap tintedForChromeIcon(const QPixmap &image, const QColor &color);

} // namespace ColorExtensions
