/*
 * Builds the context menus for folders, notes, trashed notes, outline entries and the project
 * root. A menu is put together from the record as it stands at that moment, while its actions run
 * later, so they capture ids and copied values and not references to the record. Changes to the
 * project go through a QPointer to AppState that is tested when the action fires. Opening a note
 * in a pane or in the separate editor is instead posted as a notification. The menus are returned
 * unshown.
 */
#include "BinderContextMenus.h"

#include "BinderPDFMenus.h"

#include "Models/Binder/BinderSortOrder.h"
#include "Utilities/Text/LabelText.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserInteraction.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "Utilities/RichText/BinderRTF.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace BinderContextMenus {

namespace {

void copyText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

// QUuid writes its hex digits in lower case; the note link carries them in upper case, with
// hyphens and without braces.
QString upperID(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Every case-insensitive match of `tag` goes; the rest keep their order.
QStringList withoutTag(const QStringList &tags, const QString &tag)
{
    // Removing "work" from "Work, Home, WORK" leaves "Home".
    QStringList kept;
    for (const QString &existing : tags) {
        if (existing.compare(tag, Qt::CaseInsensitive) != 0)
            kept.append(existing);
    }
    return kept;
}

// The menu is the connection's context object, so the stored action and what it captured go away
// with the menu.
template <typename Action>
void addAction(QMenu *menu, const QString &text, Action action)
{
    QObject::connect(menu->addAction(LabelText::literal(text)), &QAction::triggered, menu, action);
}

// An item named by a user's title: cut to a menu's width.
template <typename Action>
void addTitleAction(QMenu *menu, const QString &title, Action action)
{
    QObject::connect(menu->addAction(LabelText::menuTitle(title, menu->font())), &QAction::triggered, menu, action);
}

// `storeTags` is given the whole list that remains, not the tag that went. That list is derived
// from the tags as they were when the menu was built.
void addTagsMenu(QMenu *menu, const QStringList &tags, std::function<void()> addTag,
                 std::function<void(const QStringList &)> storeTags)
{
    QMenu *tagsMenu = menu->addMenu(QObject::tr("Tags"));
    addAction(tagsMenu, QObject::tr("Add Tag…"), addTag);
    // With no tags there is nothing to remove, so the submenu ends after the add item, without a
    // separator.
    if (tags.isEmpty())
        return;
    tagsMenu->addSeparator();
    for (const QString &tag : tags)
        addAction(tagsMenu, QObject::tr("Remove %1").arg(tag), [tags, tag, storeTags] { storeTags(withoutTag(tags, tag)); });
}

// The id travels as a QVariant holding a QUuid; a receiver has to look it up under the same `key`,
// which differs between commands.
void postWithNote(const QString &name, const QString &key, const QUuid &id)
{
    NotificationCenter::defaultCenter().post(name, nullptr, {{key, QVariant::fromValue(id)}});
}

void openInMainEditor(const QPointer<AppState> &state, const QUuid &id)
{
    if (!state)
        return;
    // Cleared first, so the editor reloads even a note that is already selected.
    state->setSelectedNoteID(std::nullopt);
    // Selecting waits for the next turn of the event loop, so the empty selection takes effect as
    // a step of its own. AppState is the timer's context, so the call is dropped if it is
    // destroyed in between.
    QTimer::singleShot(0, state.data(), [state, id] {
        if (state)
            state->selectNote(id);
    });
}

void openInRogueEditor(const QUuid &id)
{
    postWithNote(AppCommandEvents::openRogueEditorWithNote, AppCommandEvents::UserInfoKey::noteID, id);
}

} // namespace

// The trash is no ordinary target: the menus have a separate action for it.
QList<FolderRecord> moveTargets(const QList<FolderRecord> &folders)
{
    QList<FolderRecord> targets;
    for (const FolderRecord &folder : folders) {
        if (folder.id != FolderRecord::trashFolderID)
            targets.append(folder);
    }
    // Names that compare equal, such as two folders with the same name, keep the order they had in
    // `folders`.
    std::stable_sort(targets.begin(), targets.end(), [](const FolderRecord &a, const FolderRecord &b) {
        return BinderSortOrders::localizedCaseInsensitiveCompare(a.name, b.name) < 0;
    });
    return targets;
}

// `appState` must not be null here, since the move targets are read from it while the menu is
// built; only the actions cope with its absence later. The menu belongs to `parent`, or to the
// caller when that is null.
QMenu *folderContextMenu(const FolderRecord &folder, AppState *appState, TagRequest requestTag, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const QPointer<AppState> state(appState);
    const QUuid id = folder.id;

    addAction(menu, folder.isPinned ? QObject::tr("Unpin from Top") : QObject::tr("Pin to Top"), [state, id] {
        if (state)
            state->togglePinFolder(id);
    });
    menu->addSeparator();
    addTagsMenu(
        menu, folder.tags,
        [state, id, requestTag] {
            if (!state)
                return;
            state->selectFolder(id);
            requestTag(BinderIconEditTarget::folder(id));
        },
        [state, id](const QStringList &tags) {
            if (state)
                state->updateFolderTags(id, tags);
        });
    addAction(menu, QObject::tr("Duplicate"), [state, id] {
        if (state)
            state->duplicateFolder(id);
    });
    QMenu *copyMenu = menu->addMenu(QObject::tr("Copy"));
    // The plain text of the rich title is preferred; the folder's name stands in when none can be
    // had. The result is fixed now, so a later rename doesn't change what is copied.
    const QString title = BinderRTF::plainString(folder.titleRTF).value_or(folder.name);
    addAction(copyMenu, QObject::tr("Copy Title"), [title] { copyText(title); });
    menu->addSeparator();

    QMenu *moveMenu = menu->addMenu(QObject::tr("Move to"));
    // An empty parent means the top level; the entry is left out when AppState refuses that move.
    if (appState->canReparentFolder(id, std::nullopt)) {
        addAction(moveMenu, QObject::tr("Root (top level)"), [state, id] {
            if (state)
                state->moveFolder(id, std::nullopt, std::nullopt);
        });
    }
    for (const FolderRecord &target : moveTargets(appState->folders())) {
        // A folder can't be its own parent, and canReparentFolder() rules out further targets, so
        // the submenu lists just the moves AppState accepts at this moment.
        if (target.id == id || !appState->canReparentFolder(id, target.id))
            continue;
        // `target` lives in a temporary list that is gone after the loop, so the action needs its
        // own copy of the id.
        const QUuid targetID = target.id;
        addTitleAction(moveMenu, target.name, [state, id, targetID] {
            if (state)
                state->moveFolder(id, targetID, std::nullopt);
        });
    }
    menu->addSeparator();
    addAction(menu, QObject::tr("Customize Icon & Title…"), [state, id] {
        if (!state)
            return;
        state->selectFolder(id);
        // The folder's id goes in the third argument; the note menu fills the second, and the
        // project menu leaves both empty.
        state->presentIconsAndTitlesWindow(IconsTitlesTab::icons, std::nullopt, id, std::nullopt);
    });
    menu->addSeparator();
    addAction(menu, QObject::tr("Rename"), [state, id] {
        if (!state)
            return;
        state->selectFolder(id);
        // Renaming uses the same window as the icon action, opened on its titles tab.
        state->presentIconsAndTitlesWindow(IconsTitlesTab::titles, std::nullopt, id, std::nullopt);
    });
    addAction(menu, QObject::tr("Move to Trash"), [state, id] {
        if (state)
            state->deleteFolder(id);
    });
    return menu;
}

// As with folders, `appState` must be present while the menu is built, and the menu belongs to
// `parent` or else to the caller.
QMenu *noteContextMenu(const NoteRecord &note, AppState *appState, TagRequest requestTag, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const QPointer<AppState> state(appState);
    const QUuid id = note.id;

    QMenu *openMenu = menu->addMenu(QObject::tr("Open in"));
    addAction(openMenu, QObject::tr("Main Editor"), [state, id] { openInMainEditor(state, id); });
    addAction(openMenu, QObject::tr("Doduz Arazuz"), [id] { openInRogueEditor(id); });
    // Both panes expect the id under `paneNoteID`, whereas the separate editor's command uses
    // `noteID`.
    addAction(openMenu, QObject::tr("Left Pane"), [id] {
        postWithNote(AppCommandEvents::openNoteInBinderPane, AppCommandEvents::UserInfoKey::paneNoteID, id);
    });
    addAction(openMenu, QObject::tr("Right Pane"), [id] {
        postWithNote(AppCommandEvents::openNoteInInspectorPane, AppCommandEvents::UserInfoKey::paneNoteID, id);
    });
    // This test and the next are independent, so a note can get both PDF submenus, one of them or
    // neither.
    if (note.isEmbeddedPDF()) {
        menu->addSeparator();
        menu->addMenu(BinderPDFMenus::pdfContextMenu(note, appState, menu));
    }
    if (const std::optional<PDFSourceLink> link = BinderPDFMenus::pdfSourceLink(note, appState)) {
        menu->addSeparator();
        menu->addMenu(BinderPDFMenus::pdfSourceContextMenu(*link, appState, menu));
    }
    menu->addSeparator();
    addAction(menu, note.isPinned ? QObject::tr("Unpin from Top") : QObject::tr("Pin to Top"), [state, id] {
        if (state)
            state->togglePinNote(id);
    });
    menu->addSeparator();
    addTagsMenu(
        menu, note.tags,
        [state, id, requestTag] {
            if (!state)
                return;
            state->selectNote(id);
            requestTag(BinderIconEditTarget::note(id));
        },
        [state, id](const QStringList &tags) {
            if (state)
                state->updateNoteTags(id, tags);
        });
    addAction(menu, QObject::tr("Duplicate"), [state, id] {
        if (state)
            state->duplicateNote(id);
    });
    addAction(menu, QObject::tr("Save as Template…"), [state, id] {
        if (!state)
            return;
        // The notification carries no id, so the note has to be selected before it is posted;
        // otherwise it would concern whichever note was selected before.
        state->selectNote(id);
        NotificationCenter::defaultCenter().post(AppCommandEvents::saveCurrentNoteAsTemplate);
    });
    QMenu *copyMenu = menu->addMenu(QObject::tr("Copy"));
    const QString title = BinderRTF::plainString(note.titleRTF).value_or(note.titleForList());
    addAction(copyMenu, QObject::tr("Copy Title"), [title] { copyText(title); });
    // A note shown without its text reads it when chosen.
    const std::optional<QString> body = note.contentLoaded ? std::optional<QString>(note.body) : std::nullopt;
    // A loaded body is held by the action, which is cheap because QString shares its data until
    // one side changes. Otherwise the note is fetched by id on choosing; if that yields nothing,
    // the clipboard keeps what it had.
    addAction(copyMenu, QObject::tr("Copy Note Text"), [state, id, body] {
        if (body) {
            copyText(*body);
        } else if (state) {
            if (const std::optional<NoteRecord> full = state->noteWithContent(id))
                copyText(full->body);
        }
    });
    addAction(copyMenu, QObject::tr("Copy Note Link"), [id] { copyText(QStringLiteral("quillstead://note/") + upperID(id)); });
    menu->addSeparator();

    QMenu *moveMenu = menu->addMenu(QObject::tr("Move to"));
    // No target is filtered out beyond the trash, so the note's present folder is listed too, and
    // there is no top-level entry as in the folder menu.
    for (const FolderRecord &target : moveTargets(appState->folders())) {
        const QUuid targetID = target.id;
        addTitleAction(moveMenu, target.name, [state, id, targetID] {
            if (state)
                state->moveNote(id, targetID, std::nullopt);
        });
    }
    menu->addSeparator();
    addAction(menu, QObject::tr("Customize Icon & Title…"), [state, id] {
        if (!state)
            return;
        state->selectNote(id);
        state->presentIconsAndTitlesWindow(IconsTitlesTab::icons, id, std::nullopt, std::nullopt);
    });
    menu->addSeparator();
    addAction(menu, QObject::tr("Rename"), [state, id] {
        if (!state)
            return;
        state->selectNote(id);
        state->presentIconsAndTitlesWindow(IconsTitlesTab::titles, id, std::nullopt, std::nullopt);
    });
    addAction(menu, QObject::tr("Move to Trash"), [state, id] {
        if (state)
            state->moveNoteToTrash(id);
    });
    return menu;
}

QMenu *projectRootContextMenu(AppState *appState, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const QPointer<AppState> state(appState);
    addAction(menu, QObject::tr("Customize Icon & Title…"), [state] {
        if (!state)
            return;
        state->selectProjectRoot();
        // With no note and no folder id given, the request is about neither, which leaves the
        // project root selected just above.
        state->presentIconsAndTitlesWindow(IconsTitlesTab::icons, std::nullopt, std::nullopt, std::nullopt);
    });
    addAction(menu, QObject::tr("Show in File Manager"), [state] {
        // The project is looked up when the action is chosen, so it is the one open then, and
        // nothing happens if none is.
        if (state && state->currentProject())
            state->showProjectInFinder(state->currentProject()->id);
    });
    addAction(menu, QObject::tr("Get Info"), [state] {
        if (!state || !state->currentProject())
            return;
        UserInteraction::current().showAlert(
            {QObject::tr("Project Info"), state->currentProject()->rootURL, UserInteraction::AlertStyle::Informational});
    });
    return menu;
}

QMenu *trashedNoteContextMenu(const NoteRecord &note, AppState *appState, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const QPointer<AppState> state(appState);
    const QUuid id = note.id;
    addAction(menu, QObject::tr("Put Back"), [state, id] {
        if (state)
            state->restoreNoteFromTrash(id);
    });
    menu->addSeparator();
    // Held weakly, because the window may be closed while the menu still exists; without a parent
    // the question simply gets no window.
    const QPointer<QWidget> window(parent ? parent->window() : nullptr);
    addAction(menu, QObject::tr("Delete Permanently…"), [state, id, title = note.titleForList(), window] {
        if (!state)
            return;
        UserInteraction::Confirmation question;
        question.title = QObject::tr("Delete “%1” permanently?").arg(title);
        question.message = QObject::tr("The note is removed from the project. This cannot be undone.");
        question.confirmLabel = QObject::tr("Delete");
        question.destructive = true;
        question.window = window.data();
        // AppState is tested a second time because it may have gone away while the question was
        // open. The order matters: nothing is erased unless the answer was yes.
        if (UserInteraction::current().confirm(question) && state)
            state->eraseNotePermanently(id);
    });
    return menu;
}

// Needs only the id, as neither action reads the note's record. AppState isn't used while
// building, so a null one is accepted: the main editor item then does nothing, while the other
// still posts its notification.
QMenu *outlineNoteContextMenu(const QUuid &noteID, AppState *appState, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const QPointer<AppState> state(appState);
    addAction(menu, QObject::tr("Open in Main Editor"), [state, noteID] { openInMainEditor(state, noteID); });
    addAction(menu, QObject::tr("Open in Doduz Arazuz"), [noteID] { openInRogueEditor(noteID); });
    return menu;
}

} // namespace BinderContextMenus
