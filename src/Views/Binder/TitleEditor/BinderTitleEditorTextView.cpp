/*
 * A one-line title field that routes formatting commands to the helpers of the note's text view
 * and guards its own keys and pastes. Each formatting method edits first and then posts a
 * selection snapshot, so the snapshot follows the change. Keys go through keyPressEvent(), which
 * moves the focus to the body for Tab and Return and leaves ordinary typing to QTextEdit.
 */
#include "BinderTitleEditorTextView.h"

#include "BinderTitleEditorFormattingMode.h"

#include "Platform/Widgets/FocusChain.h"
#include "Views/Editor/TextView/EditorSelectionSnapshotPost.h"
#include "Views/Editor/TextView/EditorTextBridge.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/Pane/TitleEditorFormattingRoute.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QRegularExpression>

BinderTitleEditorTextView::BinderTitleEditorTextView(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    setUndoRedoEnabled(true);
    setFocusPolicy(Qt::StrongFocus);
}

void BinderTitleEditorTextView::changeColor(const QColor &color)
{
    // The mode is read when the colour arrives, so a change of mode while the panel is open
    // affects the next colour chosen.
    if (BinderTitleEditorFormattingMode::colorMode() == BinderTitleEditorFormattingMode::ColorMode::highlight) {
        QuillsteadTextView::applyHighlight(color, this);
    } else {
        QuillsteadTextView::performUndoableDocumentEdit(QStringLiteral("Text Color"), this, [&] {
            QuillsteadTextView::applyAttribute(QTextFormat::ForegroundBrush, QBrush(color), this,
                                               QStringLiteral("Text Color"));
        });
    }
    postEditorSelectionSnapshot(this);
}

void BinderTitleEditorTextView::changeFont(const FontConversion &change)
{
    QuillsteadTextView::applyFontManagerChange(change, this);
    postEditorSelectionSnapshot(this);
}

void BinderTitleEditorTextView::clearHighlightSelection()
{
    QuillsteadTextView::applyHighlight(std::nullopt, this);
    postEditorSelectionSnapshot(this);
}

void BinderTitleEditorTextView::toggleBold()
{
    TitleEditorFormattingRoute::toggleTitleTrait(this, CharacterFormatting::FontTrait::bold);
    postEditorSelectionSnapshot(this);
}

void BinderTitleEditorTextView::toggleItalic()
{
    TitleEditorFormattingRoute::toggleTitleTrait(this, CharacterFormatting::FontTrait::italic);
    postEditorSelectionSnapshot(this);
}

void BinderTitleEditorTextView::toggleUnderline()
{
    TitleEditorFormattingRoute::toggleTitleUnderline(this);
    postEditorSelectionSnapshot(this);
}

void BinderTitleEditorTextView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    QTextEdit::mousePressEvent(event);
}

void BinderTitleEditorTextView::keyPressEvent(QKeyEvent *event)
{
    // As in the note's text, Ctrl+Tab and Ctrl+Shift+Tab leave the title.
    if (bool forward = true; FocusChain::leavesTextArea(event, forward)) {
        // Calls QWidget's version by name, because the override below refuses every focus move.
        QWidget::focusNextPrevChild(forward);
        event->accept();
        return;
    }
    // When no body can take the focus, Tab falls through to QTextEdit and is typed.
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier && moveFocusToBodyEditor()) {
        event->accept();
        return;
    }
    // Return never reaches QTextEdit, which would start a second paragraph.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!moveFocusToBodyEditor())
            clearFocus();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void BinderTitleEditorTextView::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText()) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    // Matches a whole run of breaks, so "\r\n" or several blank lines become a single space.
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}\\x{0085}\\x{000B}\\x{000C}]+"));
    const QString text = source->text();
    if (!text.contains(lineBreaks)) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    // Trimming comes first so that breaks at the ends leave no spaces: "\nOne\r\nTwo\n" is
    // inserted as "One Two". This path inserts plain text in the cursor's format; text without
    // breaks keeps its rich formatting through QTextEdit.
    textCursor().insertText(text.trimmed().replace(lineBreaks, QStringLiteral(" ")));
    ensureCursorVisible();
}

// QWidget asks this before it delivers Tab as a key press. Returning false is what lets
// keyPressEvent() receive it.
bool BinderTitleEditorTextView::focusNextPrevChild(bool)
{
    // Tab and Backtab are text-view keys here, never focus moves.
    return false;
}

bool BinderTitleEditorTextView::moveFocusToBodyEditor()
{
    QuillsteadTextView *body = EditorTextBridge::bodyTextView(window());
    if (!body || static_cast<QTextEdit *>(body) == this)
        return false;
    body->setFocus(Qt::TabFocusReason);
    body->ensureCursorVisible();
    return true;
}
