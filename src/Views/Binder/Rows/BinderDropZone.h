#pragma once

#include <QtGlobal>

// Where a drop lands relative to the row under it, from the drop point's
// height in that row (0 at its top edge).
enum class BinderDropZone {
    none,            // refused: a folder on a note row
    beforeTarget,    // in the target's container, before it
    afterTarget,     // in the target's container, before the item after it
    intoFolderStart, // a note into the target folder, before its first note
    intoFolderEnd,   // into the target folder, at the end
};

namespace BinderDropZones {

constexpr qreal noteOnNoteSplit = 20;
constexpr qreal folderUpperEdge = 14;
constexpr qreal folderLowerEdge = 34;

inline BinderDropZone zone(bool draggedIsFolder, bool targetIsFolder, qreal y)
{
    if (!targetIsFolder)
        return draggedIsFolder ? BinderDropZone::none
                               : (y < noteOnNoteSplit ? BinderDropZone::beforeTarget : BinderDropZone::afterTarget);
    if (!draggedIsFolder)
        return y < folderUpperEdge ? BinderDropZone::intoFolderStart : BinderDropZone::intoFolderEnd;
    if (y < folderUpperEdge)
        return BinderDropZone::beforeTarget;
    return y <= folderLowerEdge ? BinderDropZone::intoFolderEnd : BinderDropZone::afterTarget;
}

} // namespace BinderDropZones
