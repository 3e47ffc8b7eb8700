#pragma once

#include "AppearanceTheme.h"
#include "AppearanceThemeMode.h"

// A saved theme: a name and one snapshot for each mode.
struct AppearanceThemeBundle {
    QUuid id;
    QString name;
    QDateTime createdAt;
    QDateTime updatedAt;
    AppearanceTheme light;
    AppearanceTheme dark;

    AppearanceTheme &variant(AppearanceThemeMode mode) { return mode == AppearanceThemeMode::light ? light : dark; }
    const AppearanceTheme &variant(AppearanceThemeMode mode) const
    {
        return mode == AppearanceThemeMode::light ? light : dark;
    }

    bool operator==(const AppearanceThemeBundle &other) const = default;

    Result<QJsonObject> toJson() const;
    // All six keys required; other keys are ignored.
    static Result<AppearanceThemeBundle> fromJson(const QJsonValue &value);
};
