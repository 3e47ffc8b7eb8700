#pragma once

#include <QString>

class QLabel;
class QMessageBox;
class QWidget;

// Texts that can hold a user's or a file's words (titles, tag and theme
// names, messages quoting them) are shown as typed, never read as markup:
// a name like "<img src=…>" must not load a picture from disk.
namespace PlainText {

// A tooltip that shows `text` as typed. Tooltips guess at rich text, so text
// that looks like markup is escaped and kept on its lines.
QString toolTip(const QString &text);
// A word-wrapped label that never reads markup.
QLabel *label(const QString &text, QWidget *parent);
// The message box's text and informative text, both as plain text.
void setMessageBoxTexts(QMessageBox &box, const QString &text, const QString &informativeText);
// A label's or action's text as it shows, without its mnemonic marks: "&File"
// is "File", "&&" is "&".
QString withoutMnemonic(const QString &text);

} // namespace PlainText
