/*
 * Turns lines of a text view into list items and back by rewriting their text prefix and paragraph
 * format. No list object is kept here: listContext reads the item at a position from the document,
 * and a command edits prefix and format from what it found. Numbered markers are first written
 * with number 1, and renumberOrderedLists then walks the whole document to give them their real
 * numbers. The ranges in a Context are plain positions that an edit can make stale, so the toggles
 * work through their lines from the bottom up and look up the caret's place again afterwards.
 */
#include "ListContinuationHelper.h"

#include "Views/Editor/TextView/QuillsteadTextView.h"

#include "Models/Editor/CustomBulletLibrary.h"
#include "Utilities/Formatting/TextFormatProperties.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <functional>

namespace {

using TextRange = ListContinuationHelper::TextRange;

// Qt counts a final paragraph separator in every document, so an empty one gives 0 here. The
// result is also the last position a cursor can take, which is why the clamps below use it as
// their upper bound.
int textLength(const QTextDocument *document)
{
    return document->characterCount() - 1;
}

// Leaves out a trailing carriage return, so a position worked out from the size stands before that
// character. For "ab\r" the size is 2, while the block's own length is 4 with its separator.
QString lineText(const QTextBlock &block)
{
    QString text = block.text();
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

// The result is also the offset of the marker within the line, as the marker follows the tabs
// directly.
int leadingTabs(const QString &text)
{
    int tabs = 0;
    while (tabs < text.size() && text.at(tabs) == QLatin1Char('\t'))
        ++tabs;
    return tabs;
}

// A negative level gives an empty string.
QString tabs(int level)
{
    return QString(std::max(level, 0), QLatin1Char('\t'));
}

// Replaces a range at a line start; the new text takes the format of the first
// character it replaces (or of the line's first character for an insertion).
void replaceAtLineStart(QTextDocument *document, int start, int length, const QString &text)
{
    QTextCursor cursor(document);
    cursor.setPosition(start + length);
    // The anchor sits at the end and the position at the line start because charFormat() reads the
    // character before the position, except at the start of a block with text, where it reads the
    // first one. Selected the other way round, the format would come from the last character
    // replaced.
    cursor.setPosition(start, QTextCursor::KeepAnchor);
    const QTextCharFormat format = cursor.charFormat();
    // insertText first deletes the selected range; with a length of 0 nothing is selected and this
    // is a plain insertion.
    cursor.insertText(text, format);
}

void removeRange(QTextDocument *document, int start, int length)
{
    // A length of zero or less makes no edit.
    if (length <= 0)
        return;
    QTextCursor cursor(document);
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void setLineFormat(QTextDocument *document, int position, const QTextBlockFormat &format)
{
    QTextCursor cursor(document);
    cursor.setPosition(std::clamp(position, 0, std::max(textLength(document), 0)));
    // This replaces the whole paragraph format and merges nothing, so a caller that wants to build
    // on the present format must read it with blockFormatAt first.
    cursor.setBlockFormat(format);
}

// The empty last line is a block of its own here, so an index at the very end
// names that line, not the one before it.
QTextBlockFormat blockFormatAt(const QTextDocument *document, int position)
{
    return document->findBlock(std::clamp(position, 0, std::max(textLength(document), 0))).blockFormat();
}

// The empty last line has no character for a toggle to work on, so a list
// command there starts the list on it: the prefix at the caret, the line in
// the list's paragraph style, the caret after the prefix. The rest of the work
// (colour, numbering) is done by `finish` with the line's start.
void startListOnEmptyLastLine(QTextEdit *view, const QString &undoName, const QString &prefix,
                              const QTextBlockFormat &format, const std::function<void(int)> &finish)
{
    QTextDocument *document = view->document();
    // The caret position can serve as the line start because callers come here only when lineRange
    // gave length 0, and on an empty line the two are the same.
    const int lineStart = view->textCursor().position();
    QuillsteadTextView::performUndoableDocumentEdit(undoName, view, [&] {
        QTextCursor batch(document);
        batch.beginEditBlock();
        replaceAtLineStart(document, lineStart, 0, prefix);
        setLineFormat(document, lineStart, format);
        batch.endEditBlock();
        // Runs once the prefix and the paragraph format are in place: colouring needs the bullet's
        // characters to exist, and renumbering reads both the text and the format.
        finish(lineStart);
        QTextCursor caret = view->textCursor();
        // Kept within the text, since a cursor cannot be set beyond its last position.
        caret.setPosition(std::min(lineStart + int(prefix.size()), textLength(document)));
        view->setTextCursor(caret);
        QuillsteadTextView::notifyTextChanged(view);
    });
}

// A custom bullet's prefix on a line by plain text, whether or not the library
// still holds it: the same test decides on/off and finds what to remove.
struct BulletPrefix {
    // Counts the tabs, the bullet and the space after it, so it is the whole stretch to remove
    // from the line start.
    int length = 0;
    int level = 0;
};

std::optional<BulletPrefix> bulletPrefixAt(const QTextDocument *document, int lineStart, const QString &character)
{
    const QTextBlock block = document->findBlock(lineStart);
    const QString text = lineText(block);
    const int tabCount = leadingTabs(text);
    // The space is part of the test: a line that merely begins with the same character is not an
    // item.
    if (!text.mid(tabCount).startsWith(character + QLatin1Char(' ')))
        return std::nullopt;
    // For one tab, a bullet of one QChar and the space, the length is 1 + 1 + 1 = 3. A bullet
    // outside the basic plane takes two QChars, and size() accounts for that.
    return BulletPrefix{tabCount + int(character.size()) + 1,
                        ListMarkerRecognizer::listLevel(block.blockFormat(), tabCount)};
}

} // namespace

// --- Markers and formats ---

std::optional<ListContinuationHelper::PrefixMatch> ListContinuationHelper::matchedPrefix(const QString &textAfterTabs)
{
    return ListMarkerRecognizer::matchedPrefix(textAfterTabs);
}

QString ListContinuationHelper::markerPrefix(EditorListStyle style, int level, std::optional<int> number)
{
    return ListMarkerRecognizer::markerPrefix(style, level, number);
}

int ListContinuationHelper::listLevel(const QTextBlockFormat &format, int leadingTabCount)
{
    return ListMarkerRecognizer::listLevel(format, leadingTabCount);
}

QString ListContinuationHelper::romanString(int number)
{
    return ListMarkerRecognizer::romanString(number);
}

QString ListContinuationHelper::alphaString(int number)
{
    return ListMarkerRecognizer::alphaString(number);
}

QTextBlockFormat ListContinuationHelper::listParagraphStyle(EditorListStyle style, int level)
{
    return ListMarkerRecognizer::listParagraphStyle(style, level);
}

QTextBlockFormat ListContinuationHelper::plainParagraphStyle(const std::optional<QTextBlockFormat> &existing)
{
    return ListMarkerRecognizer::plainParagraphStyle(existing);
}

// --- Lines ---

ListContinuationHelper::TextRange ListContinuationHelper::lineRange(const QTextDocument *document, int index)
{
    const int length = textLength(document);
    // The upper bound is the length itself and not the last character, so an index at the very end
    // finds the last line even when it is empty.
    const QTextBlock block = document->findBlock(std::clamp(index, 0, std::max(length, 0)));
    const int start = block.position();
    // The separator belongs to the range, except on the last line, where the minimum cuts it off.
    // In "a\n" the first line is 0 with length 2 and the second is 2 with length 0. A length of 0
    // therefore means the empty last line; an empty line elsewhere still has length 1.
    return TextRange{start, std::min(start + block.length(), length) - start};
}

// Steps from line to line, each end being the next start. The first range begins at its line's
// start even if the given range begins inside it, and a line that the range merely touches with
// its end is left out: in "ab\ncd" the range 0 to 3 gives the first line alone.
QList<ListContinuationHelper::TextRange> ListContinuationHelper::paragraphLineRanges(const QTextDocument *document,
                                                                                   const TextRange &range)
{
    QList<TextRange> lines;
    const int length = textLength(document);
    int location = range.location;
    while (location < range.end() && location < length) {
        const TextRange line = lineRange(document, location);
        if (line.length == 0)
            break;
        lines.append(line);
        location = line.end();
    }
    // An empty range, or one at the end of the text, still yields the line it stands on. The
    // result is never empty, which matters to the toggles: std::all_of over no lines would be true
    // and read as "turn off".
    if (lines.isEmpty())
        lines.append(lineRange(document, range.location));
    return lines;
}

std::optional<ListContinuationHelper::Context> ListContinuationHelper::listContext(QTextEdit *view, int index)
{
    // The document overload limits the index to the last character. With a text of length 4 that
    // ends in a line break, a caret at 4 is looked up at 3, on the line above. Comparing the two
    // block positions below detects that step back.
    std::optional<Context> context = listContext(view->document(), index);
    // An empty last line takes up the item above it, unless a list ended on
    // it: a paragraph that left the list stays out until a list command or a
    // typed marker brings it back.
    const QTextBlock own = view->document()->findBlock(std::max(index, 0));
    if (context && own.isValid() && own.position() != context->fullLineRange.location
        && own.blockFormat().boolProperty(TextFormatProperties::LeftList))
        return std::nullopt;
    return context;
}

std::optional<ListContinuationHelper::Context> ListContinuationHelper::listContext(const QTextDocument *document, int index)
{
    const int length = textLength(document);
    // Without any character the upper bound of the clamp below would be -1, under its lower bound.
    if (length <= 0)
        return std::nullopt;
    const QTextBlock block = document->findBlock(std::clamp(index, 0, length - 1));
    const std::optional<ListLine> line = ListMarkerRecognizer::readLine(block);
    if (!line)
        return std::nullopt;
    const int lineStart = block.position();
    const int contentStart = lineStart + line->prefixLength;
    // Ends before a trailing carriage return and the separator, unlike fullLineRange, which takes
    // in both.
    const int contentEnd = lineStart + int(lineText(block).size());

    Context context;
    context.style = line->style;
    context.kind = EditorListStyles::isNumbered(line->style) ? Kind::numbered : Kind::bullet;
    context.level = line->level;
    context.prefixRange = TextRange{lineStart, line->prefixLength};
    // With a line start of 10, a prefix of 3 and a text of 8 characters, the prefix covers 10 to
    // 13 and the content 13 to 18. The maximum keeps the length from going negative when the
    // prefix reaches past the trimmed text.
    context.contentRange = TextRange{contentStart, std::max(0, contentEnd - contentStart)};
    context.fullLineRange = TextRange{lineStart, std::min(lineStart + block.length(), length) - lineStart};
    if (line->customBullet) {
        context.customBulletCharacter = line->customBullet->character;
        context.customBulletColor = line->customBullet->color();
    }
    return context;
}

// --- Return, indent and ending an item ---

bool ListContinuationHelper::handleReturn(QTextEdit *view)
{
    QTextCursor selection = view->textCursor();
    // Returning false means nothing was touched, either because text is selected or because the
    // caret is in no list item.
    if (selection.hasSelection())
        return false;
    const std::optional<Context> context = listContext(view, selection.position());
    if (!context)
        return false;
    QTextDocument *document = view->document();
    QTextCursor contentCursor(document);
    contentCursor.setPosition(context->contentRange.location);
    contentCursor.setPosition(context->contentRange.end(), QTextCursor::KeepAnchor);
    // Content made up of white space alone counts as empty, so Return on it ends the list instead
    // of adding an item.
    const bool emptyItem = contentCursor.selectedText().trimmed().isEmpty();

    QuillsteadTextView::performUndoableDocumentEdit(QStringLiteral("List"), view, [&] {
        if (emptyItem) {
            removeListMarker(view, *context);
            QTextBlockFormat left = blockFormatAt(document, context->fullLineRange.location);
            // Set after removeListMarker, which replaces the line's whole paragraph format. The
            // flag is what makes listContext for the view stop an empty last line from taking up
            // the item above it.
            left.setProperty(TextFormatProperties::LeftList, true);
            setLineFormat(document, context->fullLineRange.location, left);
            return;
        }
        // The new item keeps the level and the marker of the current one. The number 1 is a
        // placeholder until renumberOrderedLists runs below.
        const QString prefix = context->customBulletCharacter
            ? tabs(context->level) + *context->customBulletCharacter + QLatin1Char(' ')
            : markerPrefix(context->style, context->level, 1);
        // If the view turns the change down, the text stays as it is, but handleReturn still
        // returns true.
        if (!QuillsteadTextView::shouldChangeText(view))
            return;
        QTextCursor cursor = view->textCursor();
        const int insertAt = cursor.position();
        // The line feed becomes a new block, and any text after the caret moves behind the new
        // prefix. The cursor ends up after the inserted text, so setting it on the view puts the
        // caret at the start of the new item's content.
        cursor.insertText(QLatin1Char('\n') + prefix);
        view->setTextCursor(cursor);
        // The break takes one position: with the caret at 9 the new line starts at 10.
        const int newLineStart = insertAt + 1;
        // Must come before renumbering, which passes the block's format to listLevel to find the
        // item's level.
        setLineFormat(document, newLineStart, listParagraphStyle(context->style, context->level));
        if (context->customBulletCharacter)
            colorCustomBullet(document, newLineStart + context->level, *context->customBulletCharacter,
                              context->customBulletColor);
        renumberOrderedLists(view);
        QuillsteadTextView::notifyTextChanged(view);
    });
    return true;
}

// The line start stays valid after the prefix is gone, because the prefix begins exactly there.
// Renumbering follows because a line without a marker ends the run above it: with the marker taken
// off the second of three items, the third starts again at 1.
void ListContinuationHelper::removeListMarker(QTextEdit *view, const Context &context)
{
    QTextDocument *document = view->document();
    QTextCursor batch(document);
    batch.beginEditBlock();
    removeRange(document, context.prefixRange.location, context.prefixRange.length);
    const int lineStart = context.fullLineRange.location;
    setLineFormat(document, lineStart, plainParagraphStyle(blockFormatAt(document, lineStart)));
    batch.endEditBlock();
    renumberOrderedLists(view);
    QuillsteadTextView::notifyTextChanged(view);
}

void ListContinuationHelper::updateListIndent(QTextEdit *view, const Context &context, int delta)
{
    QTextDocument *document = view->document();
    const int lineStart = context.fullLineRange.location;
    // Measured from the content and taken before any edit, so the caret can be put back at the
    // same character after the prefix changes length. A caret inside the prefix counts as standing
    // at the content's start.
    const int caretOffset = std::max(0, view->textCursor().position() - context.contentRange.location);
    QTextCursor batch(document);
    batch.beginEditBlock();

    int caret = 0;
    // Only an item already at level 0 leaves the list. One at level 1 with a delta of -2 stops at
    // level 0 and stays an item.
    if (delta < 0 && context.level == 0) {
        removeRange(document, context.prefixRange.location, context.prefixRange.length);
        setLineFormat(document, lineStart, plainParagraphStyle(blockFormatAt(document, lineStart)));
        batch.endEditBlock();
        const TextRange line = lineRange(document, lineStart);
        // The first term comes down to the line start plus the offset. With the line at 10, a
        // prefix of 2 and the caret at 15, the offset is 3 and the caret lands on 13.
        caret = std::clamp(context.contentRange.location - context.prefixRange.length + caretOffset, line.location,
                           std::max(line.location, line.end()));
    } else {
        const int newLevel = std::max(0, context.level + delta);
        const QString prefix = context.customBulletCharacter
            ? tabs(newLevel) + *context.customBulletCharacter + QLatin1Char(' ')
            : markerPrefix(context.style, newLevel, 1);
        replaceAtLineStart(document, context.prefixRange.location, context.prefixRange.length, prefix);
        setLineFormat(document, lineStart, listParagraphStyle(context.style, newLevel));
        // The bullet stands right after its tabs, one for each level, hence the line start plus
        // the new level.
        if (context.customBulletCharacter)
            colorCustomBullet(document, lineStart + newLevel, *context.customBulletCharacter, context.customBulletColor);
        batch.endEditBlock();
        const TextRange line = lineRange(document, lineStart);
        // Same line as in the other branch, but with a new prefix of 3 characters: 10 + 3 + 3 =
        // 16.
        caret = std::min(lineStart + int(prefix.size()) + caretOffset, line.end());
    }
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(std::clamp(caret, 0, textLength(document)));
    view->setTextCursor(cursor);
    // Comes after the caret is set, so Qt moves the caret along with the text if a marker before
    // it changes length.
    renumberOrderedLists(view);
    QuillsteadTextView::notifyTextChanged(view);
}

// Makes one pass from top to bottom with a running count for each level. Items at levels 0, 1, 1,
// 0, 1 get the numbers 1, 1, 2, 2, 1.
void ListContinuationHelper::renumberOrderedLists(QTextEdit *view)
{
    QTextDocument *document = view->document();
    if (textLength(document) <= 0)
        return;
    QHash<int, int> counts;
    ListRunTracker styles;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = lineText(block);
        const int tabCount = leadingTabs(text);
        const std::optional<ListPrefixMatch> match = ListMarkerRecognizer::matchedPrefix(text.mid(tabCount));
        if (!match) {
            // A line without a marker ends the list, so counts and styles are reset together and
            // the next numbered item starts at 1.
            counts.clear();
            styles.reset();
            continue;
        }
        const int level = ListMarkerRecognizer::listLevel(block.blockFormat(), tabCount);
        // Returning to a shallower level forgets the deeper counts, so the next nested list starts
        // over. The count of the level itself stays, even across a bullet line: a numbered item, a
        // bullet and another numbered item on one level give 1, bullet, 2.
        counts.removeIf([level](const QHash<int, int>::iterator &it) { return it.key() > level; });
        if (!EditorListStyles::isNumbered(match->style)) {
            styles.noteBullet(level);
            continue;
        }
        // The style to write comes from the tracker, which sees the run so far, and not directly
        // from the marker matched on this line.
        const EditorListStyle style = styles.noteNumbered(*match, level);
        const int number = ++counts[level];
        const QString prefix = markerPrefix(style, level, number);
        // The match was made on the text after the tabs, so they are added back to cover the whole
        // prefix from the line start. The edit below stays inside its block, so the walk can go
        // on, and each block's position is read only when needed, after earlier markers may have
        // changed length.
        const int oldLength = tabCount + match->prefixLength;
        // Unchanged markers are left alone: same text, and no churn in formats or undo records.
        if (text.left(oldLength) != prefix)
            replaceAtLineStart(document, block.position(), oldLength, prefix);
    }
}

// --- Toggles ---

void ListContinuationHelper::toggleList(QTextEdit *view, EditorListStyle style)
{
    QTextDocument *document = view->document();
    const QTextCursor selection = view->textCursor();
    const bool hadSelection = selection.hasSelection();
    const int oldLocation = selection.selectionStart();
    TextRange range{oldLocation, selection.selectionEnd() - oldLocation};
    if (!hadSelection) {
        range = lineRange(document, selection.position());
        if (range.length == 0) {
            startListOnEmptyLastLine(view, QStringLiteral("List Style"), markerPrefix(style, 0, 1),
                                     listParagraphStyle(style, 0), [view, style](int) {
                                         if (EditorListStyles::isNumbered(style))
                                             renumberOrderedLists(view);
                                     });
            return;
        }
    }
    const QList<TextRange> lines = paragraphLineRanges(document, range);
    // Turns off only if all the lines are already items of this style. In a mixed selection every
    // line is given the style instead.
    const bool turnOff = std::all_of(lines.begin(), lines.end(), [&](const TextRange &line) {
        const std::optional<Context> context = listContext(document, line.location);
        return context && context->style == style;
    });

    QuillsteadTextView::performUndoableDocumentEdit(QStringLiteral("List Style"), view, [&] {
        QTextCursor batch(document);
        batch.beginEditBlock();
        // Goes from the last line to the first because the starts were collected before any edit.
        // With lines at 0 and 10, a prefix of 2 put on the first one would move the second to 12.
        for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
            const int lineStart = line->location;
            const std::optional<Context> context = listContext(document, lineStart);
            if (turnOff) {
                // The context can be used without a check, because turnOff is true only if each of
                // the lines had one.
                removeRange(document, context->prefixRange.location, context->prefixRange.length);
                setLineFormat(document, lineStart, plainParagraphStyle(blockFormatAt(document, lineStart)));
            } else if (context) {
                // An existing item changes its marker but keeps its level; a line that was plain
                // text starts at level 0.
                replaceAtLineStart(document, lineStart, context->prefixRange.length,
                                   markerPrefix(style, context->level, 1));
                setLineFormat(document, lineStart, listParagraphStyle(style, context->level));
            } else {
                replaceAtLineStart(document, lineStart, 0, markerPrefix(style, 0, 1));
                setLineFormat(document, lineStart, listParagraphStyle(style, 0));
            }
        }
        batch.endEditBlock();
        if (EditorListStyles::isNumbered(style))
            renumberOrderedLists(view);
        // Placed after renumbering, because the caret goes behind the prefix and that may just
        // have changed length.
        placeCaretAfterToggle(view, oldLocation, hadSelection);
        QuillsteadTextView::notifyTextChanged(view);
    });
}

void ListContinuationHelper::toggleCustomBullet(QTextEdit *view, const QString &character,
                                                const std::optional<QColor> &color)
{
    QTextDocument *document = view->document();
    const QTextCursor selection = view->textCursor();
    const bool hadSelection = selection.hasSelection();
    const int oldLocation = selection.selectionStart();
    TextRange range{oldLocation, selection.selectionEnd() - oldLocation};
    if (!hadSelection) {
        range = lineRange(document, selection.position());
        if (range.length == 0) {
            startListOnEmptyLastLine(view, QStringLiteral("Custom Bullet"), character + QLatin1Char(' '),
                                     listParagraphStyle(EditorListStyle::disc, 0), [document, &character, &color](int start) {
                                         colorCustomBullet(document, start, character, color);
                                     });
            return;
        }
    }
    const QList<TextRange> lines = paragraphLineRanges(document, range);
    const bool turnOff = std::all_of(lines.begin(), lines.end(), [&](const TextRange &line) {
        return bulletPrefixAt(document, line.location, character).has_value();
    });
    // Taken before the edits, as the format at the caret afterwards comes from the newly written
    // prefix.
    const QFont typingFont = selection.charFormat().font();

    QuillsteadTextView::performUndoableDocumentEdit(QStringLiteral("Custom Bullet"), view, [&] {
        QTextCursor batch(document);
        batch.beginEditBlock();
        for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
            const int lineStart = line->location;
            // Read again for each line, as the lengths and levels differ from line to line. When
            // turning off it is certain to have a value, because turnOff required one on each
            // line.
            const std::optional<BulletPrefix> ownPrefix = bulletPrefixAt(document, lineStart, character);
            if (turnOff) {
                removeRange(document, lineStart, ownPrefix->length);
                setLineFormat(document, lineStart, plainParagraphStyle(blockFormatAt(document, lineStart)));
                continue;
            }
            const std::optional<Context> context = listContext(document, lineStart);
            // ownPrefix covers a line with this bullet that listContext does not recognise.
            // Without it, such a line would get a second bullet in front of the first.
            if (context || ownPrefix) {
                const int level = context ? context->level : ownPrefix->level;
                const int oldLength = context ? context->prefixRange.length : ownPrefix->length;
                replaceAtLineStart(document, lineStart, oldLength, tabs(level) + character + QLatin1Char(' '));
                setLineFormat(document, lineStart, listParagraphStyle(EditorListStyle::disc, level));
                // Just the bullet is coloured, not the tabs before it or the space after it.
                colorCustomBullet(document, lineStart + level, character, color);
            } else {
                replaceAtLineStart(document, lineStart, 0, character + QLatin1Char(' '));
                setLineFormat(document, lineStart, listParagraphStyle(EditorListStyle::disc, 0));
                colorCustomBullet(document, lineStart, character, color);
            }
        }
        batch.endEditBlock();
        placeCaretAfterToggle(view, oldLocation, hadSelection);
        QTextCursor cursor = view->textCursor();
        QTextCharFormat typing = cursor.charFormat();
        // Copies only the font properties that were set explicitly; the rest of the format at the
        // caret, such as its colour, is kept.
        typing.setFont(typingFont, QTextCharFormat::FontPropertiesSpecifiedOnly);
        // placeCaretAfterToggle has left no selection, so this sets the format for the text typed
        // next and changes none that is there.
        cursor.setCharFormat(typing);
        view->setTextCursor(cursor);
        QuillsteadTextView::notifyTextChanged(view);
    });
}

void ListContinuationHelper::removeAnyCustomBullet(QTextEdit *view)
{
    QTextDocument *document = view->document();
    const QTextCursor selection = view->textCursor();
    TextRange range{selection.selectionStart(), selection.selectionEnd() - selection.selectionStart()};
    if (!selection.hasSelection()) {
        range = lineRange(document, selection.position());
        // The empty last line has no text that could hold a bullet.
        if (range.length == 0)
            return;
    }
    for (const TextRange &line : paragraphLineRanges(document, range)) {
        const QString text = lineText(document->findBlock(line.location));
        if (const std::optional<CustomBullet> bullet =
                CustomBulletLibrary::shared().matchingBullet(text.mid(leadingTabs(text)))) {
            // toggleCustomBullet reads the view's selection itself, so it is called once, for the
            // first bullet found, and the loop ends.
            toggleCustomBullet(view, bullet->character, std::nullopt);
            return;
        }
    }
}

// After a toggle on a selection the caret goes to the old start and the selection is dropped.
// Otherwise it goes behind the prefix of the line found at the old position, or to that line's
// start if it is not an item.
void ListContinuationHelper::placeCaretAfterToggle(QTextEdit *view, int oldLocation, bool hadSelection)
{
    QTextDocument *document = view->document();
    const int length = textLength(document);
    QTextCursor cursor = view->textCursor();
    if (hadSelection) {
        cursor.setPosition(std::clamp(oldLocation, 0, length));
        view->setTextCursor(cursor);
        return;
    }
    const TextRange line = lineRange(document, std::clamp(oldLocation, 0, std::max(length - 1, 0)));
    const int lineEnd = line.location + int(lineText(document->findBlock(line.location)).size());
    const std::optional<Context> context = listContext(document, line.location);
    const int caret = context ? context->prefixRange.end() : line.location;
    // The caret may not pass the end of the line's own text, which lies before a carriage return
    // or the separator.
    cursor.setPosition(std::clamp(std::min(caret, lineEnd), 0, length));
    view->setTextCursor(cursor);
}

void ListContinuationHelper::colorCustomBullet(QTextDocument *document, int start, const QString &character,
                                               const std::optional<QColor> &color)
{
    // Does nothing without a colour or if the bullet would not fit into the text. The characters
    // themselves are not compared, so the caller must pass the position of the bullet, after any
    // tabs.
    if (!color || start < 0 || start + character.size() > textLength(document))
        return;
    QTextCursor cursor(document);
    cursor.setPosition(start);
    cursor.setPosition(start + int(character.size()), QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(*color);
    // Merging changes the foreground alone and leaves the bullet's font and other properties as
    // they were.
    cursor.mergeCharFormat(format);
}
