#pragma once

#include <QWidget>

class AppState;
class InspectorImageCards;
class InspectorLayoutSection;
class InspectorMoreSection;
class InspectorStyleSection;
class InspectorTabPicker;
struct InspectorViewState;

// The Text tab: the Style, Layout and More sub-tab bar over the chosen
// section. Only the shown section follows each snapshot; another catches up
// when it is chosen.
class InspectorTextPage final : public QWidget {
    Q_OBJECT
public:
    InspectorTextPage(const AppState *appState, InspectorViewState *state, QWidget *parent = nullptr);

    void refresh();

    InspectorTabPicker *subTabs() const { return m_subTabs; }
    InspectorStyleSection *styleSection() const { return m_style; }
    InspectorLayoutSection *layoutSection() const { return m_layout; }
    InspectorMoreSection *moreSection() const { return m_more; }

private:
    InspectorViewState *m_state;
    InspectorTabPicker *m_subTabs;
    InspectorImageCards *m_imageCards;
    InspectorStyleSection *m_style;
    InspectorLayoutSection *m_layout;
    InspectorMoreSection *m_more;
};
