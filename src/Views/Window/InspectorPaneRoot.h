#pragma once

#include "SidePaneSurface.h"

class AppState;
class InspectorView;

// The right-hand pane of the workspace: the inspector's title row over the
// inspector, on the pane's surface.
class InspectorPaneRoot final : public SidePaneSurface {
    Q_OBJECT
public:
    explicit InspectorPaneRoot(AppState *appState, QWidget *parent = nullptr);

    InspectorView *inspector() const { return m_inspector; }

private:
    InspectorView *m_inspector;
};
