#pragma once

#include "RtfReader.h"

#include <QByteArray>
#include <QColor>
#include <QTextDocument>

#include <memory>

// RTF to a QTextDocument: character and paragraph attributes, tab stops,
// lists, simple tables, page breaks, footnotes, HYPERLINK fields as anchors
// and PNG/JPEG pictures, inline or anchored, as image attachments.
// Everything else is dropped quietly.
namespace RtfDocumentReader {

// Null when the bytes are not readable RTF. `documentBackground`, when
// given, receives the document's background colour (invalid when none).
std::unique_ptr<QTextDocument> read(const QByteArray &rtf, QColor *documentBackground = nullptr);

// Whether pictures are read (each checked by decoding it), or left out
// unread, for a reader that wants the text alone.
enum class Pictures { Kept, LeftOut };

// As above, and null too once what the document holds passes
// `maxContentBytes` (`size->overLimit` then says so): reading stops there.
std::unique_ptr<QTextDocument> read(const QByteArray &rtf, qsizetype maxContentBytes, RtfReadSize *size,
                                    QColor *documentBackground = nullptr, Pictures pictures = Pictures::Kept);

} // namespace RtfDocumentReader
