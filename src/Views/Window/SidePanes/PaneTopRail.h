#pragma once

#include "PaneRailBackground.h"

#include <QWidget>

class PaneGlowControlButton;

// The bar across the top of a side pane, 38 points high: the leading
// content on the left and, while launched content shows, "Close file" at the
// right end.
class PaneTopRail final : public QWidget {
    Q_OBJECT
public:
    static constexpr int railHeight = 38;

    explicit PaneTopRail(QWidget *leadingContent, QWidget *parent = nullptr);

    void setShowsClose(bool shows);
    bool showsClose() const;
    PaneGlowControlButton *closeButton() const { return m_close; }

    // The rail lies at the top of a rounded track: its fill keeps to the
    // track's top corners.
    void setTopCornerRadius(double radius);
    void setLook(const PaneRailLook &look);
    const PaneRailLook &look() const { return m_look; }

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PaneGlowControlButton *m_close;
    PaneRailLook m_look;
    double m_topCornerRadius = 0;
};
