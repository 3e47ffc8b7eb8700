#pragma once

#include <QList>

class QWidget;

// A grid of cells (a library of slots, a palette of characters) is one stop
// of Tab's round, as a list is: Tab enters at the cell the keyboard was last
// on and leaves the grid at once. The arrow keys move among the cells, Left
// and Right in reading order across the rows' ends, Up and Down by a row,
// Home and End to the first and last; Return or Enter presses a cell that is
// a button, as Space does; Shift+F10, like the Menu key, asks for the cell's
// context menu at its middle.
namespace GridFocus {

// `cells` in reading order, `columns` to a row; lives as long as the first
// cell's parent.
void install(const QList<QWidget *> &cells, int columns);

} // namespace GridFocus
