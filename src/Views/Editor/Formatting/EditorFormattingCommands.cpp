/*
 * Applies the editor's formatting commands to a QTextEdit, working from the cursor as it stands
 * when a command starts. Most commands first take the selection as a start and end position. The
 * character toggles, font, and paragraph background then split: an empty span changes only the
 * cursor's typing format, while a real one goes through documentStep, which wraps the edit in a
 * named undo step and announces a text change only if the edit reports one. Case changes, page
 * breaks and new link text open the undo step themselves, because they also have to place the
 * cursor inside it.
 */
#include "EditorFormattingCommands.h"

#include "Views/Editor/TextView/QuillsteadTextView.h"

#include "Utilities/Formatting/EditorFont.h"
#include "Utilities/Formatting/LinkFormat.h"
#include "Utilities/Formatting/TextRuns.h"
#include "Utilities/Formatting/ToolbarFontSettingName.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace EditorFormattingCommands {

namespace {

using CharacterFormatting::CaseChange;
using CharacterFormatting::FontTrait;

// A half-open range of document positions, start included and end not. An empty one means there is
// only a caret, and start is then the caret's position.
struct Span {
    int start = 0;
    int end = 0;
    bool isEmpty() const { return end <= start; }
};

// Copies the positions out as plain numbers, so a command keeps its range even if the view's
// cursor moves during the edit. selectionStart is the lower position whichever way the user
// dragged, and both equal the caret when nothing is selected.
Span selectionSpan(const QTextEdit *view)
{
    const QTextCursor cursor = view->textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd()};
}

QTextCharFormat typingFormat(const QTextEdit *view)
{
    return view->textCursor().charFormat();
}

// Only meaningful for a caret: with a selection, typing takes the selection's format.
void setTypingFormat(QTextEdit *view, const QTextCharFormat &format)
{
    // textCursor() returns a copy, so the new format reaches the view only through setTextCursor
    // below.
    QTextCursor cursor = view->textCursor();
    // With a selection, setCharFormat would reformat the selected text directly, outside any named
    // undo step.
    if (cursor.hasSelection())
        return;
    cursor.setCharFormat(format);
    view->setTextCursor(cursor);
}

// One named undo step around a document edit that says whether it changed anything.
void documentStep(QTextEdit *view, const QString &name, const std::function<bool(QTextDocument *)> &edit)
{
    // The lambdas passed here and by the callers capture locals by reference, so they must run
    // before performUndoableDocumentEdit returns and must not be stored. The notification is sent
    // inside the same callback, after the edit, and is skipped when the edit returns false.
    QuillsteadTextView::performUndoableDocumentEdit(name, view, [&] {
        if (edit(view->document()))
            QuillsteadTextView::notifyTextChanged(view);
    });
}

void select(QTextEdit *view, int anchor, int position)
{
    QTextCursor cursor = view->textCursor();
    // The first setPosition moves both ends of the cursor, the second only the moving end. Passing
    // the same value twice therefore leaves a bare caret, which changeCase uses.
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
}

QString caseUndoName(CaseChange change)
{
    switch (change) {
    case CaseChange::uppercase:
        return UndoName::makeUppercase;
    case CaseChange::lowercase:
        return UndoName::makeLowercase;
    case CaseChange::capitalize:
        break;
    }
    // Capitalize breaks out of the switch to reach this line, so the function returns a name for
    // every path without a default that would hide a newly added case from compiler warnings.
    return UndoName::capitalize;
}

QFont roleFont(EditorParagraphStyleRole role, const QString &editorFontName)
{
    // Size comes from the role's configured value and family from the editor font. Only the weight
    // is decided below: the first two heading levels are bold, body keeps whatever weight
    // editorFont gave, and the remaining roles are forced to not bold.
    QFont font = editorFont(editorFontName, EditorParagraphStyleRoles::configuredSize(role));
    switch (role) {
    case EditorParagraphStyleRole::body:
        break;
    case EditorParagraphStyleRole::heading1:
    case EditorParagraphStyleRole::heading2:
        font.setBold(true);
        break;
    default:
        font.setBold(false);
        break;
    }
    return font;
}

// Works on a copy and touches only the anchor properties, so font, colour and the rest of the run
// survive both linking and unlinking.
QTextCharFormat withLink(const QTextCharFormat &format, const QString &url)
{
    QTextCharFormat result = format;
    if (url.isEmpty()) {
        // Both properties are cleared rather than set to false or empty, so the format carries no
        // trace of an anchor and can compare equal to text that never was a link.
        result.clearProperty(QTextFormat::AnchorHref);
        result.clearProperty(QTextFormat::IsAnchor);
    } else {
        result.setAnchor(true);
        result.setAnchorHref(url);
    }
    return result;
}

} // namespace

void toggleFontTrait(QTextEdit *view, FontTrait trait)
{
    // The same base font goes to both branches, so a caret and a selection judge the trait against
    // the same default.
    const QFont base = view->document()->defaultFont();
    const Span span = selectionSpan(view);
    if (span.isEmpty()) {
        // No undo step here: the document is unchanged, and the toggled format only affects what
        // is typed next.
        setTypingFormat(view, CharacterFormatting::toggledTrait(typingFormat(view), trait, base));
        return;
    }
    documentStep(view, trait == FontTrait::bold ? UndoName::bold : UndoName::italic, [&](QTextDocument *document) {
        return CharacterFormatting::toggleTrait(document, span.start, span.end, trait, base);
    });
}

void toggleUnderline(QTextEdit *view)
{
    const Span span = selectionSpan(view);
    if (span.isEmpty()) {
        setTypingFormat(view, CharacterFormatting::toggledUnderline(typingFormat(view)));
        return;
    }
    documentStep(view, UndoName::underline, [&](QTextDocument *document) {
        return CharacterFormatting::toggleUnderline(document, span.start, span.end);
    });
}

void toggleStrikethrough(QTextEdit *view)
{
    const Span span = selectionSpan(view);
    if (span.isEmpty()) {
        setTypingFormat(view, CharacterFormatting::toggledStrikethrough(typingFormat(view)));
        return;
    }
    documentStep(view, UndoName::strikethrough, [&](QTextDocument *document) {
        return CharacterFormatting::toggleStrikethrough(document, span.start, span.end);
    });
}

// Has no caret branch. A caret is passed on as start == end, and alignment belongs to the block,
// so the typing format plays no part.
void setAlignment(QTextEdit *view, Qt::Alignment alignment)
{
    const Span span = selectionSpan(view);
    documentStep(view, UndoName::alignment, [&](QTextDocument *document) {
        return ParagraphFormatting::setAlignment(document, span.start, span.end, alignment);
    });
}

// Reads the cursor's format and fills in from the document's default font. With a selection this
// is the format at the cursor's position, so a mixed selection still yields a single font.
QFont currentFont(const QTextEdit *view)
{
    return CharacterFormatting::resolvedFont(typingFormat(view), view->document()->defaultFont());
}

void applyRequestedFont(QTextEdit *view, const std::optional<QString> &familyName, const std::optional<double> &size)
{
    const QFont current = currentFont(view);
    // A missing family or size is taken from the current font. Asking only for size 18 while the
    // cursor is in a 12 point font therefore keeps that font's family and passes 18; asking only
    // for a family passes 12. Over a mixed selection, both values then go to applyFont for the
    // whole span.
    const QString family = familyName.value_or(toolbarFontSettingName(current));
    const double pointSize = size.value_or(current.pointSizeF());
    const Span span = selectionSpan(view);
    if (span.isEmpty()) {
        const QFont converted = CharacterFormatting::convertedFont(current, family, pointSize);
        setTypingFormat(view, CharacterFormatting::withFont(typingFormat(view), converted));
        return;
    }
    const QFont base = view->document()->defaultFont();
    documentStep(view, UndoName::font, [&](QTextDocument *document) {
        return CharacterFormatting::applyFont(document, span.start, span.end, family, pointSize, base);
    });
}

void setForegroundColor(QTextEdit *view, const QColor &color)
{
    // The colour travels as a brush because ForegroundBrush is a brush property. The view's own
    // helper receives the undo name, so documentStep is not used here.
    QuillsteadTextView::applyAttribute(QTextFormat::ForegroundBrush, QBrush(color), view, UndoName::textColor);
}

void setHighlight(QTextEdit *view, const std::optional<QColor> &color)
{
    QuillsteadTextView::applyHighlight(color, view);
}

void changeCase(QTextEdit *view, CaseChange change)
{
    const QTextCursor cursor = view->textCursor();
    const bool hadSelection = cursor.hasSelection();
    // Without a selection the word around the caret is the target. If there is no word, the range
    // is empty and the function returns before an undo step is opened.
    const auto range = hadSelection ? std::make_pair(cursor.selectionStart(), cursor.selectionEnd())
                                    : CharacterFormatting::wordRange(view->document(), cursor.position());
    // Plain names: lambdas cannot capture structured bindings on every supported compiler.
    const int start = range.first;
    const int end = range.second;
    if (end <= start)
        return;
    QuillsteadTextView::performUndoableDocumentEdit(caseUndoName(change), view, [&] {
        // The returned length places the cursor, not end - start, because changing case can change
        // how many characters the text has. With start 10 and a returned length of 7, a selection
        // becomes 10 to 17, and a caret goes to 17.
        const int length = CharacterFormatting::changeCase(view->document(), start, end, change);
        // A selection stays selected; from a caret, the caret moves past the word.
        if (hadSelection)
            select(view, start, start + length);
        else
            select(view, start + length, start + length);
        QuillsteadTextView::notifyTextChanged(view);
    });
}

void insertPageBreak(QTextEdit *view)
{
    const Span span = selectionSpan(view);
    QuillsteadTextView::performUndoableDocumentEdit(UndoName::pageBreak, view, [&] {
        // Read before the insertion, which replaces the selection and moves the text that the
        // cursor takes its format from.
        const QTextCharFormat typing = typingFormat(view);
        const int after = ParagraphFormatting::insertPageBreak(view->document(), span.start, span.end);
        QTextCursor cursor = view->textCursor();
        // Position first, format second: moving a QTextCursor drops a format set on it, so the
        // other order would lose the typing format after the break.
        cursor.setPosition(after);
        cursor.setCharFormat(typing);
        view->setTextCursor(cursor);
        QuillsteadTextView::notifyTextChanged(view);
    });
}

void applyParagraphRole(QTextEdit *view, EditorParagraphStyleRole role, const QString &editorFontName)
{
    const QFont font = roleFont(role, editorFontName);
    const Span span = selectionSpan(view);
    // Takes role by value and leaves the block's other settings to mergedParagraphStyle, which
    // gets the existing format to start from.
    const auto spacing = [role](const QTextBlockFormat &format) {
        return EditorParagraphStyleRoles::mergedParagraphStyle(format, role);
    };
    documentStep(view, UndoName::paragraphStyle, [&](QTextDocument *document) {
        // Spacing is applied to whole blocks, but the font only to the selected characters. The
        // two results are joined with |=, so a change in either one sends the notification, and
        // both fall into one undo step.
        bool changed = ParagraphFormatting::transformBlocks(document, span.start, span.end, spacing);
        if (!span.isEmpty()) {
            changed |= TextRuns::transform(document, span.start, span.end, [&](const QTextCharFormat &format) {
                return CharacterFormatting::withFont(format, font);
            });
        }
        return changed;
    });
    // With a caret, the existing text of the paragraph keeps its font; the role's font goes to the
    // typing format, after the block step and outside it.
    if (span.isEmpty()) {
        setTypingFormat(view, CharacterFormatting::withFont(typingFormat(view), font));
    }
}

void applyParagraphBackground(QTextEdit *view, const std::optional<QColor> &color)
{
    const Span span = selectionSpan(view);
    if (span.isEmpty()) {
        QTextCharFormat typing = typingFormat(view);
        // A missing colour clears the background instead of painting one, so newly typed text
        // shows whatever lies behind it.
        if (color)
            typing.setBackground(*color);
        else
            typing.clearBackground();
        setTypingFormat(view, typing);
        return;
    }
    // The range is computed before the step opens, and setBackground then works on it rather than
    // on the raw selection.
    const auto [start, end] = ParagraphFormatting::effectiveParagraphRange(view->document(), span.start, span.end);
    // The init-captures copy the structured bindings into ordinary lambda variables; a plain [&]
    // would not capture them on every compiler.
    documentStep(view, UndoName::paragraphBackground, [&, start = start, end = end](QTextDocument *document) {
        return ParagraphFormatting::setBackground(document, start, end, color);
    });
}

void applyParagraphMetrics(QTextEdit *view, const ParagraphFormatting::ParagraphMetrics &metrics)
{
    const Span span = selectionSpan(view);
    // Runs for a caret as well, since spacing and indents are block properties and have no
    // typing-format counterpart.
    const auto [start, end] = ParagraphFormatting::effectiveParagraphRange(view->document(), span.start, span.end);
    documentStep(view, UndoName::paragraphSettings, [&, start = start, end = end](QTextDocument *document) {
        return ParagraphFormatting::transformBlocks(
            document, start, end, [&](const QTextBlockFormat &format) { return metrics.applied(format); });
    });
}

std::optional<LinkRun> linkAt(const QTextEdit *view)
{
    const QTextDocument *document = view->document();
    const QTextCursor cursor = view->textCursor();
    const int position = cursor.selectionStart();
    const QTextBlock block = document->findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int fragmentEnd = fragment.position() + fragment.length();
        // A selection must start inside the run, but a caret also counts when it stands at the
        // run's end. For a run from 5 to 9, a caret at 9 touches it while a selection starting at
        // 9 does not. Where two links meet at the caret, the left one is found first.
        const bool touches = cursor.hasSelection() ? (position >= fragment.position() && position < fragmentEnd)
                                                   : (position >= fragment.position() && position <= fragmentEnd);
        if (!touches || !isLinkFormat(fragment.charFormat()))
            continue;
        // The link goes on through neighbouring runs with the same target.
        const QString url = fragment.charFormat().anchorHref();
        int start = fragment.position();
        int end = fragmentEnd;
        // A link can be split into several runs, for example by a bold word in it. Walking
        // backwards from the hit, the start moves left as long as runs adjoin and share the
        // target. With runs 10-14, 14-18 and 18-25 to one address and a caret at 16, the hit is
        // 14-18, this loop moves start to 10, and the next moves end to 25.
        const QList<TextRuns::Run> before = TextRuns::inRange(document, block.position(), start);
        for (auto run = before.crbegin(); run != before.crend(); ++run) {
            if (run->end != start || run->format.anchorHref() != url)
                break;
            start = run->start;
        }
        // The block's length counts its closing separator, hence the - 1. Both searches stay in
        // this block, so a link never extends over a paragraph boundary here.
        for (const TextRuns::Run &run : TextRuns::inRange(document, end, block.position() + block.length() - 1)) {
            if (run.start != end || run.format.anchorHref() != url)
                break;
            end = run.end;
        }
        return LinkRun{url, start, end};
    }
    return std::nullopt;
}

void setLink(QTextEdit *view, const QString &url)
{
    const Span span = selectionSpan(view);
    if (!span.isEmpty()) {
        documentStep(view, UndoName::link, [&](QTextDocument *document) {
            return TextRuns::transform(document, span.start, span.end,
                                       [&](const QTextCharFormat &format) { return withLink(format, url); });
        });
        return;
    }
    // The whole link is rewritten, not only the run under the caret, so its parts cannot end up
    // with different targets. An empty url takes the same path and unlinks the range.
    if (const std::optional<LinkRun> link = linkAt(view)) {
        documentStep(view, UndoName::link, [&](QTextDocument *document) {
            return TextRuns::transform(document, link->start, link->end,
                                       [&](const QTextCharFormat &format) { return withLink(format, url); });
        });
        return;
    }
    // Nothing is selected and no link is touched, so there is nothing to remove.
    if (url.isEmpty())
        return;
    // A caret outside any link: the address itself goes in as the linked text.
    QuillsteadTextView::performUndoableDocumentEdit(UndoName::link, view, [&] {
        QTextCursor cursor = view->textCursor();
        const QTextCharFormat typing = cursor.charFormat();
        cursor.insertText(url, withLink(typing, url));
        // insertText leaves the cursor behind linked text. Putting the earlier typing format back
        // keeps the next typed characters out of the link.
        cursor.setCharFormat(typing);
        view->setTextCursor(cursor);
        QuillsteadTextView::notifyTextChanged(view);
    });
}

} // namespace EditorFormattingCommands
