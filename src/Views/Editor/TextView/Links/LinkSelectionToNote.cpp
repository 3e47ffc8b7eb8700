#include "LinkSelectionToNote.h"

#include "Views/Editor/Pane/EditorPaneSettings.h"
#include "Views/Editor/TextView/EditorTextBridge.h"
#include "NoteLinkTargets.h"

#include "Platform/UserInteraction.h"
#include "State/Workspace/AppState.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTextEdit>

namespace LinkSelectionToNote {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("LinkSelectionToNote", text);
}

} // namespace

void showLinkSelectionAlert(const QString &title, const QString &message)
{
    UserInteraction::current().showAlert({title, message, UserInteraction::AlertStyle::Informational});
}

void linkSelectionToNote(const AppState &appState)
{
    if (EditorPaneSettings::stringValue(EditorPaneSettings::editorMode) != EditorPaneSettings::richTextMode) {
        showLinkSelectionAlert(tr("Rich Text Required"),
                               tr("Switch this note to Rich Text before linking selected text to another note."));
        return;
    }
    // Taken now: the chooser returns before the window manager makes the
    // main window active again, when no text view is active.
    const QPointer<QTextEdit> view = EditorTextBridge::activeDocumentTextView();
    if (!view || !view->textCursor().hasSelection()) {
        UserInteraction::current().beep();
        return;
    }
    NoteLinkTargets targets(appState);
    if (targets.isEmpty()) {
        showLinkSelectionAlert(tr("No Target Notes"), tr("Create another note before linking selected text to a note."));
        return;
    }
    // Notes of the same title each keep an item: the list is read by row,
    // with the note's id kept beside its item.
    UserInteraction::Choice choice;
    choice.title = tr("Link Selection to Note");
    choice.message = tr("Choose the note this selected text should open.");
    choice.itemModel = &targets;
    choice.waitingText = tr("Reading the notes…");
    choice.confirmLabel = tr("Link");
    choice.cancelLabel = tr("Cancel");
    const std::optional<int> chosen = UserInteraction::current().chooseItem(choice);
    if (const std::optional<QUuid> target = chosen ? targets.noteID(*chosen) : std::nullopt)
        EditorTextBridge::linkSelectedText(view, *target);
}

} // namespace LinkSelectionToNote
