#include "LinkSelectionToNote.h"

#include "Views/Editor/Pane/EditorPaneSettings.h"
#include "EditorTextBridge.h"

#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteRecord.h"
#include "Platform/UserInteraction.h"
#include "State/Workspace/AppState.h"

#include <QCollator>
#include <QCoreApplication>
#include <QPointer>
#include <QTextEdit>

#include <algorithm>

namespace LinkSelectionToNote {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("LinkSelectionToNote", text);
}

struct Candidate {
    QUuid id;
    QString title;
};

// Every note of the project but the one edited and those in the Trash, in
// title order; equal titles keep their order in the project.
QList<Candidate> candidates(const AppState &appState)
{
    const std::optional<QUuid> selected = appState.selectedNoteID();
    QList<Candidate> result;
    for (const NoteRecord &note : appState.notes()) {
        if ((selected && note.id == *selected) || note.folderID == FolderRecord::trashFolderID)
            continue;
        result.append({note.id, note.titleForList()});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(result.begin(), result.end(), [&collator](const Candidate &a, const Candidate &b) {
        return collator.compare(a.title, b.title) < 0;
    });
    return result;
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
    const QList<Candidate> targets = candidates(appState);
    if (targets.isEmpty()) {
        showLinkSelectionAlert(tr("No Target Notes"), tr("Create another note before linking selected text to a note."));
        return;
    }
    // Notes of the same title each keep an item: the list is read by index,
    // with the note's id kept beside its item.
    UserInteraction::Choice choice;
    choice.title = tr("Link Selection to Note");
    choice.message = tr("Choose the note this selected text should open.");
    for (const Candidate &target : targets)
        choice.items.append(target.title);
    choice.confirmLabel = tr("Link");
    choice.cancelLabel = tr("Cancel");
    const std::optional<int> chosen = UserInteraction::current().chooseItem(choice);
    if (!chosen || *chosen < 0 || *chosen >= targets.size())
        return;
    EditorTextBridge::linkSelectedText(view, targets.at(*chosen).id);
}

} // namespace LinkSelectionToNote
