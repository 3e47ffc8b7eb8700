#pragma once

#include "CodableRGBAColor.h"

#include "Platform/Result.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

// A named look for one pane. Two presets with equal values but different ids
// are different presets.
struct PaneAppearancePreset {
    QUuid id;
    QString name;
    // How the quick-settings panel shows the preset; applying it ignores this.
    CodableRGBAColor bubbleTint;
    bool quillGlassEnabled = true;
    double quillStrength = 0.65;
    bool backgroundEnabled = false;
    CodableRGBAColor backgroundColor;

    bool operator==(const PaneAppearancePreset &other) const = default;

    // All seven keys are required.
    QJsonObject toJson() const;
    static Result<PaneAppearancePreset> fromJson(const QJsonObject &object);
};
