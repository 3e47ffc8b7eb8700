#pragma once

#include <QByteArray>
#include <QColor>
#include <QTextDocument>

// QTextDocument to RTF: a font table, a colour table (sRGB components), a
// list table, character and paragraph attributes, links as HYPERLINK
// fields, tables as RTF rows, and optionally a document background.
// Attachments are not written: RTF here is text only.
namespace RtfWriter {

// The output is 7-bit: other characters are written as \uN with a "?" fallback.
QByteArray write(const QTextDocument &document, const QColor &documentBackground = QColor());

} // namespace RtfWriter
