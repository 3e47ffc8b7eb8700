#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

#include <optional>

namespace ColorExtensions {

// Six hexadecimal digits ("#FFAA00", "ffaa00 "): letters and digits are kept,
// anything else is trimmed from both ends. Any other length, or a character
// that is not a hexadecimal digit, gives nothing. Always opaque sRGB.
std::optional<QColor> colorFromHex(const QString &text);

// The image painted in one colour, its shape kept by its alpha; the original
// is left as it was.
QPixmap tintedForChromeIcon(const QPixmap &image, const QColor &color);

} // namespace ColorExtensions
