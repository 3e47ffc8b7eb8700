#pragma once

#include <QColor>
#include <QFont>

class QTextDocument;

// Pasted rich text takes the note's font and text colour (no colour of its
// own when `textColor` is invalid, as typed text has none): each run keeps only
// bold and italic of its own font, and loses background, outline, spacing,
// stretch and tool tips. Underline, strikethrough, links, paragraph formats
// and attachments stay.
namespace RichPasteCleaner {

void clean(QTextDocument *document, const QFont &baseFont, const QColor &textColor);

} // namespace RichPasteCleaner
