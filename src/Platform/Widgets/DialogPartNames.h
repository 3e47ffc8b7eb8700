#pragma once

class QWidget;

// Qt's colour, font and file dialogs leave some of their parts without an
// accessible name: a field or list that shares its label with a neighbour, a
// frame around the file list, the colour picker's squares. Each unnamed part
// of `dialog` that a screen reader announces takes the text of the label it
// stands beside or under, else the name of the one view a frame holds, else a
// plain name for what it is. Named parts and a native dialog (no widgets) are
// left as they are.
namespace DialogPartNames {

void nameUnnamedParts(QWidget *dialog);

} // namespace DialogPartNames
