#pragma once

#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteRecord.h"
#include "Platform/UuidKey.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QUuid>

#include <map>
#include <optional>

// The two binder moves, on a record array and its order lists together: the
// record gets its new container and the id leaves every place it stood in
// the old and new lists before it is inserted once. Keeps no state.
namespace BinderActions {

// Parent folder (absent for the top level) → its child folders in order.
using FolderOrderByParent = std::map<std::optional<QUuid>, QList<QUuid>>;
using NoteOrderByFolder = QHash<UuidKey, QList<QUuid>>;

// Files the folder under `parent` just before `before`, or at the end when
// `before` is absent or not in the new parent's list. Changes no date.
void moveFolder(const QUuid &folderID, const std::optional<QUuid> &parent, const std::optional<QUuid> &before,
                QList<FolderRecord> &folders, FolderOrderByParent &folderOrderByParent);

// The same for a note, which is also stamped with `now`.
void moveNote(const QUuid &noteID, const QUuid &folderID, const std::optional<QUuid> &before, QList<NoteRecord> &notes,
              NoteOrderByFolder &noteOrderByFolder, const QDateTime &now);
// The same for a note already found.
void moveNote(NoteRecord &note, const QUuid &folderID, const std::optional<QUuid> &before,
              NoteOrderByFolder &noteOrderByFolder, const QDateTime &now);

} // namespace BinderActions
