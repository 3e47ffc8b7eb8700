#pragma once

#include <QPointF>

#include <optional>

class QMenu;
class QuillsteadTextView;
class ShapeAndTableActions;

// The note text view's context menu: the standard edit items, with "Edit
// Chart..." above them for a chart under the pointer, then the selection,
// dictation and focus-mode items, the "Table" submenu with the caret in a
// table and the "Shape" submenu for the shapes it acts on. Items carry what
// their action reads as data (an index, a {"row", "col"} map or a number).
namespace TextViewContextMenu {

// `point` is the pointer in document coordinates; none for a keyboard request,
// which looks for no chart and no shape under it. The caller owns the menu.
QMenu *build(QuillsteadTextView *view, ShapeAndTableActions *actions, QMenu *standardMenu,
             const std::optional<QPointF> &point);

// Posts the selected text (and its RTF) for the main window to make a note of.
void saveSelectionToNewNote(QuillsteadTextView *view);
void linkSelectionToNote();
// Selects the chart at `index` and opens its editor; nothing when none is there.
void editChart(QuillsteadTextView *view, int index);

} // namespace TextViewContextMenu
