#pragma once

#include "Models/Binder/BinderIconEditTarget.h"
#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteRecord.h"

#include <QList>

#include <functional>

class AppState;
class QMenu;
class QWidget;

// The context menus of the binder's rows. Each is built from the record as
// it is when the menu opens and acts only through AppState, the command bus,
// the clipboard, and `requestTag`, which asks the binder for its tag prompt.
namespace BinderContextMenus {

using TagRequest = std::function<void(const BinderIconEditTarget &)>;

QMenu *folderContextMenu(const FolderRecord &folder, AppState *appState, TagRequest requestTag, QWidget *parent);
QMenu *noteContextMenu(const NoteRecord &note, AppState *appState, TagRequest requestTag, QWidget *parent);
QMenu *projectRootContextMenu(AppState *appState, QWidget *parent);
// A note in the Trash: "Put Back", and "Delete Permanently…" after the user
// confirms it over `parent`'s window.
QMenu *trashedNoteContextMenu(const NoteRecord &note, AppState *appState, QWidget *parent);
// The note rows' menu on the outline pages: the main editor or a floating one.
QMenu *outlineNoteContextMenu(const QUuid &noteID, AppState *appState, QWidget *parent);

// The folders offered by the "Move to" submenus: every folder but the
// Trash, by name A to Z (locale-aware, ignoring case; equal names keep
// their order).
QList<FolderRecord> moveTargets(const QList<FolderRecord> &folders);

} // namespace BinderContextMenus
