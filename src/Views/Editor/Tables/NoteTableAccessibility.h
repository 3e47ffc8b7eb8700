#pragma once

// A note's tables reach assistive technologies as tables: the text view's
// page (its viewport) has an accessible table per table of the note, with
// Qt's table interface (rows, columns, cells) and one cell per table cell,
// named by the cell's text. Qt's own text view gives only the text, cells
// apart by private separator characters. A cell's SetFocus puts the caret
// in it.
namespace NoteTableAccessibility {
void install();
}
