#pragma once

#include "Views/Editor/TextView/RichTextViewRepresentable.h"

#include <QSize>

#include <memory>

class QWidget;

// A shown, active test window holding editors and fields in a row or a
// column, with the keyboard focus where a test starts typing.
namespace EditorWindowFixture {

// An empty window laid out in a row (horizontal) or a column.
std::unique_ptr<QWidget> window(Qt::Orientation orientation);
// An editor of `inputs`, added at the end of the window's layout.
RichTextViewRepresentable *addEditor(QWidget &window, const RichTextViewRepresentable::Inputs &inputs);
// Shows the window at `size`, waits until it is active and gives `focus` the
// keyboard focus; a failure fails the running test.
void showFocused(QWidget &window, QSize size, QWidget *focus);

} // namespace EditorWindowFixture
