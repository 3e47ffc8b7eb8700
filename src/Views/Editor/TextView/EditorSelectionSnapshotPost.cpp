/*
 * Packs a text view's cursor, character format, default font and text colour into one snapshot
 * value and hands it to the default notification center, so listeners need not touch the view
 * themselves.
 */
#include "EditorSelectionSnapshotPost.h"

#include "QuillsteadTextView.h"

#include "Platform/NotificationCenter.h"
#include "Utilities/Text/EditorSelectionSnapshot.h"

void postEditorSelectionSnapshot(QTextEdit *view, const std::optional<QUuid> &noteID)
{
    if (!view)
        return;
    const QTextCursor cursor = view->textCursor();
    const EditorSelectionSnapshot snapshot = EditorSelectionSnapshot::make(
        view->document(), cursor, cursor.charFormat(), view->document()->defaultFont(), view->palette().color(QPalette::Text));

    QVariantMap userInfo{{EditorSelectionSnapshotNotifications::snapshotKey, QVariant::fromValue(snapshot)}};
    std::optional<QUuid> target = noteID;
    if (!target) {
        if (const auto *noteView = qobject_cast<const QuillsteadTextView *>(view))
            target = noteView->editorNoteID();
    }
    // With no note known the key is left out, not set to a null id, so a listener must check that
    // it is present.
    if (target)
        userInfo.insert(EditorSelectionSnapshotNotifications::targetNoteIDKey, QVariant::fromValue(*target));
    NotificationCenter::defaultCenter().post(EditorSelectionSnapshotNotifications::didChange, view, userInfo);
}
