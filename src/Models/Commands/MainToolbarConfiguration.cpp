/*
 * Supplies the main toolbar's default layout and converts a configuration to and from JSON bytes.
 * Enum values travel as text: encoded() writes the raw value strings, and decoded() maps them back
 * through the matching fromRawValue functions, giving up on the whole configuration at the first
 * value it cannot map. Decoding checks types and spelling, not whether the items make a sensible
 * toolbar, so repeated items or a list of gaps get through here and are left to
 * MainToolbarRegistry::validatedConfiguration.
 */
#include "MainToolbarConfiguration.h"

#include "Platform/JsonCodec.h"

#include <QJsonArray>
#include <QJsonObject>

namespace MainToolbarDisplayModes {

QString rawValue(MainToolbarDisplayMode mode)
{
    switch (mode) {
    case MainToolbarDisplayMode::iconOnly: return QStringLiteral("iconOnly");
    case MainToolbarDisplayMode::iconAndText: return QStringLiteral("iconAndText");
    case MainToolbarDisplayMode::textOnly: return QStringLiteral("textOnly");
    }
    // Reached for a value outside the three cases, such as one cast from an integer. Without a
    // default label, the compiler can warn when a new case is not handled above.
    return {};
}

std::optional<MainToolbarDisplayMode> fromRawValue(const QString &text)
{
    // Compares against rawValue() so that the spellings stand in one place. A new mode must also
    // be added to allCases, or its stored text will not decode.
    for (MainToolbarDisplayMode mode : allCases) {
        if (rawValue(mode) == text)
            return mode;
    }
    return std::nullopt;
}

QString title(MainToolbarDisplayMode mode)
{
    switch (mode) {
    case MainToolbarDisplayMode::iconOnly: return QStringLiteral("Icon Only");
    case MainToolbarDisplayMode::iconAndText: return QStringLiteral("Icon and Text");
    case MainToolbarDisplayMode::textOnly: return QStringLiteral("Text Only");
    }
    return {};
}

} // namespace MainToolbarDisplayModes

namespace MainToolbarIconStyles {

QString rawValue(MainToolbarIconStyle style)
{
    // A value other than theme is written as monochrome, so a third style would need its own
    // branch here and in fromRawValue below.
    return style == MainToolbarIconStyle::theme ? QStringLiteral("theme") : QStringLiteral("monochrome");
}

std::optional<MainToolbarIconStyle> fromRawValue(const QString &text)
{
    if (text == QLatin1String("theme"))
        return MainToolbarIconStyle::theme;
    if (text == QLatin1String("monochrome"))
        return MainToolbarIconStyle::monochrome;
    return std::nullopt;
}

} // namespace MainToolbarIconStyles

const QList<MainToolbarItemID> &MainToolbarConfiguration::defaultItems()
{
    using enum MainToolbarItemID;
    // The list order is the order from left to right. flexibleSpace stands here twice, which
    // survives validation because structure items may repeat.
    static const QList<MainToolbarItemID> items = {toggleBinder,        binderQuickSettings,    teleprompter,
                                                   dictation,           flexibleSpace,          editorQuickSettings,
                                                   flexibleSpace,       inspectorQuickSettings, toggleInspector};
    return items;
}

MainToolbarConfiguration MainToolbarConfiguration::defaultConfiguration()
{
    // Positional initialization: the values must follow the member order items, displayMode,
    // iconStyle.
    return {defaultItems(), MainToolbarDisplayMode::iconOnly, MainToolbarIconStyle::theme};
}

QByteArray MainToolbarConfiguration::encoded() const
{
    QJsonArray array;
    for (MainToolbarItemID id : items)
        array.append(MainToolbarItemIDs::rawValue(id));
    QJsonObject object;
    object.insert(QStringLiteral("items"), array);
    object.insert(QStringLiteral("displayMode"), MainToolbarDisplayModes::rawValue(displayMode));
    object.insert(QStringLiteral("iconStyle"), MainToolbarIconStyles::rawValue(iconStyle));
    return JsonCodec::compactBytes(object);
}

std::optional<MainToolbarConfiguration> MainToolbarConfiguration::decoded(const QByteArray &data)
{
    const std::optional<QJsonObject> object = JsonCodec::parseObject(data);
    if (!object)
        return std::nullopt;
    // A missing key yields an undefined value, which fails the type checks below just as a value
    // of the wrong type does.
    const QJsonValue items = object->value(QStringLiteral("items"));
    const QJsonValue mode = object->value(QStringLiteral("displayMode"));
    const QJsonValue style = object->value(QStringLiteral("iconStyle"));
    if (!items.isArray() || !mode.isString() || !style.isString())
        return std::nullopt;
    MainToolbarConfiguration configuration;
    const auto displayMode = MainToolbarDisplayModes::fromRawValue(mode.toString());
    const auto iconStyle = MainToolbarIconStyles::fromRawValue(style.toString());
    if (!displayMode || !iconStyle)
        return std::nullopt;
    configuration.displayMode = *displayMode;
    configuration.iconStyle = *iconStyle;
    const QJsonArray array = items.toArray();
    configuration.items.reserve(array.size());
    // One bad entry rejects the whole configuration: ["newNote", "bogus"] gives nullopt, not a
    // list with newNote alone. An empty array is accepted and gives an empty item list.
    for (const QJsonValue &item : array) {
        if (!item.isString())
            return std::nullopt;
        const auto id = MainToolbarItemIDs::fromRawValue(item.toString());
        if (!id)
            return std::nullopt;
        configuration.items.append(*id);
    }
    return configuration;
}
