#pragma once

#include <QWidget>

class PaneGlowControlButton;
class PaneNavigationController;

// Back and forward over a pane's history. Each button is enabled only when
// there is somewhere to go, and tests that again when clicked.
class PaneHistoryControls final : public QWidget {
    Q_OBJECT
public:
    explicit PaneHistoryControls(PaneNavigationController *navigation, QWidget *parent = nullptr);

    PaneGlowControlButton *backButton() const { return m_back; }
    PaneGlowControlButton *forwardButton() const { return m_forward; }

private:
    void refresh();

    PaneNavigationController *m_navigation;
    PaneGlowControlButton *m_back;
    PaneGlowControlButton *m_forward;
};
