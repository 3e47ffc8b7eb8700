#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointF>

class QVariantAnimation;

// The round hover bubble of a pane's bottom rail, 27 points across: glass,
// an inner fill, a light ring and a tint ring around a symbol. Under the
// pointer it grows to 1.08, brightens at once and leans up to 2 points
// towards the pointer; leaving, it eases back. The title is its tooltip and
// accessible name; a click in the circle runs its action.
class PaneBubbleButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal bubbleSide = 27;
    // Room around the circle for the scale, lean and shadows.
    static constexpr int itemSide = 37;

    // The colours and strengths of one state.
    struct Look {
        QString symbol;
        QColor tint;
        double innerFillOpacity;
        double tintRingOpacity;
        double tintRingWidth;
        double tintGlowOpacity;
    };

    explicit PaneBubbleButton(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    bool isHovering() const { return m_hovering; }
    QPointF offset() const { return m_offset; }

    // The lean for a pointer at `position` in the bubble's own 27-point square.
    static QPointF leanTowards(const QPointF &position);

    virtual Look look(bool hovering) const = 0;

    QSize sizeHint() const override { return {itemSide, itemSide}; }

protected:
    bool hitButton(const QPoint &position) const override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void lean(const QPointF &itemPosition);
    void animateOffset(const QPointF &target, int durationMs);

    bool m_hovering = false;
    QPointF m_offset;
    QVariantAnimation *m_offsetAnimation = nullptr;
};
