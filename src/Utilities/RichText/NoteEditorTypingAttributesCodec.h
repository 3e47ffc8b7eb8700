#pragma once

#include <QByteArray>
#include <QTextFormat>

#include <optional>

// The typing attributes a note's text view had when it was last edited, as
// the opaque payload notes, templates and floating windows keep. A format's
// properties are written with the value codec of the rich-content archive:
// Qt's own properties by id, this app's by their registered names. A value
// the codec cannot write, or a property with no registered name, is left out.
namespace NoteEditorTypingAttributesCodec {

// Absent for a format with no writable property.
std::optional<QByteArray> archive(const QTextFormat &attributes);
// Cheap check of the payload's signature, which unarchive() reads first.
bool looksLikePayload(const QByteArray &payload);
// A format of the archived type; absent for bytes that are no such payload.
// An archive that held no property gives an empty format, not absent.
std::optional<QTextFormat> unarchive(const QByteArray &payload);

} // namespace NoteEditorTypingAttributesCodec
