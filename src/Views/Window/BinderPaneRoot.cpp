/*
 * Fills a side pane surface edge to edge with a binder view and moves the keyboard into its list
 * on request.
 */
#include "BinderPaneRoot.h"

#include "Platform/Widgets/WindowOrdering.h"
#include "Views/Binder/BinderListView.h"
#include "Views/Binder/BinderView.h"

#include <QVBoxLayout>

BinderPaneRoot::BinderPaneRoot(AppState *appState, QuillsteadProjectSearchModel *projectSearch, QWidget *parent)
    : SidePaneSurface(QStringLiteral("binder"), parent)
{
    setObjectName(QStringLiteral("BinderPaneRoot"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_binder = new BinderView(appState, projectSearch, true, this);
    layout->addWidget(m_binder);
}

void BinderPaneRoot::focusBinder()
{
    // A hidden pane returns before its window is raised, so neither window order nor focus
    // changes.
    if (!isVisible())
        return;
    WindowOrdering::makeKeyAndOrderFront(window());
    m_binder->listView()->setFocus(Qt::ShortcutFocusReason);
}
