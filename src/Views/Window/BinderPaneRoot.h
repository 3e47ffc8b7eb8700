#pragma once

#include "SidePaneSurface.h"

class AppState;
class BinderView;
class QuillsteadProjectSearchModel;

// The left-hand pane of the workspace: the binder on its pane surface.
class BinderPaneRoot final : public SidePaneSurface {
    Q_OBJECT
public:
    BinderPaneRoot(AppState *appState, QuillsteadProjectSearchModel *projectSearch, QWidget *parent = nullptr);

    BinderView *binder() const { return m_binder; }
    // Gives the binder's list the keyboard focus, bringing its window forward.
    void focusBinder();

private:
    BinderView *m_binder = nullptr;
};
