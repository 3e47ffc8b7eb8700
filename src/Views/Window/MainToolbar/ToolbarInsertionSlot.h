#pragma once

#include "ToolbarDropArea.h"

// A thin drop place between two tiles of the field, or the wider one with a
// plus after the last tile; it lights up while a drag hovers over it.
class ToolbarInsertionSlot final : public ToolbarDropArea {
    Q_OBJECT
public:
    ToolbarInsertionSlot(MainToolbarCustomizationView *view, qsizetype index, bool isEndSlot, QWidget *parent = nullptr);

    bool isEndSlot() const { return m_isEndSlot; }
    bool isActive() const { return m_isActive; }
    void setActive(bool active);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isEndSlot;
    bool m_isActive = false;
};
