#pragma once

#include "BinderDisplayRow.h"
#include "ContainerNoteOrder.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <optional>

class AppState;

// The binder's visible rows a part at a time: the pinned folders and notes,
// then the folder tree, an open folder's notes before its subfolders, then
// the notes at the project's root. The notes are first gathered by folder,
// a part at a time too, unless the state keeps them so. It holds the lists
// its rows name, so it lasts across turns of the event loop; a change to
// them makes the binder start a new walk.
class VisibleBinderRowWalk {
public:
    explicit VisibleBinderRowWalk(const AppState &state);

    // Appends about `count` more rows (gathering notes counts as making
    // rows); true once every row is out.
    bool next(QList<BinderDisplayRow> &rows, qsizetype count);
    QList<BinderDisplayRow> all();
    // Once the first row after the gathering is out: the notes filed in a folder.
    int noteCount(const QUuid &folderID) const { return m_order->recordCount(folderID); }

private:
    enum class Phase { gathering, pinnedNotes, tree, rootNotes, done };
    struct Level {
        QList<const FolderRecord *> folders;
        qsizetype next = 0;
        int depth = 0;
    };

    Level childLevel(const QUuid &parentID, int depth) const;
    BinderDisplayRow folderRow(const FolderRecord *folder, int depth) const;
    BinderDisplayRow noteRow(const NoteRecord *note, int depth) const;
    // One row of the tree or of the root's notes; false once there are none.
    bool appendTreeRow(QList<BinderDisplayRow> &rows);

    const AppState &m_state;
    const QList<FolderRecord> m_folders;
    // Once the state's notes by container are gathered.
    std::optional<ContainerNoteOrder> m_order;
    const QSet<UuidKey> m_expanded;
    const ContainerNoteOrder::IdListMap m_childOrder;
    const std::optional<QUuid> m_rootContainer;
    QHash<UuidKey, QList<const FolderRecord *>> m_childrenByParent;
    QList<const FolderRecord *> m_pinnedFolders;
    QSet<UuidKey> m_pinned;
    Phase m_phase = Phase::gathering;
    qsizetype m_nextPinned = 0;
    QList<Level> m_levels;
    // The notes being listed and their depth.
    ContainerNoteOrder::Cursor m_notes;
    int m_notesDepth = 0;
};
