#pragma once

#include "PaneRailBackground.h"

#include <QWidget>

// The bar across the bottom of a side pane, 44 points high, with rounded
// bottom corners, a faint inner border and its content in the middle.
class PaneBottomRail final : public QWidget {
    Q_OBJECT
public:
    static constexpr int railHeight = 44;
    static constexpr double cornerRadius = 14;

    explicit PaneBottomRail(QWidget *content, QWidget *parent = nullptr);

    void setLook(const PaneRailLook &look);
    const PaneRailLook &look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PaneRailLook m_look;
};
