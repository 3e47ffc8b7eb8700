#pragma once

#include <QString>

class QTextEdit;
class QWidget;

// Text with its selection marked: "|" is the caret, "«" the anchor and "»"
// the position of a selection. Lines are separated by "\n".
namespace MarkedText {

void set(QTextEdit *view, const QString &marked);
QString get(const QTextEdit *view);

// Types `keys` into `widget`: "<Return>", "<Tab>", "<Backtab>", "<Backspace>"
// and "<Left>"/"<Right>" are keys; every other character is typed.
void type(QWidget *widget, const QString &keys);

} // namespace MarkedText
