/*
 * Moves a theme between the preferences store, the AppearanceTheme struct and a JSON object. The
 * table from descriptors() drives these paths and the comparison: each entry ties a JSON name and
 * a store key to a member, and the kind tells which of its three member pointers may be followed.
 * Reading the store is lenient and converts values of other types, while fromJson refuses them.
 * The id, name and createdAt lie outside the table, so they are handled separately and
 * applyToUserDefaults does not write them.
 */
#include "AppearanceTheme.h"

#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"

#include <QHash>
#include <QJsonValue>
#include <QLocale>

#include <cmath>

namespace {

using Descriptor = AppearanceTheme::Descriptor;
using Kind = AppearanceTheme::Kind;

// A stored value of another type converts instead of falling back: a number
// is its value, text its number when the whole text parses, anything else 0.
double convertedDouble(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        // " 0.5 " gives 0.5 and "12px" gives 0. The texts "inf" and "nan" parse too, so a caller
        // that needs a finite number has to test for it, as captureCurrentState does.
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok ? number : 0.0;
    }
    default:
        return 0.0;
    }
}

// Text other than "true" or "yes", in any letter case, goes by its number: "1" and "0.5" are true,
// while "0", "no" and "on" are false.
bool convertedBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("yes"))
            return true;
    }
    // NaN counts as non-zero, as for any number that is not 0.
    return convertedDouble(value) != 0.0;
}

// A number becomes the shortest text that reads back as the same double, so 0.5 gives "0.5";
// integers pass through double as well and may be rounded beyond 2^53. For a bool or another type
// the result is nullopt, and captureCurrentState then keeps the field's default.
std::optional<QString> convertedText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return std::nullopt;
    }
}

// The phrase passed in completes the sentence after the quoted field name, so it has to start with
// a verb, as "is missing" does.
Error fieldError(const Descriptor &d, const char *what)
{
    return Error{QStringLiteral("The theme's \"%1\" %2.").arg(QLatin1String(d.field), QLatin1String(what))};
}

// Each field's place in descriptors(), by its JSON name.
const QHash<QString, qsizetype> &fieldIndexes()
{
    // Built once, on first use, from a table that does not change afterwards, so the positions
    // stay valid until the program ends.
    static const QHash<QString, qsizetype> indexes = [] {
        QHash<QString, qsizetype> byName;
        const std::vector<Descriptor> &all = AppearanceTheme::descriptors();
        for (size_t i = 0; i < all.size(); ++i)
            byName.insert(QString::fromLatin1(all[i].field), qsizetype(i));
        return byName;
    }();
    return indexes;
}

} // namespace

const std::vector<Descriptor> &AppearanceTheme::descriptors()
{
// Each macro turns one entry of the field list into a Descriptor with only the pointer of its own
// kind set. The # operator makes the JSON name from the member's name, so renaming a member
// changes the saved format. The fallback goes unused here: the struct expands the same list to
// give its members their defaults.
#define QUILL_THEME_BOOL(field, key, fallback, required) \
    {#field, QStringLiteral(key), Kind::Bool, required, &AppearanceTheme::field, nullptr, nullptr},
#define QUILL_THEME_DOUBLE(field, key, fallback, required) \
    {#field, QStringLiteral(key), Kind::Double, required, nullptr, &AppearanceTheme::field, nullptr},
#define QUILL_THEME_TEXT(field, key, fallback, required) \
    {#field, QStringLiteral(key), Kind::Text, required, nullptr, nullptr, &AppearanceTheme::field},
    static const std::vector<Descriptor> table{
        QUILL_APPEARANCE_THEME_FIELDS(QUILL_THEME_BOOL, QUILL_THEME_DOUBLE, QUILL_THEME_TEXT)};
#undef QUILL_THEME_BOOL
#undef QUILL_THEME_DOUBLE
#undef QUILL_THEME_TEXT
    return table;
}

AppearanceTheme AppearanceTheme::captureCurrentState(const QString &name, const UserDefaults &defaults)
{
    AppearanceTheme theme; // every field at its default
    theme.id = QUuid::createUuid();
    theme.name = name;
    theme.createdAt = QDateTime::currentDateTimeUtc();
    for (const Descriptor &d : descriptors()) {
        if (!defaults.contains(d.key))
            continue;
        const QVariant stored = defaults.value(d.key);
        switch (d.kind) {
        case Kind::Bool:
            theme.*d.boolMember = convertedBool(stored);
            break;
        case Kind::Double:
            // JSON holds no "inf" or "nan": such a preference keeps the
            // field's default, so the theme can always be saved.
            if (const double value = convertedDouble(stored); std::isfinite(value))
                theme.*d.doubleMember = value;
            break;
        case Kind::Text:
            if (auto text = convertedText(stored))
                theme.*d.textMember = *text;
            break;
        }
    }
    return theme;
}

AppearanceTheme AppearanceTheme::captureCurrentState(const QString &name)
{
    return captureCurrentState(name, UserDefaults::standard());
}

// Fields whose keys were absent at capture are written too, at their defaults, so capturing a
// theme and applying it turns unset preferences into stored ones.
void AppearanceTheme::applyToUserDefaults(UserDefaults &defaults) const
{
    for (const Descriptor &d : descriptors()) {
        switch (d.kind) {
        case Kind::Bool:
            defaults.setBool(d.key, this->*d.boolMember);
            break;
        case Kind::Double:
            defaults.setDouble(d.key, this->*d.doubleMember);
            break;
        case Kind::Text:
            defaults.setString(d.key, this->*d.textMember);
            break;
        }
    }
}

void AppearanceTheme::applyToUserDefaults() const
{
    applyToUserDefaults(UserDefaults::standard());
}

Result<QJsonObject> AppearanceTheme::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), JsonCodec::uuidString(id));
    object.insert(QStringLiteral("name"), name);
    const double created = JsonCodec::referenceSeconds(createdAt);
    // Qt writes a non-finite number to JSON text as null, and fromJson refuses a null createdAt,
    // so the failure is reported while saving instead.
    if (!std::isfinite(created))
        return Error{QStringLiteral("The theme's creation date cannot be written.")};
    object.insert(QStringLiteral("createdAt"), created);
    for (const Descriptor &d : descriptors()) {
        const QString field = QLatin1String(d.field);
        switch (d.kind) {
        case Kind::Bool:
            object.insert(field, this->*d.boolMember);
            break;
        case Kind::Double:
            // Written as null, the number would read back as a missing field: an error for a
            // required one, a silent return to the default for an optional one.
            if (!std::isfinite(this->*d.doubleMember))
                return fieldError(d, "holds a number JSON cannot hold");
            object.insert(field, this->*d.doubleMember);
            break;
        case Kind::Text:
            object.insert(field, this->*d.textMember);
            break;
        }
    }
    return object;
}

Result<AppearanceTheme> AppearanceTheme::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return Error{QStringLiteral("A theme is not a JSON object.")};
    const QJsonObject object = value.toObject();
    AppearanceTheme theme;

    const QJsonValue id = object.value(QStringLiteral("id"));
    const auto uuid = id.isString() ? JsonCodec::parseUuid(id.toString()) : std::nullopt;
    if (!uuid)
        return Error{QStringLiteral("The theme has no readable \"id\".")};
    theme.id = *uuid;
    const QJsonValue name = object.value(QStringLiteral("name"));
    if (!name.isString())
        return Error{QStringLiteral("The theme has no \"name\".")};
    theme.name = name.toString();
    const QJsonValue created = object.value(QStringLiteral("createdAt"));
    // Anything but a number becomes an invalid QDateTime, so the one check below covers both a
    // wrong type and a number that yields no valid date.
    const QDateTime createdAt = created.isDouble() ? JsonCodec::dateFromReferenceSeconds(created.toDouble()) : QDateTime();
    if (!createdAt.isValid())
        return Error{QStringLiteral("The theme has no readable \"createdAt\".")};
    theme.createdAt = createdAt;

    // One pass over the object: asking it for each of the fields by name
    // searches it each time, the most of a launch's reading of the themes.
    const std::vector<Descriptor> &all = descriptors();
    const auto &indexes = fieldIndexes();
    // Each slot starts as a null QJsonValue, so a field the object lacks is treated below like one
    // stored as null. Keys without an index, such as "id" or an unknown name, are passed over
    // without an error.
    std::vector<QJsonValue> fields(all.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (const auto found = indexes.constFind(it.key()); found != indexes.cend())
            fields[*found] = it.value();
    }
    for (size_t i = 0; i < all.size(); ++i) {
        const Descriptor &d = all[i];
        const QJsonValue &field = fields[i];
        if (field.isUndefined() || field.isNull()) {
            if (d.required)
                return fieldError(d, "is missing");
            continue; // the default stays
        }
        // Nothing is converted here: a bool field holding 1 or a number field holding "0.5" fails
        // the whole theme, though captureCurrentState would take either from the store.
        switch (d.kind) {
        case Kind::Bool:
            if (!field.isBool())
                return fieldError(d, "is not true or false");
            theme.*d.boolMember = field.toBool();
            break;
        case Kind::Double:
            if (!field.isDouble())
                return fieldError(d, "is not a number");
            theme.*d.doubleMember = field.toDouble();
            break;
        case Kind::Text:
            if (!field.isString())
                return fieldError(d, "is not text");
            theme.*d.textMember = field.toString();
            break;
        }
    }
    return theme;
}

// The id takes part, so two captures of the same preferences are not equal. Doubles compare
// exactly, with no tolerance, and a theme holding NaN does not even equal itself.
bool AppearanceTheme::operator==(const AppearanceTheme &other) const
{
    if (id != other.id || name != other.name || createdAt != other.createdAt)
        return false;
    for (const Descriptor &d : descriptors()) {
        switch (d.kind) {
        case Kind::Bool:
            if (this->*d.boolMember != other.*d.boolMember)
                return false;
            break;
        case Kind::Double:
            if (this->*d.doubleMember != other.*d.doubleMember)
                return false;
            break;
        case Kind::Text:
            if (this->*d.textMember != other.*d.textMember)
                return false;
            break;
        }
    }
    return true;
}
