#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>

class QTextDocument;

// Where laid-out text sits, in document coordinates (the text view's content
// before scrolling). Every lookup gives nothing for a position outside the
// text or in a block that has no laid-out line yet.
namespace TextObjectGeometry {

// The rectangle of an object character laid out at `size`: its left edge at
// the character's x, its bottom on the line's baseline, as Qt places objects.
std::optional<QRectF> objectRect(const QTextDocument *document, int position, const QSizeF &size);
// The line that holds `position`, across the width the line may fill.
std::optional<QRectF> lineRect(const QTextDocument *document, int position);
// The bottom edge of the document's last line.
std::optional<double> lastLineBottom(const QTextDocument *document);

} // namespace TextObjectGeometry
