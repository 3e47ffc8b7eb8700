/*
 * Creates, copies and checks shapes and converts them to and from JSON. Reading passes each value
 * through a small parser that gives nullopt for what it can't accept, and fromJson() turns a
 * failure into an error naming the key, so a caller gets a complete shape or none. toJson() writes
 * the same keys that fromJson() reads, so a key added or renamed on one side needs the same change
 * on the other. toJson() does not test its numbers; isFinite() is the check to make before calling
 * it.
 */
#include "QuillNoteShape.h"

#include "Platform/JsonCodec.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QPalette>
#include <QRectF>

#include <cmath>
#include <limits>

namespace {

Error keyError(const QString &key)
{
    return Error{QStringLiteral("The shape's \"%1\" is missing or not readable.").arg(key)};
}

std::optional<double> finiteNumber(const QJsonValue &value)
{
    // No conversion from text: a string such as "12" is refused, and so is the Undefined value
    // that a missing key yields.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<QPointF> numberPair(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    // Elements past the second are ignored, so [1, 2, 3] reads as (1, 2).
    if (array.size() < 2)
        return std::nullopt;
    const std::optional<double> first = finiteNumber(array.at(0));
    const std::optional<double> second = finiteNumber(array.at(1));
    if (!first || !second)
        return std::nullopt;
    return QPointF(*first, *second);
}

std::optional<CodableColor> color(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // All four components are required, alpha included, because a missing one arrives as Undefined
    // and fails. Their range is not checked here: 1.5 is accepted as it stands.
    const std::optional<double> red = finiteNumber(object.value(QLatin1String("red")));
    const std::optional<double> green = finiteNumber(object.value(QLatin1String("green")));
    const std::optional<double> blue = finiteNumber(object.value(QLatin1String("blue")));
    const std::optional<double> alpha = finiteNumber(object.value(QLatin1String("alpha")));
    if (!red || !green || !blue || !alpha)
        return std::nullopt;
    return CodableColor{*red, *green, *blue, *alpha};
}

std::optional<QUuid> uuid(const QJsonValue &value)
{
    return value.isString() ? JsonCodec::parseUuid(value.toString()) : std::nullopt;
}

// Integral numbers only, within 64 bits; 3.0 reads as 3.
std::optional<qint64> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger() hands back its argument when the value is not integral, so two different
    // fallbacks tell a real 0 from a failure. For 2.5 the calls give 0 and then 1, which means
    // nullopt; for a stored 0 both give 0, which is returned; 3.0 gives 3 at the first call.
    const qint64 first = value.toInteger(0);
    if (first != 0 || value.toInteger(1) == 0)
        return first;
    return std::nullopt;
}

QJsonObject colorJson(const CodableColor &color)
{
    return QJsonObject{{QStringLiteral("red"), color.red},
                       {QStringLiteral("green"), color.green},
                       {QStringLiteral("blue"), color.blue},
                       {QStringLiteral("alpha"), color.alpha}};
}

// The member function of the same name hides this one inside the class, which is why the member
// calls it as ::isFinite.
bool isFinite(const CodableColor &color)
{
    return std::isfinite(color.red) && std::isfinite(color.green) && std::isfinite(color.blue)
        && std::isfinite(color.alpha);
}

// A required key: present and readable. An optional key: absent or null
// gives the default; present with another type fails.
template <typename T, typename Reader>
bool readOptional(const QJsonObject &object, const QString &key, Reader read, T &field)
{
    // The field is written only after a successful parse. An absent key therefore leaves whatever
    // the caller put there, so defaults must be in place before the call.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    const auto parsed = read(value);
    if (!parsed)
        return false;
    field = *parsed;
    return true;
}

} // namespace

QuillNoteShape QuillNoteShape::make(QuillNoteShapeType type, const QPointF &origin, const QSizeF &size,
                                    const CodableColor &fill, const CodableColor &stroke, double strokeWidth)
{
    QuillNoteShape shape;
    shape.id = QUuid::createUuid();
    shape.shapeType = type;
    shape.origin = origin;
    shape.size = size;
    shape.fillColor = fill;
    shape.strokeColor = stroke;
    shape.strokeWidth = strokeWidth;
    // Stored as a fixed colour, so a later palette change does not recolour shapes that already
    // exist.
    shape.textColor = defaultTextColor();
    return shape;
}

CodableColor QuillNoteShape::defaultTextColor()
{
    return CodableColor::fromColor(QGuiApplication::palette().color(QPalette::Text));
}

QRectF QuillNoteShape::frame() const
{
    return QRectF(origin, size);
}

bool QuillNoteShape::isFinite() const
{
    // A new floating-point field has to be listed here too. Qt writes a NaN or infinity as JSON
    // null, which would make a required key unreadable and silently turn an optional one into its
    // default. zIndex is an integer and needs no check.
    const double numbers[] = {origin.x(), origin.y(), size.width(), size.height(), strokeWidth, opacity,
                              rotation, textFontSize, connectorEndpointInset, cornerRadius};
    for (double number : numbers) {
        if (!std::isfinite(number))
            return false;
    }
    return ::isFinite(fillColor) && ::isFinite(strokeColor) && ::isFinite(textColor);
}

QuillNoteShape QuillNoteShape::duplicate() const
{
    QuillNoteShape copy = *this;
    // Equality compares ids alone, so without a new one the copy would count as the same shape as
    // its source.
    copy.id = QUuid::createUuid();
    copy.origin += QPointF(20, 20);
    // At the largest qint64 the copy keeps the same zIndex, since adding one would be signed
    // overflow.
    copy.zIndex = zIndex == std::numeric_limits<qint64>::max() ? zIndex : zIndex + 1;
    // With both ends cleared, isAttachedConnector() is false for the copy, even when the source
    // was attached.
    copy.connectorStartShapeID.reset();
    copy.connectorEndShapeID.reset();
    copy.groupID.reset();
    copy.connectorEndpointInset = 0;
    copy.isLocked = false;
    return copy;
}

QJsonObject QuillNoteShape::toJson() const
{
    // Points and sizes become two-element arrays, x or width first, the order numberPair()
    // expects.
    QJsonObject object{
        {QStringLiteral("id"), JsonCodec::uuidString(id)},
        {QStringLiteral("shapeType"), QuillNoteShapeTypes::rawValue(shapeType)},
        {QStringLiteral("origin"), QJsonArray{origin.x(), origin.y()}},
        {QStringLiteral("size"), QJsonArray{size.width(), size.height()}},
        {QStringLiteral("fillColor"), colorJson(fillColor)},
        {QStringLiteral("strokeColor"), colorJson(strokeColor)},
        {QStringLiteral("strokeWidth"), strokeWidth},
        {QStringLiteral("opacity"), opacity},
        {QStringLiteral("rotation"), rotation},
        {QStringLiteral("text"), text},
        {QStringLiteral("textColor"), colorJson(textColor)},
        {QStringLiteral("textFontSize"), textFontSize},
        {QStringLiteral("textAlignment"), ShapeTextAlignments::rawValue(textAlignment)},
        {QStringLiteral("connectorEndpointInset"), connectorEndpointInset},
        {QStringLiteral("zIndex"), QJsonValue(zIndex)},
        {QStringLiteral("cornerRadius"), cornerRadius},
        {QStringLiteral("isLocked"), isLocked},
    };
    // An unset id leaves its key out, and readOptional() then keeps the field empty on reading.
    if (connectorStartShapeID)
        object.insert(QStringLiteral("connectorStartShapeID"), JsonCodec::uuidString(*connectorStartShapeID));
    if (connectorEndShapeID)
        object.insert(QStringLiteral("connectorEndShapeID"), JsonCodec::uuidString(*connectorEndShapeID));
    if (groupID)
        object.insert(QStringLiteral("groupID"), JsonCodec::uuidString(*groupID));
    return object;
}

Result<QuillNoteShape> QuillNoteShape::fromJson(const QJsonObject &object)
{
    QuillNoteShape shape;
    // A missing key yields an Undefined value, which fails the parsers' type checks. Absent and
    // mistyped required keys thus end in the same error.
    const auto required = [&object](const char *key) { return object.value(QLatin1String(key)); };

    const std::optional<QUuid> id = uuid(required("id"));
    if (!id)
        return keyError(QStringLiteral("id"));
    shape.id = *id;
    const QJsonValue typeValue = required("shapeType");
    const std::optional<QuillNoteShapeType> type =
        typeValue.isString() ? QuillNoteShapeTypes::fromRawValue(typeValue.toString()) : std::nullopt;
    if (!type)
        return keyError(QStringLiteral("shapeType"));
    shape.shapeType = *type;
    const std::optional<QPointF> origin = numberPair(required("origin"));
    if (!origin)
        return keyError(QStringLiteral("origin"));
    shape.origin = *origin;
    const std::optional<QPointF> size = numberPair(required("size"));
    if (!size)
        return keyError(QStringLiteral("size"));
    // numberPair() returns a point, so x carries the width and y the height. Negative sizes pass;
    // bezierPath() normalises the rectangle it is given.
    shape.size = QSizeF(size->x(), size->y());
    const std::optional<CodableColor> fill = color(required("fillColor"));
    if (!fill)
        return keyError(QStringLiteral("fillColor"));
    shape.fillColor = *fill;
    const std::optional<CodableColor> stroke = color(required("strokeColor"));
    if (!stroke)
        return keyError(QStringLiteral("strokeColor"));
    shape.strokeColor = *stroke;
    const std::optional<double> strokeWidth = finiteNumber(required("strokeWidth"));
    const std::optional<double> opacity = finiteNumber(required("opacity"));
    const std::optional<double> rotation = finiteNumber(required("rotation"));
    if (!strokeWidth)
        return keyError(QStringLiteral("strokeWidth"));
    if (!opacity)
        return keyError(QStringLiteral("opacity"));
    if (!rotation)
        return keyError(QStringLiteral("rotation"));
    shape.strokeWidth = *strokeWidth;
    shape.opacity = *opacity;
    shape.rotation = *rotation;

    // Has to precede the optional reads: CodableColor's own default would otherwise remain when
    // "textColor" is absent or null.
    shape.textColor = defaultTextColor();
    const auto string = [](const QJsonValue &value) {
        return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    const auto alignment = [](const QJsonValue &value) {
        return value.isString() ? ShapeTextAlignments::fromRawValue(value.toString()) : std::nullopt;
    };
    const auto boolean = [](const QJsonValue &value) {
        return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
    };
    // The outer optional tells readOptional() whether the value parsed; the inner one has the
    // field's own type and is what gets assigned.
    const auto optionalUuid = [](const QJsonValue &value) {
        const std::optional<QUuid> parsed = uuid(value);
        return parsed ? std::optional<std::optional<QUuid>>(parsed) : std::nullopt;
    };
    // The initialisers run from top to bottom, so every optional key is read before any result is
    // looked at. A failed entry may leave the local shape partly filled, but that shape is then
    // never returned.
    const struct {
        const char *key;
        bool ok;
    } optionals[] = {
        {"text", readOptional(object, QStringLiteral("text"), string, shape.text)},
        {"textColor", readOptional(object, QStringLiteral("textColor"), color, shape.textColor)},
        {"textFontSize", readOptional(object, QStringLiteral("textFontSize"), finiteNumber, shape.textFontSize)},
        {"textAlignment", readOptional(object, QStringLiteral("textAlignment"), alignment, shape.textAlignment)},
        {"connectorStartShapeID",
         readOptional(object, QStringLiteral("connectorStartShapeID"), optionalUuid, shape.connectorStartShapeID)},
        {"connectorEndShapeID",
         readOptional(object, QStringLiteral("connectorEndShapeID"), optionalUuid, shape.connectorEndShapeID)},
        {"connectorEndpointInset",
         readOptional(object, QStringLiteral("connectorEndpointInset"), finiteNumber, shape.connectorEndpointInset)},
        {"zIndex", readOptional(object, QStringLiteral("zIndex"), integer, shape.zIndex)},
        {"cornerRadius", readOptional(object, QStringLiteral("cornerRadius"), finiteNumber, shape.cornerRadius)},
        {"isLocked", readOptional(object, QStringLiteral("isLocked"), boolean, shape.isLocked)},
        {"groupID", readOptional(object, QStringLiteral("groupID"), optionalUuid, shape.groupID)},
    };
    // The first failure in table order is reported: with both "textColor" and "zIndex" unreadable,
    // the error names "textColor".
    for (const auto &entry : optionals) {
        if (!entry.ok)
            return keyError(QString::fromLatin1(entry.key));
    }
    return shape;
}
