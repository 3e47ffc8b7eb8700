#pragma once

#include "Platform/Result.h"

#include <QColor>
#include <QJsonObject>

// A colour as four unclamped components: sRGB red, green, blue and opacity.
struct CodableRGBAColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const CodableRGBAColor &other) const = default;

    static CodableRGBAColor fromColor(const QColor &color);

    // Keys "red", "green", "blue", "alpha"; all four are required.
    QJsonObject toJson() const;
    static Result<CodableRGBAColor> fromJson(const QJsonObject &object);
};
