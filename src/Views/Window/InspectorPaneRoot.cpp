/*
 * Stacks the title row over the inspector view with no margins or gap, so together they fill the
 * pane.
 */
#include "InspectorPaneRoot.h"

#include "Inspector/InspectorTabPicker.h"
#include "Inspector/InspectorView.h"

#include <QVBoxLayout>

InspectorPaneRoot::InspectorPaneRoot(AppState *appState, QWidget *parent)
    : SidePaneSurface(QStringLiteral("inspector"), parent)
{
    setObjectName(QStringLiteral("InspectorPaneRoot"));
    setAccessibleName(tr("Inspector"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new InspectorChromeTitle(this));
    m_inspector = new InspectorView(appState, this);
    // Stretch 1 gives the inspector the height the title row leaves.
    layout->addWidget(m_inspector, 1);
}
