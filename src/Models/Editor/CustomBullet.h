#pragma once

#include <QColor>
#include <QString>
#include <QUuid>

#include <optional>

// One custom list marker of the user's library.
struct CustomBullet {
    QUuid id;
    QString character;
    QString name;
    std::optional<double> colorR;
    std::optional<double> colorG;
    std::optional<double> colorB;
    std::optional<double> colorA;

    // A colour only when all four components are present.
    std::optional<QColor> color() const
    {
        if (!colorR || !colorG || !colorB || !colorA)
            return std::nullopt;
        return QColor::fromRgbF(float(*colorR), float(*colorG), float(*colorB), float(*colorA));
    }

    bool operator==(const CustomBullet &) const = default;
};
