/*
 * Decides what a typed bracket or quote does before the view inserts it. handleTypedText() looks
 * the text up in the pair table, then either inserts a pair around the caret, wraps the selection,
 * or steps over a closing character that is already there. A false result leaves the typing to the
 * view.
 */
#include "AutoBracketing.h"

#include "Views/Editor/TextView/QuillsteadTextView.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace AutoBracketing {

namespace {

bool isQuote(const QString &text)
{
    return text == QLatin1String("\"") || text == QLatin1String("'");
}

QChar characterAt(const QTextDocument *document, int position)
{
    // characterCount() includes the final paragraph separator, so the last real character is at
    // characterCount() - 2. The null character returned outside that range matches no bracket or
    // quote.
    if (position < 0 || position >= document->characterCount() - 1)
        return QChar();
    return document->characterAt(position);
}

// Counts from the start of the document, not of the paragraph, so a quote left open in an earlier
// paragraph still affects the parity here.
int countBefore(const QTextDocument *document, int position, QChar character)
{
    int count = 0;
    for (QTextBlock block = document->begin(); block.isValid() && block.position() < position; block = block.next()) {
        const QString text = block.text();
        // Cuts the last block at `position`: with the block at 10 and position 12, only its first
        // two characters count.
        const int limit = std::min<int>(int(text.size()), position - block.position());
        for (int i = 0; i < limit; ++i) {
            if (text.at(i) == character)
                ++count;
        }
    }
    return count;
}

} // namespace

const QHash<QString, QString> &bracketPairs()
{
    static const QHash<QString, QString> pairs = {
        {QStringLiteral("("), QStringLiteral(")")},  {QStringLiteral("["), QStringLiteral("]")},
        {QStringLiteral("{"), QStringLiteral("}")},  {QStringLiteral("\""), QStringLiteral("\"")},
        {QStringLiteral("'"), QStringLiteral("'")},
    };
    return pairs;
}

bool handleTypedText(QTextEdit *view, const QString &text)
{
    QTextDocument *document = view->document();
    QTextCursor cursor = view->textCursor();
    const auto pair = bracketPairs().constFind(text);

    if (pair != bracketPairs().constEnd() && !cursor.hasSelection()) {
        const int caret = cursor.position();
        // Tested before the parity below, so a quote right after the caret is stepped over rather
        // than doubled.
        if (isQuote(text) && characterAt(document, caret) == text.at(0)) {
            cursor.movePosition(QTextCursor::NextCharacter);
            view->setTextCursor(cursor);
            return true;
        }
        // An odd count means this quote closes one already open.
        if (isQuote(text) && countBefore(document, caret, text.at(0)) % 2 == 1)
            return false;
        // Inserting at 5 leaves the cursor at 7; one step back puts the caret at 6, between the
        // two.
        cursor.insertText(text + *pair);
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::MoveAnchor, int(pair->size()));
        view->setTextCursor(cursor);
        return true;
    }

    if (pair != bracketPairs().constEnd()) {
        // A refused change still counts as handled, otherwise the view would replace the selection
        // with the bracket.
        if (!QuillsteadTextView::shouldChangeText(view))
            return true;
        // Brackets go around the selection so the selected text keeps its formatting.
        const int start = cursor.selectionStart();
        const int end = cursor.selectionEnd();
        const QTextCharFormat format = cursor.charFormat();
        // Edit blocks belong to the document, so this one also groups the insertions made through
        // `edit`.
        cursor.beginEditBlock();
        QTextCursor edit(document);
        // The end goes first, because inserting at the start would shift it.
        edit.setPosition(end);
        edit.insertText(*pair, format);
        edit.setPosition(start);
        edit.insertText(text, format);
        cursor.endEditBlock();
        // Both insertions moved the end: a selection from 3 to 7 wrapped in brackets leaves the
        // caret at 9, after the closing one.
        cursor.setPosition(end + int(text.size() + pair->size()));
        view->setTextCursor(cursor);
        return true;
    }

    const bool isClosing = text == QLatin1String(")") || text == QLatin1String("]") || text == QLatin1String("}");
    if (isClosing && characterAt(document, cursor.selectionStart()) == text.at(0)) {
        cursor.setPosition(cursor.selectionStart() + 1);
        view->setTextCursor(cursor);
        return true;
    }
    return false;
}

} // namespace AutoBracketing
