#pragma once

#include "AppearanceThemeFields.h"
#include "Platform/Result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <vector>

class UserDefaults;

// One complete snapshot of the theme-carried appearance preferences, with an
// identity. Numbers are kept as stored: nothing is clamped or validated.
struct AppearanceTheme {
    QUuid id;
    QString name;
    QDateTime createdAt;

#define QUILL_THEME_BOOL(field, key, fallback, required) bool field = fallback;
#define QUILL_THEME_DOUBLE(field, key, fallback, required) double field = fallback;
#define QUILL_THEME_TEXT(field, key, fallback, required) QString field = fallback;
    QUILL_APPEARANCE_THEME_FIELDS(QUILL_THEME_BOOL, QUILL_THEME_DOUBLE, QUILL_THEME_TEXT)
#undef QUILL_THEME_BOOL
#undef QUILL_THEME_DOUBLE
#undef QUILL_THEME_TEXT

    // A new record (fresh id, now) read from the store; a key holding a value
    // of any type counts as present and is converted, never defaulted.
    static AppearanceTheme captureCurrentState(const QString &name, const UserDefaults &defaults);
    static AppearanceTheme captureCurrentState(const QString &name);
    // Writes all theme keys (none removed, nothing else touched).
    void applyToUserDefaults(UserDefaults &defaults) const;
    void applyToUserDefaults() const;

    // All keys, every time. Fails for a number JSON cannot hold (NaN, infinity).
    Result<QJsonObject> toJson() const;
    // Strict: required keys present and not null, every value of its JSON type.
    static Result<AppearanceTheme> fromJson(const QJsonValue &value);

    bool operator==(const AppearanceTheme &other) const;

    enum class Kind { Bool, Double, Text };
    struct Descriptor {
        const char *field;
        QString key;
        Kind kind;
        bool required;
        bool AppearanceTheme::*boolMember;
        double AppearanceTheme::*doubleMember;
        QString AppearanceTheme::*textMember;
    };
    // The theme fields in stored order.
    static const std::vector<Descriptor> &descriptors();
    static constexpr int appearanceFieldCount = 132;
};
