#pragma once

#include <QWidget>

class ThreePaneSplitter;

// The grip of one divider: a 1-point line with a hit area of 4 points on
// each side, as tall as the split view. Dragging it moves its divider.
class SplitDividerHandle final : public QWidget {
    Q_OBJECT
public:
    SplitDividerHandle(ThreePaneSplitter *splitter, int divider);

    int divider() const { return m_divider; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ThreePaneSplitter *m_splitter;
    int m_divider;
    // Where in the handle the drag began, relative to the divider line.
    double m_grabOffset = 0;
    bool m_dragging = false;
};
