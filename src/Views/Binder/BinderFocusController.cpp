#include "BinderFocusController.h"

#include "Platform/Widgets/WindowOrdering.h"

#include <QAbstractScrollArea>
#include <QTimer>

namespace {

void focusNow(QWidget *view)
{
    WindowOrdering::makeKeyAndOrderFront(view->window());
    // A jump by command is a keyboard move: the current row shows its ring
    // at once, as after an arrow key, also where the list had the focus
    // already (taken by the mouse, which shows none).
    view->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    view->setFocus(Qt::ShortcutFocusReason);
    if (auto *scrolling = qobject_cast<QAbstractScrollArea *>(view))
        scrolling->viewport()->update();
}

} // namespace

QWidget *BinderFocusController::shownTarget()
{
    QWidget *view = s_focusView;
    if (view && view->isVisible())
        return view;
    QWidget *standIn = s_standIn;
    return view && standIn && standIn->isVisible() && standIn->window() == view->window() ? standIn : nullptr;
}

void BinderFocusController::giveFocus()
{
    QWidget *view = s_focusView;
    // A widget without a parent is its own window, and no binder lives alone.
    if (!view || view->isWindow())
        return;
    if (QWidget *shown = shownTarget()) {
        focusNow(shown);
        return;
    }
    QTimer::singleShot(0, view, [view] {
        QWidget *shown = shownTarget();
        focusNow(shown ? shown : view);
    });
}
