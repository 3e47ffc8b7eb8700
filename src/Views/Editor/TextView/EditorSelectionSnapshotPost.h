#pragma once

#include <QUuid>

#include <optional>

class QTextEdit;

// Builds the snapshot of the view's selection and posts it at once as
// "Quillstead.EditorSelectionSnapshot.DidChange", the view as sender. The target
// note is `noteID`, else the note of a note text view; without either the post
// carries no target key.
void postEditorSelectionSnapshot(QTextEdit *view, const std::optional<QUuid> &noteID = std::nullopt);
