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
    // What the binder's pane shows over the binder (a note or PDF launched
    // into it), which takes the keyboard in the binder's place; none when the
    // pane shows the binder.
    static void setStandIn(QWidget *standIn) { s_standIn = standIn; }

    // Brings the target's window forward and gives the target the keyboard,
    // or its stand-in while that is shown in the same window instead. A
    // target not shown yet (its pane is just being expanded) takes it on the
    // next turn of the event loop. Nothing happens without a target, or with
    // one in no window.
    static void giveFocus();

private:
    // The target, or its stand-in, when shown.
    static QWidget *shownTarget();

    static inline QPointer<QWidget> s_focusView;
    static inline QPointer<QWidget> s_standIn;
};
