/*
 * Turns marked text into an editor's content and selection and back again, and replays key presses
 * written as text. The markers never reach the document: `set` strips them while noting offsets,
 * and `get` inserts them into a plain copy.
 */
#include "MarkedText.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace MarkedText {

void set(QTextEdit *view, const QString &marked)
{
    QString text;
    // -1 means no marker was seen; that end then goes to the end of the text.
    int anchor = -1;
    int position = -1;
    for (QChar c : marked) {
        if (c == QLatin1Char('|')) {
            anchor = position = int(text.size());
        } else if (c == QChar(0x00AB)) {
            // Offsets count the stripped text: "a«bc»d" gives "abcd" with anchor 1 and position 3.
            anchor = int(text.size());
        } else if (c == QChar(0x00BB)) {
            position = int(text.size());
        } else {
            text += c;
        }
    }
    view->setPlainText(text);
    QTextCursor cursor(view->document());
    cursor.setPosition(anchor < 0 ? int(text.size()) : anchor);
    cursor.setPosition(position < 0 ? int(text.size()) : position, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
}

QString get(const QTextEdit *view)
{
    QString text = view->document()->toPlainText();
    const QTextCursor cursor = view->textCursor();
    if (!cursor.hasSelection())
        return text.insert(cursor.position(), QLatin1Char('|'));
    const int anchor = cursor.anchor();
    const int position = cursor.position();
    // The later marker goes in first, so that it does not shift the earlier offset: anchor 3 and
    // position 1 in "abcd" give "a»bc«d".
    if (anchor > position) {
        text.insert(anchor, QChar(0x00AB));
        text.insert(position, QChar(0x00BB));
    } else {
        text.insert(position, QChar(0x00BB));
        text.insert(anchor, QChar(0x00AB));
    }
    return text;
}

void type(QWidget *widget, const QString &keys)
{
    static const QList<QPair<QString, Qt::Key>> named = {
        {QStringLiteral("<Return>"), Qt::Key_Return}, {QStringLiteral("<Tab>"), Qt::Key_Tab},
        {QStringLiteral("<Backtab>"), Qt::Key_Backtab}, {QStringLiteral("<Backspace>"), Qt::Key_Backspace},
        {QStringLiteral("<Left>"), Qt::Key_Left}, {QStringLiteral("<Right>"), Qt::Key_Right},
    };
    int i = 0;
    while (i < keys.size()) {
        bool matched = false;
        for (const auto &[name, key] : named) {
            if (QStringView(keys).mid(i).startsWith(name)) {
                // Backtab is sent with Shift held, as a keyboard sends it.
                QTest::keyClick(widget, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                i += int(name.size());
                matched = true;
                break;
            }
        }
        if (!matched) {
            // An unlisted name in angle brackets is typed character by character, "<" included.
            QTest::keyClicks(widget, keys.mid(i, 1));
            ++i;
        }
    }
}

} // namespace MarkedText
