/*
 * Finds the rich title editor that has the focus and applies toolbar commands, trait toggles and
 * font changes to it. A named command either becomes a slot call on the editor's text view or runs
 * a toggle here. The toggles and the font change take the same two paths: a selection is edited in
 * the document inside one edit block and then announced through notifyTextChanged, while a bare
 * caret gets a new typing format that is handed back with its cursor.
 */
#include "TitleEditorFormattingRoute.h"

#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "RichTitleEditing.h"

#include "Platform/Widgets/WindowOrdering.h"
#include "Utilities/Formatting/CharacterFormatting.h"
#include "Utilities/Formatting/ToolbarFontSettingName.h"

#include <QApplication>
#include <QTextEdit>

#include <functional>

namespace TitleEditorFormattingRoute {

namespace {

RichTitleEditing *titleEditorFocusedIn(QWidget *window)
{
    if (!window)
        return nullptr;
    // focusWidget() gives the window's remembered focus child even while the window is inactive.
    // The cross-cast yields null for a widget that is no RichTitleEditing and for no widget at
    // all.
    return dynamic_cast<RichTitleEditing *>(window->focusWidget());
}

// The title editor is the first responder, so it is the one asked; an action
// it does not answer has no effect.
void sendAction(QTextEdit *view, const char *action)
{
    // indexOfSlot() wants the signature with its parentheses, invokeMethod() the bare name.
    // Looking first avoids Qt's warning about an unknown method.
    const QByteArray signature = QByteArray(action) + "()";
    if (view && view->metaObject()->indexOfSlot(signature.constData()) >= 0)
        QMetaObject::invokeMethod(view, action, Qt::DirectConnection);
}

// Each selected run flips by itself, as one edit; without a selection only
// the typing format flips.
void toggleTitleCharacters(QTextEdit *view, const std::function<bool(QTextDocument *, int, int)> &toggleRange,
                           const std::function<QTextCharFormat(const QTextCharFormat &)> &toggleFormat)
{
    if (!view || !view->document())
        return;
    QTextCursor selection = view->textCursor();
    if (selection.hasSelection()) {
        // Edit blocks count per document, so what toggleRange changes there joins this block and
        // undoes as one step.
        selection.beginEditBlock();
        toggleRange(view->document(), selection.selectionStart(), selection.selectionEnd());
        selection.endEditBlock();
        QuillsteadTextView::notifyTextChanged(view);
        return;
    }
    // textCursor() returned a copy, so the new format reaches the view only through
    // setTextCursor().
    selection.setCharFormat(toggleFormat(selection.charFormat()));
    view->setTextCursor(selection);
}

} // namespace

RichTitleEditing *focusedTitleEditor()
{
    // When another window is active and its focus is elsewhere, the main window's remembered focus
    // decides.
    if (RichTitleEditing *editor = titleEditorFocusedIn(QApplication::activeWindow()))
        return editor;
    return titleEditorFocusedIn(WindowOrdering::mainWindow());
}

void routeTitleEditorFormat(const QString &name, RichTitleEditing *editor)
{
    // The editor must not be null; its text view may be, since both routes below check for that.
    QTextEdit *view = editor->titleTextView();
    if (name == EditorFormatNotifications::bold)
        sendAction(view, "toggleBold");
    else if (name == EditorFormatNotifications::italic)
        sendAction(view, "toggleItalic");
    else if (name == EditorFormatNotifications::underline)
        sendAction(view, "toggleUnderline");
    else if (name == EditorFormatNotifications::strikethrough)
        toggleTitleStrikethrough(view);
}

QFont convertedTitleFont(const QFont &font, const QString &familyName, double size)
{
    return CharacterFormatting::convertedFont(font, familyName, size);
}

void applyTitleEditorFontChange(QTextEdit *view, const std::optional<QString> &familyName,
                                const std::optional<double> &size)
{
    if (!view || !view->document())
        return;
    QTextCursor selection = view->textCursor();
    // The typing font fills in what the caller left out: a size of 18 alone, over a 12 point base,
    // keeps the base's family and changes just the size.
    const QFont base = QuillsteadTextView::currentFont(view);
    const double targetSize = size.value_or(base.pointSizeF());
    const QString targetFamily = familyName.value_or(toolbarFontSettingName(base));

    if (selection.hasSelection()) {
        selection.beginEditBlock();
        CharacterFormatting::applyFont(view->document(), selection.selectionStart(), selection.selectionEnd(),
                                       targetFamily, targetSize, base);
        selection.endEditBlock();
        QuillsteadTextView::notifyTextChanged(view);
        return;
    }
    QTextCharFormat typing = selection.charFormat();
    typing = CharacterFormatting::withFont(typing, convertedTitleFont(base, targetFamily, targetSize));
    selection.setCharFormat(typing);
    view->setTextCursor(selection);
}

void toggleTitleStrikethrough(QTextEdit *view)
{
    toggleTitleCharacters(view, CharacterFormatting::toggleStrikethrough, CharacterFormatting::toggledStrikethrough);
}

void toggleTitleTrait(QTextEdit *view, CharacterFormatting::FontTrait trait)
{
    // The lambdas may hold base by reference because toggleTitleCharacters runs them before it
    // returns. A null view gets a default font here and is turned away there.
    const QFont base = view ? QuillsteadTextView::currentFont(view) : QFont();
    toggleTitleCharacters(
        view,
        [trait, &base](QTextDocument *document, int start, int end) {
            return CharacterFormatting::toggleTrait(document, start, end, trait, base);
        },
        [trait, &base](const QTextCharFormat &format) {
            return CharacterFormatting::toggledTrait(format, trait, base);
        });
}

void toggleTitleUnderline(QTextEdit *view)
{
    toggleTitleCharacters(view, CharacterFormatting::toggleUnderline, CharacterFormatting::toggledUnderline);
}

} // namespace TitleEditorFormattingRoute
