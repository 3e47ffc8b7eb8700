#pragma once

#include <QByteArray>
#include <QColor>
#include <QTextDocument>

#include <memory>

// RTF to a QTextDocument: character and paragraph attributes, lists, simple
// tables, HYPERLINK fields as anchors and PNG/JPEG pictures as image
// attachments. Everything else is dropped quietly.
namespace RtfDocumentReader {

// Null when the bytes are not readable RTF. `documentBackground`, when
// given, receives the document's background colour (invalid when none).
std::unique_ptr<QTextDocument> read(const QByteArray &rtf, QColor *documentBackground = nullptr);

} // namespace RtfDocumentReader
