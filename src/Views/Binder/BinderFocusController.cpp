#include "BinderFocusController.h"

#include "Platform/Widgets/WindowOrdering.h"

#include <QTimer>

namespace {

void focusNow(QWidget *view)
{
    WindowOrdering::makeKeyAndOrderFront(view->window());
    view->setFocus(Qt::ShortcutFocusReason);
}

} // namespace

void BinderFocusController::giveFocus()
{
    QWidget *view = s_focusView;
    // A widget without a parent is its own window, and no binder lives alone.
    if (!view || view->isWindow())
        return;
    if (view->isVisible()) {
        focusNow(view);
        return;
    }
    QTimer::singleShot(0, view, [view] { focusNow(view); });
}
