#include "InspectorPaneRoot.h"

InspectorPaneRoot::InspectorPaneRoot(QWidget *parent) : SidePaneSurface(QStringLiteral("inspector"), parent)
{
    setObjectName(QStringLiteral("InspectorPaneRoot"));
    setAccessibleName(tr("Inspector"));
}
