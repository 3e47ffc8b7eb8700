/*
 * Turns a note's shapes into JSON bytes and back, one array element per shape. Emptiness matches
 * in both directions: no shapes give no payload, and no payload gives no shapes.
 */
#include "ShapeStore.h"

#include "Platform/JsonCodec.h"

#include <QJsonArray>

namespace ShapeStore {

QList<QuillNoteShape> decode(const std::optional<QByteArray> &payload)
{
    if (!payload || payload->isEmpty())
        return {};
    const std::optional<QJsonArray> array = JsonCodec::parseArray(*payload);
    if (!array)
        return {};
    QList<QuillNoteShape> shapes;
    shapes.reserve(array->size());
    for (const QJsonValue &value : *array) {
        // One bad element discards the shapes already read: a string in third place gives an empty
        // list, not the first two.
        if (!value.isObject())
            return {};
        Result<QuillNoteShape> shape = QuillNoteShape::fromJson(value.toObject());
        if (!shape)
            return {};
        shapes.append(std::move(shape).value());
    }
    return shapes;
}

Result<std::optional<QByteArray>> encode(const QList<QuillNoteShape> &shapes)
{
    if (shapes.isEmpty())
        return std::optional<QByteArray>();
    QJsonArray array;
    for (const QuillNoteShape &shape : shapes) {
        // Qt's JSON writes NaN and infinity as null, so the check must come before the shape joins
        // the array.
        if (!shape.isFinite())
            return Error{QStringLiteral("Shape %1 holds a number that is not finite.")
                             .arg(JsonCodec::uuidString(shape.id))};
        array.append(shape.toJson());
    }
    return std::optional<QByteArray>(JsonCodec::compactBytes(array));
}

} // namespace ShapeStore
