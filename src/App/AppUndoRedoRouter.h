#pragma once

#include <QList>

class QUndoStack;

// Finds the history an undo or redo belongs to: the active note text view,
// the focused widget, the key window, the main window and the last active
// note text view, in that order; the first that can act performs it. With
// none, the action travels the responder chain. Used by the shortcut centre
// and the Edit menu's Undo and Redo.
namespace AppUndoRedoRouter {

// A window or widget that keeps its own history outside a text view names
// its QUndoStack under this property.
inline constexpr const char *undoStackProperty = "quillsteadUndoStack";

// The candidate histories in order, each once.
QList<QUndoStack *> undoManagers();
// Whether perform() would find something to act on; changes nothing.
bool canPerform(bool isRedo);
// True when a history or a responder performed the undo (or redo).
bool perform(bool isRedo);

} // namespace AppUndoRedoRouter
