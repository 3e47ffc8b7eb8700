/*
 * Puts a sub-tab picker over three sections and shows one of them at a time. The chosen tab lives
 * in InspectorViewState: a click writes it there and calls refresh(), which sets the picker, the
 * visibility and the contents from it. A tab change made elsewhere in the state therefore shows at
 * the next refresh().
 */
#include "InspectorTextPage.h"

#include "InspectorImageCards.h"
#include "InspectorLayoutSection.h"
#include "InspectorMoreSection.h"
#include "InspectorStyleSection.h"

#include "Views/Window/Inspector/InspectorTabPicker.h"
#include "Views/Window/Inspector/InspectorViewState.h"

#include <QVBoxLayout>

namespace {

// Gives the label order and also maps a picker index to its tab and back, so index 1 means layout.
const QList<InspectorTextTab> textTabs{InspectorTextTab::style, InspectorTextTab::layout, InspectorTextTab::more};

} // namespace

InspectorTextPage::InspectorTextPage(const AppState *appState, InspectorViewState *state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    QStringList labels;
    for (InspectorTextTab tab : textTabs)
        labels.append(InspectorTabs::rawValue(tab));
    m_subTabs = new InspectorTabPicker(labels, tr("Text Tabs"), this);
    layout->addWidget(m_subTabs);
    // Made before the style and layout sections because both take this pointer.
    m_imageCards = new InspectorImageCards(appState, this);
    m_style = new InspectorStyleSection(appState, state, m_imageCards, this);
    m_layout = new InspectorLayoutSection(appState, state, m_imageCards, this);
    m_more = new InspectorMoreSection(appState, state, this);
    for (QWidget *section : {static_cast<QWidget *>(m_style), static_cast<QWidget *>(m_layout), static_cast<QWidget *>(m_more)})
        layout->addWidget(section);
    connect(m_subTabs, &InspectorTabPicker::currentIndexChanged, this, [this](int index) {
        m_state->textTab = textTabs.value(index);
        refresh();
    });
    // Hides the two sections that are not chosen; until this call none has been hidden.
    refresh();
}

void InspectorTextPage::refresh()
{
    m_subTabs->setCurrentIndex(int(textTabs.indexOf(m_state->textTab)));
    m_style->setVisible(m_state->textTab == InspectorTextTab::style);
    m_layout->setVisible(m_state->textTab == InspectorTextTab::layout);
    m_more->setVisible(m_state->textTab == InspectorTextTab::more);
    switch (m_state->textTab) {
    case InspectorTextTab::style:
        m_style->refresh();
        break;
    case InspectorTextTab::layout:
        m_layout->refresh();
        break;
    case InspectorTextTab::more:
        m_more->refresh();
        break;
    }
}
