#include "QuickSettingsToolbarConfigurator.h"

#include "ToolbarQuickSettingsBubble.h"

#include "Views/Window/MainToolbar/QuillsteadToolbarConfigurator.h"

#include <QAction>
#include <QLayout>
#include <QMainWindow>
#include <QToolBar>

namespace {

QWidget *flexibleSpace(QWidget *parent)
{
    auto *space = new QWidget(parent);
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return space;
}

} // namespace

QuickSettingsToolbarConfigurator::QuickSettingsToolbarConfigurator(Identifiers identifiers, QObject *parent)
    : QObject(parent), m_identifiers(std::move(identifiers))
{
}

void QuickSettingsToolbarConfigurator::attachToolbarIfNeeded(QMainWindow *window)
{
    if (!window || m_toolbar)
        return;
    auto *toolbar = new QToolBar(window);
    toolbar->setObjectName(m_identifiers.toolbar);
    toolbar->setWindowTitle(tr("Editor Quick Settings"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // No customisation: no menu to hide it, no moving it.
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    toolbar->toggleViewAction()->setEnabled(false);

    auto *bubble = new ToolbarQuickSettingsBubble(tr("Main Editor Quick Settings"),
                                                  QuillsteadToolbarConfigurator::bubbleSymbol(QuickSettingsPane::editor), toolbar);
    bubble->setObjectName(m_identifiers.quickSettingsItem);
    // The item's label and tool tip stand over the bubble's own title.
    bubble->setToolTip(tr("Editor Quick Settings"));
    bubble->setAccessibleName(tr("Editor Quick Settings"));
    bubble->setOpen(m_open);
    connect(bubble, &QAbstractButton::clicked, this, &QuickSettingsToolbarConfigurator::toggled);

    toolbar->addWidget(flexibleSpace(toolbar));
    toolbar->addWidget(bubble);
    toolbar->addWidget(flexibleSpace(toolbar));
    window->addToolBar(Qt::TopToolBarArea, toolbar);
    // Made while the window is being shown, it is not among the children
    // shown with it, and the window is laid out around it at once.
    toolbar->show();
    window->layout()->activate();
    m_toolbar = toolbar;
    m_bubble = bubble;
}

void QuickSettingsToolbarConfigurator::setOpen(bool open)
{
    m_open = open;
    if (m_bubble)
        m_bubble->setOpen(open);
}
