#pragma once

#include "SidePaneHost.h"

class AppState;
class InspectorView;
class SplitPaneLayoutModel;

// The right-hand pane of the workspace: the inspector's title row over the
// inspector, in a side pane host.
class InspectorPaneRoot final : public SidePaneHost {
    Q_OBJECT
public:
    InspectorPaneRoot(AppState *appState, SplitPaneLayoutModel *paneLayout, QWidget *parent = nullptr);

    static Config config();

    InspectorView *inspector() const { return m_inspector; }

private:
    InspectorView *m_inspector = nullptr;
};
