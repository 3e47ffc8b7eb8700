#pragma once

#include "QuillNoteShape.h"
#include "Platform/Result.h"

#include <QByteArray>
#include <QList>

#include <optional>

// The shapes payload of a note: a compact JSON array of shapes, in list order.
namespace ShapeStore {

// All or nothing: absent or empty bytes, anything but a JSON array, or one
// shape that does not read give an empty list.
QList<QuillNoteShape> decode(const std::optional<QByteArray> &payload);

// No payload for an empty list. Fails, writing nothing, when a shape holds a
// number JSON cannot carry.
Result<std::optional<QByteArray>> encode(const QList<QuillNoteShape> &shapes);

} // namespace ShapeStore
