#pragma once

#include <QByteArray>
#include <QTextDocument>

#include <memory>

// This app's versioned binary archive of a QTextDocument: frames, tables
// with their spans, blocks with their formats and lists, fragments with
// their character formats (links and this app's own properties included),
// and the image and chart attachments through their coder keys.
//
// Once written, a version stays readable. The decoder builds only the node
// types it knows, checks every length and count against the bytes that
// remain, caps nesting and table size, and refuses unknown versions.
namespace TextDocumentArchive {

constexpr quint16 currentVersion = 1;

QByteArray encode(const QTextDocument &document);
// Null for anything that is not a complete, well-formed archive.
std::unique_ptr<QTextDocument> decode(const QByteArray &data);
// Builds the archive into `document`, which must be empty, as one edit; false,
// with nothing built, for anything decode() refuses.
bool decode(const QByteArray &data, QTextDocument &document);

} // namespace TextDocumentArchive
