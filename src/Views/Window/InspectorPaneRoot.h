#pragma once

#include "SidePaneSurface.h"

// The right-hand pane of the workspace. Until the inspector exists it is an
// empty pane surface.
class InspectorPaneRoot final : public SidePaneSurface {
    Q_OBJECT
public:
    explicit InspectorPaneRoot(QWidget *parent = nullptr);
};
