#pragma once

#include <QFont>
#include <QString>

#include <optional>

// What a font panel changed, applied run by run so that, for instance, a size
// change keeps each run's own family.
struct FontConversion {
    std::optional<QString> family;
    std::optional<double> pointSize;
    std::optional<bool> bold;
    std::optional<bool> italic;

    QFont convert(const QFont &font) const
    {
        QFont converted = font;
        if (family)
            converted.setFamilies({*family});
        if (pointSize && *pointSize > 0)
            converted.setPointSizeF(*pointSize);
        if (bold)
            converted.setBold(*bold);
        if (italic)
            converted.setItalic(*italic);
        return converted;
    }

    // The change that turns `from` into `to`, as a font dialog reports it.
    static FontConversion between(const QFont &from, const QFont &to)
    {
        FontConversion change;
        if (to.family() != from.family())
            change.family = to.family();
        if (to.pointSizeF() != from.pointSizeF())
            change.pointSize = to.pointSizeF();
        if (to.bold() != from.bold())
            change.bold = to.bold();
        if (to.italic() != from.italic())
            change.italic = to.italic();
        return change;
    }
};
