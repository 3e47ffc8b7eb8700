#pragma once

class BinderListView;

// Qt's own list interface offers only painted cells, so the widgets laid over
// the binder's rows (Put Back, Empty Trash…, the Trash and Tags headers) and
// the line naming a row were out of an assistive technology's reach. This
// gives the binder list one accessible item per row: a painted row is a list
// item named by its title whose actions are those of the pointer (Press as a
// click, Toggle as a click on a folder's chevron, ShowMenu for its context
// menu); a row of widgets is a list item holding its real buttons. A line
// open over a row follows the rows.
namespace BinderListAccessibility {
void install();
// The list's rows changed; told before anything asks for the rows again.
// Items of rows that are gone are dropped.
void rowsInserted(BinderListView *list, int first, int last);
void rowsRemoved(BinderListView *list, int first, int last);
// The rows from `first` to `last` may be other rows now.
void rowsReplaced(BinderListView *list, int first, int last);
// Once the list has its row widgets: assistive technologies are told to read
// it again, once a rebuild's rows are all in and when it is not too long.
void rowsChanged(BinderListView *list);
} // namespace BinderListAccessibility
