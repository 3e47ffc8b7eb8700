#pragma once

#include <QPointer>
#include <QWidget>

// The process-wide weak holder of the binder's focus target: the widget that
// takes the keyboard when focus moves "to the binder". The binder list
// registers itself when it is built and each time it is shown, so with more
// than one binder the last one shown wins; the holder empties when that
// widget goes away.
class BinderFocusController final {
public:
    BinderFocusController() = delete;

    static QWidget *focusView() { return s_focusView; }
    static void setFocusView(QWidget *view) { s_focusView = view; }

    // Brings the target's window forward and gives the target the keyboard.
    // A target not shown yet (its pane is just being expanded) takes it on the
    // next turn of the event loop. Nothing happens without a target, or with
    // one in no window.
    static void giveFocus();

private:
    static inline QPointer<QWidget> s_focusView;
};
