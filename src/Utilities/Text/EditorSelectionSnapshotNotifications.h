#pragma once

#include <QString>

// Posted by the editor after every selection, typing-format or content change:
// the snapshot under snapshotKey and the note's QUuid under targetNoteIDKey.
namespace EditorSelectionSnapshotNotifications {
inline const QString didChange = QStringLiteral("Quillstead.EditorSelectionSnapshot.DidChange");
inline const QString snapshotKey = QStringLiteral("Quillstead.selection.snapshot");
inline const QString targetNoteIDKey = QStringLiteral("Quillstead.selection.targetNoteID");
} // namespace EditorSelectionSnapshotNotifications
