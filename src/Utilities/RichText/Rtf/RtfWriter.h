#pragma once

#include <QByteArray>
#include <QColor>
#include <QDeadlineTimer>
#include <QTextDocument>

#include "Utilities/RichText/SharedPieces.h"

#include <memory>

class TextBlockKeys;

// QTextDocument to RTF: a font table, a colour table (sRGB components), a
// list table, character and paragraph attributes, links as HYPERLINK
// fields, tables as RTF rows, and optionally a document background.
// Attachments are not written: RTF here is text only.
namespace RtfWriter {

// The output is 7-bit: other characters are written as \uN with a "?"
// fallback, a character beyond the BMP as its two surrogates. The editor's
// text-marker lists are written as lists of the list table.
QByteArray write(const QTextDocument &document, const QColor &documentBackground = QColor());

// write() for one document written again and again: what each paragraph came
// to is kept under its key, so a write after a small edit writes only the
// paragraphs that changed and copies the rest. Gives exactly what write()
// gives. Main thread only.
class BlockCache {
public:
    // `keys` belong to the document this cache is used with, and outlive it.
    explicit BlockCache(TextBlockKeys *keys);
    ~BlockCache();
    BlockCache(const BlockCache &) = delete;
    BlockCache &operator=(const BlockCache &) = delete;

    // Replaces `out` with write(document, documentBackground), in its own
    // buffer when nothing else shares it.
    void write(const QTextDocument &document, QByteArray &out, const QColor &documentBackground = QColor());
    // The same output as pieces shared with the kept paragraphs; nothing is copied.
    SharedPieces<QByteArray> pieces(const QTextDocument &document, const QColor &documentBackground = QColor());
    // Where many paragraphs are new since the last write (a long note just
    // shown, a long paste), writes them as the next write would until
    // `deadline` (a run of them at least), so that write takes them as kept:
    // called a part per turn, the first save of a long note costs a step per
    // run of paragraphs on the main thread rather than its whole RTF. True
    // once nothing is left to ready; the document may change between calls.
    bool prepare(const QTextDocument &document, const QDeadlineTimer &deadline);

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace RtfWriter
