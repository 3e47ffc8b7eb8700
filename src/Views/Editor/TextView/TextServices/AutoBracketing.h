#pragma once

#include <QHash>
#include <QString>

class QTextEdit;

// Pairs brackets and quotes as they are typed, steps over a closing character
// that is already there, and wraps a selection. Insertions join the typing step.
namespace AutoBracketing {

// The five pairs; the two quotes open and close alike.
const QHash<QString, QString> &bracketPairs();

// True when `text` was handled here; otherwise the view inserts it as usual.
bool handleTypedText(QTextEdit *view, const QString &text);

} // namespace AutoBracketing
