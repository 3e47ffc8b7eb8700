#pragma once

#include "SidePaneHost.h"

class AppState;
class BinderView;
class QuillsteadProjectSearchModel;
class SplitPaneLayoutModel;

// The left-hand pane of the workspace: the binder in a side pane host.
class BinderPaneRoot final : public SidePaneHost {
    Q_OBJECT
public:
    BinderPaneRoot(AppState *appState, SplitPaneLayoutModel *paneLayout, QuillsteadProjectSearchModel *projectSearch,
                   QWidget *parent = nullptr);

    static Config config();

    BinderView *binder() const { return m_binder; }

private:
    BinderView *m_binder;
};
