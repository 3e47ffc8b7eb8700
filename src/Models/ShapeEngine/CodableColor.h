#pragma once

#include <QColor>
#include <QHashFunctions>

// A shape colour as four unclamped sRGB components. Kept as doubles and
// turned into a QColor only to paint: QColor holds 16-bit components, so a
// payload read and written through it would drift on every save.
struct CodableColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const CodableColor &other) const = default;

    static CodableColor fromColor(const QColor &color);
    QColor toColor() const;
};

size_t qHash(const CodableColor &color, size_t seed = 0);
