/*
 * Passes changes of the page width, the visibility preferences and the pane locks on to the split
 * view controller. Each of them, and construction itself, runs updateSplitController, which sets
 * the editor minimum and then synchronises the visibility. Resizes only set the controller's
 * geometry.
 */
#include "QuillsteadRootSplitContainer.h"

#include "QuillsteadSplitViewController.h"

#include "Platform/UserDefaults.h"
#include "State/Panes/SplitPaneLayoutModel.h"
#include "State/Settings/SettingsKeyRegistry.h"
#include "Utilities/Painting/SplitLayoutEngine.h"

#include <QResizeEvent>

#include <cmath>

namespace {

// The split view reaches this far above the container's top edge.
constexpr int topOverhang = 2;

bool updatesSplitView(const QString &key)
{
    return key == QLatin1String("settings.appearance.editorPageWidth")
        || key == SettingsKeyRegistry::binderVisible || key == SettingsKeyRegistry::inspectorVisible;
}

} // namespace

QuillsteadRootSplitContainer::QuillsteadRootSplitContainer(QuillsteadSplitViewController *splitController,
                                                           SplitPaneLayoutModel *paneLayout, QWidget *parent)
    : QWidget(parent), m_splitController(splitController), m_paneLayout(paneLayout)
{
    // As a child, the controller is deleted with the container.
    splitController->setParent(this);
    const auto update = [this] { updateSplitController(QuillsteadSplitViewController::storedEditorPageWidth()); };
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [update](const QString &key) {
        if (updatesSplitView(key))
            update();
    });
    connect(paneLayout, &SplitPaneLayoutModel::binderLockedChanged, this, update);
    connect(paneLayout, &SplitPaneLayoutModel::editorLockedChanged, this, update);
    connect(paneLayout, &SplitPaneLayoutModel::inspectorLockedChanged, this, update);
    update();
}

void QuillsteadRootSplitContainer::updateSplitController(double editorPageWidth)
{
    if (!m_splitController)
        return;
    const double minimum = SplitLayoutEngine::editorMinimumWidth(editorPageWidth);
    const bool editorLocked = m_paneLayout && m_paneLayout->editorLocked();
    // Differences of half a point or less are ignored: from 600, a new minimum of 600.4 changes
    // nothing, while 640 is set and asks for the dividers to be placed afresh.
    if (!editorLocked && std::fabs(m_splitController->editorMinimumThickness() - minimum) > 0.5) {
        m_splitController->setEditorMinimumThickness(minimum);
        m_splitController->setNeedsInitialSplitLayout(true);
    }
    // Unforced, so the dividers move only if the visibility differs from what was last applied.
    m_splitController->synchronizePaneVisibilityWithDefaults(false);
}

void QuillsteadRootSplitContainer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The added height makes up for the upward shift, so the bottom edges still meet.
    if (m_splitController)
        m_splitController->setGeometry(0, -topOverhang, width(), height() + topOverhang);
}
