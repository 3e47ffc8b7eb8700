/*
 * Presents the scrolling script view to assistive technologies as text. install() registers a
 * factory with Qt; asked for an object's interface, the factory wraps a scrolling view and passes
 * over other objects. The wrapper holds no text or selection of its own: it answers from the live
 * view, and selection changes go back through the view's setSelection, which clamps and announces
 * them. Offsets index the view's plainText().
 */
#include "TeleprompterScriptAccessibility.h"

#include "TeleprompterScrollingTextView.h"

#include <QAccessibleWidget>

#include <algorithm>

namespace {

class ScriptAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ScriptAccessible(TeleprompterScrollingTextView *view) : QAccessibleWidget(view, QAccessible::EditableText) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        state.focusable = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        // The value is the whole script; the other kinds stay the widget's own.
        return kind == QAccessible::Value ? view()->plainText() : QAccessibleWidget::text(kind);
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The base class offers only its own interfaces; without this cast clients could not reach
        // the text methods below.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    void selection(int index, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // There is at most one selection, index 0. Anchor 9 with cursor 4, as a backward drag
        // leaves them, is reported as 4 to 9.
        if (index != 0 || selectionCount() == 0)
            return;
        *startOffset = std::min(view()->selectionAnchor(), view()->cursorPosition());
        *endOffset = std::max(view()->selectionAnchor(), view()->cursorPosition());
    }
    int selectionCount() const override { return view()->selectionAnchor() != view()->cursorPosition() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { view()->setSelection(startOffset, endOffset); }
    void removeSelection(int index) override
    {
        // Collapses the selection onto the cursor, which keeps its place.
        if (index == 0)
            view()->setSelection(view()->cursorPosition(), view()->cursorPosition());
    }
    void setSelection(int index, int startOffset, int endOffset) override
    {
        if (index == 0)
            view()->setSelection(startOffset, endOffset);
    }

    int cursorPosition() const override { return view()->cursorPosition(); }
    void setCursorPosition(int position) override
    {
        view()->setSelection(position, position);
        // Scrolls to the cursor as the view clamped it, not to the raw argument.
        view()->ensureVisible(view()->cursorPosition());
    }

    QString text(int startOffset, int endOffset) const override
    {
        const QString &all = view()->plainText();
        const int start = std::clamp(startOffset, 0, int(all.size()));
        // A negative end means the end of the text, and an end before the start gives an empty
        // string: on 10 characters, (4, -1) yields 4 to 10, while (7, 3) has its end raised to 7.
        const int end = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, start, int(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(view()->plainText().size()); }

    QRect characterRect(int offset) const override
    {
        const QRect local = view()->characterRect(offset).toAlignedRect();
        // A null rectangle is returned unmapped, so it is not turned into a place on the screen.
        if (local.isNull())
            return {};
        return QRect(view()->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return view()->offsetAt(QPointF(view()->viewport()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int startIndex, int) override { view()->ensureVisible(startIndex); }
    // One font and colour over the whole script: no runs to report.
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    TeleprompterScrollingTextView *view() const { return static_cast<TeleprompterScrollingTextView *>(widget()); }
};

QAccessibleInterface *scriptInterface(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<TeleprompterScrollingTextView *>(object))
        return new ScriptAccessible(view);
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

} // namespace

namespace TeleprompterScriptAccessibility {

void install()
{
    // A function-local static runs its initialiser once, so making further views does not register
    // the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(scriptInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace TeleprompterScriptAccessibility
