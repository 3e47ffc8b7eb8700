/*
 * Gathers the undo histories from a fixed list of widgets and performs the action on the first one
 * able to, with the responder chain as fallback. canPerform() and perform() share this search, so
 * they agree as long as nothing changes in between. The list is rebuilt on each call, so the
 * choice follows the focus.
 */
#include "AppUndoRedoRouter.h"

#include "Platform/Widgets/ResponderChain.h"
#include "Platform/Widgets/WindowOrdering.h"
#include "Views/Editor/TextView/EditorTextBridge.h"
#include "Views/Editor/TextView/TextEditUndoRecorder.h"

#include <QApplication>
#include <QTextEdit>
#include <QUndoStack>
#include <QVariant>

namespace AppUndoRedoRouter {

namespace {

QUndoStack *undoStackOf(const QObject *object)
{
    if (!object)
        return nullptr;
    // A text edit without a recorder falls through to the property, like other objects.
    if (const auto *edit = qobject_cast<const QTextEdit *>(object)) {
        if (const TextEditUndoRecorder *recorder = TextEditUndoRecorder::of(edit))
            return recorder->undoStack();
    }
    // An unset property gives an invalid variant, which converts to a null pointer and so to no
    // stack.
    return qobject_cast<QUndoStack *>(object->property(undoStackProperty).value<QObject *>());
}

bool canAct(const QUndoStack *stack, bool isRedo)
{
    return isRedo ? stack->canRedo() : stack->canUndo();
}

QUndoStack *firstThatCanAct(bool isRedo)
{
    const QList<QUndoStack *> managers = undoManagers();
    for (QUndoStack *stack : managers) {
        // A history with nothing to redo is passed over, so a redo can land on a later candidate.
        if (canAct(stack, isRedo))
            return stack;
    }
    return nullptr;
}

const char *actionName(bool isRedo)
{
    return isRedo ? "redo" : "undo";
}

} // namespace

QList<QUndoStack *> undoManagers()
{
    const QObject *candidates[] = {
        EditorTextBridge::activeDocumentTextView(),
        QApplication::focusWidget(),
        QApplication::activeWindow(),
        WindowOrdering::mainWindow(),
        EditorTextBridge::textView(),
    };
    QList<QUndoStack *> managers;
    for (const QObject *candidate : candidates) {
        QUndoStack *stack = undoStackOf(candidate);
        // Two candidates can lead to one stack, as when the active and the last text view are the
        // same; the earlier position counts.
        if (stack && !managers.contains(stack))
            managers.append(stack);
    }
    return managers;
}

bool canPerform(bool isRedo)
{
    return firstThatCanAct(isRedo) || ResponderChain::canSend(actionName(isRedo));
}

bool perform(bool isRedo)
{
    if (QUndoStack *stack = firstThatCanAct(isRedo)) {
        if (isRedo)
            stack->redo();
        else
            stack->undo();
        return true;
    }
    return ResponderChain::send(actionName(isRedo));
}

} // namespace AppUndoRedoRouter
