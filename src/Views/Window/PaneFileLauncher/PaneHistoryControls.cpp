/*
 * Ties two buttons to a pane's navigation controller: clicks go straight to the controller, and
 * its signals come back to refresh, which sets what is enabled. The buttons keep no history state
 * of their own.
 */
#include "PaneHistoryControls.h"

#include "Views/Window/SidePanes/PaneGlowControlButton.h"

#include "State/Panes/PaneNavigationController.h"

#include <QHBoxLayout>

PaneHistoryControls::PaneHistoryControls(PaneNavigationController *navigation, QWidget *parent)
    : QWidget(parent), m_navigation(navigation)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The buttons' glow margins already part the circles.
    row->setSpacing(0);
    m_back = new PaneGlowControlButton(QStringLiteral("chevron.left"), tr("Back"), this);
    m_forward = new PaneGlowControlButton(QStringLiteral("chevron.right"), tr("Forward"), this);
    row->addWidget(m_back);
    row->addWidget(m_forward);
    connect(m_back, &QAbstractButton::clicked, navigation, &PaneNavigationController::goBack);
    connect(m_forward, &QAbstractButton::clicked, navigation, &PaneNavigationController::goForward);
    // Both signals matter: a move through an unchanged history alters what can be reached just as
    // a change of the history does.
    connect(navigation, &PaneNavigationController::historyChanged, this, &PaneHistoryControls::refresh);
    connect(navigation, &PaneNavigationController::currentIndexChanged, this, &PaneHistoryControls::refresh);
    // The controller may already have a history, and no signal announces it.
    refresh();
}

void PaneHistoryControls::refresh()
{
    m_back->setEnabled(m_navigation->canGoBack());
    m_forward->setEnabled(m_navigation->canGoForward());
}
