#pragma once

#include "SidePaneSurface.h"

class AppState;
class QuillsteadProjectSearchModel;
class SplitPaneLayoutModel;

// The left-hand pane of the workspace, on its pane surface.
class BinderPaneRoot final : public SidePaneSurface {
    Q_OBJECT
public:
    BinderPaneRoot(AppState *appState, SplitPaneLayoutModel *paneLayout, QuillsteadProjectSearchModel *projectSearch,
                   QWidget *parent = nullptr);
};
