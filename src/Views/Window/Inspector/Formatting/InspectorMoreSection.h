#pragma once

#include <QWidget>

class AppState;
struct InspectorViewState;

namespace InspectorControls {
class StepperRow;
class ToggleRow;
} // namespace InspectorControls

// The More sub-tab: the "Paragraph Behavior" card with keep lines together,
// keep with next, widow / orphan control and hyphenation. A switch posts its
// new state, the stepper its new value, one metric per post.
class InspectorMoreSection final : public QWidget {
    Q_OBJECT
public:
    InspectorMoreSection(const AppState *appState, InspectorViewState *state, QWidget *parent = nullptr);

    void refresh();

    InspectorControls::ToggleRow *keepLinesTogether() const { return m_keepLines; }
    InspectorControls::ToggleRow *keepWithNext() const { return m_keepWithNext; }
    InspectorControls::ToggleRow *widowControl() const { return m_widow; }
    InspectorControls::StepperRow *hyphenation() const { return m_hyphenation; }

private:
    const AppState *m_appState;
    InspectorViewState *m_state;
    InspectorControls::ToggleRow *m_keepLines;
    InspectorControls::ToggleRow *m_keepWithNext;
    InspectorControls::ToggleRow *m_widow;
    InspectorControls::StepperRow *m_hyphenation;
};
