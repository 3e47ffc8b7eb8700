/*
 * Converts a saved theme bundle to and from the JSON object kept in the theme library. Both
 * directions are all or nothing: the first part that fails ends the conversion with an error, so
 * no half-filled bundle or object is returned. The two looks are converted by AppearanceTheme; ID,
 * name and dates are handled here.
 */
#include "AppearanceThemeBundle.h"

#include "Platform/JsonCodec.h"

#include <cmath>

namespace {

// Gives none for a missing key, for a value that is not a number and for a number that makes no
// valid date, so fromJson() needs one test per date.
std::optional<QDateTime> dateField(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const QDateTime date = JsonCodec::dateFromReferenceSeconds(value.toDouble());
    return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
}

} // namespace

Result<QJsonObject> AppearanceThemeBundle::toJson() const
{
    auto lightJson = light.toJson();
    if (!lightJson)
        return lightJson.error();
    auto darkJson = dark.toJson();
    if (!darkJson)
        return darkJson.error();
    const double created = JsonCodec::referenceSeconds(createdAt);
    const double updated = JsonCodec::referenceSeconds(updatedAt);
    // JSON has no notation for NaN or infinity and Qt writes them as null, which dateField() would
    // refuse on the next load.
    if (!std::isfinite(created) || !std::isfinite(updated))
        return Error{QStringLiteral("The theme's dates cannot be written.")};
    return QJsonObject{{QStringLiteral("id"), JsonCodec::uuidString(id)},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("createdAt"), created},
                       {QStringLiteral("updatedAt"), updated},
                       {QStringLiteral("light"), *lightJson},
                       {QStringLiteral("dark"), *darkJson}};
}

Result<AppearanceThemeBundle> AppearanceThemeBundle::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return Error{QStringLiteral("A saved theme is not a JSON object.")};
    const QJsonObject object = value.toObject();
    AppearanceThemeBundle bundle;
    const QJsonValue id = object.value(QStringLiteral("id"));
    // The type is checked before parsing, so a missing or non-string ID ends up as an empty
    // optional, like malformed text.
    const auto uuid = id.isString() ? JsonCodec::parseUuid(id.toString()) : std::nullopt;
    const QJsonValue name = object.value(QStringLiteral("name"));
    const auto created = dateField(object, QStringLiteral("createdAt"));
    const auto updated = dateField(object, QStringLiteral("updatedAt"));
    if (!uuid || !name.isString() || !created || !updated)
        return Error{QStringLiteral("A saved theme lacks its id, name or dates.")};
    auto light = AppearanceTheme::fromJson(object.value(QStringLiteral("light")));
    if (!light)
        return light.error();
    auto dark = AppearanceTheme::fromJson(object.value(QStringLiteral("dark")));
    if (!dark)
        return dark.error();
    // Dereferencing is valid from here on, because each optional and result was checked above.
    bundle.id = *uuid;
    bundle.name = name.toString();
    bundle.createdAt = *created;
    bundle.updatedAt = *updated;
    bundle.light = std::move(*light);
    bundle.dark = std::move(*dark);
    return bundle;
}
