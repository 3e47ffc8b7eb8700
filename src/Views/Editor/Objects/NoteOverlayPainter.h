#pragma once

#include "TextViewObjectLayout.h"

#include <QList>
#include <QRectF>

class QPainter;
class QPalette;
class QTextDocument;
class TextObjectIndex;

// The layers the note text view paints around the text, in document
// coordinates: floating pictures behind and in front of the text, and the
// page-break markers. Each skips what lies outside the exposed rectangle.
namespace NoteOverlayPainter {

// Behind-text pictures at 82 % opacity, in-front ones opaque; later pictures
// over earlier ones. Each has a faint rounded outline, stronger while the
// selection starts at its character.
void drawFloatingAttachments(QPainter *painter, const QList<FloatingAttachmentLayout> &layouts,
                             QuillNoteImageWrapMode mode, const QRectF &exposed, int selectionStart);
// A dashed line across the line holding each U+000C, with a "Page Break" pill in its middle.
void drawPageBreaks(QPainter *painter, const QTextDocument *document, const TextObjectIndex *index,
                    const QRectF &exposed, const QPalette &palette);

} // namespace NoteOverlayPainter
