#pragma once

#include "PaneBubbleButton.h"

// The rail bubble that shows and toggles a pane's width lock: an open lock
// in the accent colour, or a closed one in red. Its action is the host's
// toggle, which then hands it the new state.
class PaneLockBubble final : public PaneBubbleButton {
    Q_OBJECT
public:
    PaneLockBubble(const QString &title, bool isLocked, QWidget *parent = nullptr);

    bool isLocked() const { return m_isLocked; }
    void setLocked(bool locked, const QString &title);

    Look look(bool hovering) const override;
    // The circle's fill: the tint at the inner-fill opacity.
    QColor innerFill(bool hovering) const;

private:
    bool m_isLocked;
};
