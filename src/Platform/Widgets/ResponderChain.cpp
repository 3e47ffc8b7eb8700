/*
 * Finds the receiver of an action by name through Qt's meta-objects, so widgets need no common
 * base class. target() walks up from the focused widget, canPerform() then judges whether that one
 * widget can act, and send() makes the call. canSend() runs the same two checks without calling.
 */
#include "ResponderChain.h"

#include <QApplication>
#include <QByteArray>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

#include <cstring>

namespace ResponderChain {

namespace {

bool hasSlot(const QWidget *widget, const char *action)
{
    // Only a slot callable without arguments matches: "copy" looks for "copy()", inherited ones
    // included. A signal or a plain invokable method of that name is passed over.
    const QByteArray signature = QByteArray(action) + "()";
    const int index = widget->metaObject()->indexOfMethod(signature.constData());
    return index >= 0 && widget->metaObject()->method(index).methodType() == QMetaMethod::Slot;
}

// Text fields keep their own undo history; asking one with nothing to undo
// would do nothing silently, so it counts as not handled. A widget that keeps
// its history elsewhere answers isUndoAvailable() / isRedoAvailable() itself.
bool canPerform(QWidget *widget, const char *action)
{
    const bool isUndo = std::strcmp(action, "undo") == 0;
    const bool isRedo = std::strcmp(action, "redo") == 0;
    if (!isUndo && !isRedo)
        return true;
    const char *query = isUndo ? "isUndoAvailable()" : "isRedoAvailable()";
    if (widget->metaObject()->indexOfMethod(query) >= 0) {
        bool available = false;
        // invokeMethod wants the bare name, so "isUndoAvailable()" loses its parentheses. If the
        // call fails, `available` stays false.
        const QByteArray name = QByteArray(query).chopped(2);
        QMetaObject::invokeMethod(widget, name.constData(), Qt::DirectConnection, Q_RETURN_ARG(bool, available));
        return available;
    }
    const QTextDocument *document = nullptr;
    if (const auto *edit = qobject_cast<const QTextEdit *>(widget))
        document = edit->document();
    else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        document = plain->document();
    if (document)
        return isUndo ? document->isUndoAvailable() : document->isRedoAvailable();
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return isUndo ? line->isUndoAvailable() : line->isRedoAvailable();
    return true;
}

} // namespace

QWidget *target(const char *action)
{
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        // The first widget with the slot ends the walk, even if it has nothing to undo; the action
        // isn't then offered to its parents.
        if (hasSlot(widget, action))
            return widget;
        // Tested after the slot, so the window itself can still answer but its parent window
        // can't.
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

bool canSend(const char *action)
{
    QWidget *widget = target(action);
    return widget && canPerform(widget, action);
}

bool send(const char *action)
{
    QWidget *widget = target(action);
    if (!widget || !canPerform(widget, action))
        return false;
    return QMetaObject::invokeMethod(widget, action, Qt::DirectConnection);
}

} // namespace ResponderChain
