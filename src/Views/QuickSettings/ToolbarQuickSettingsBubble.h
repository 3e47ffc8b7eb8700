#pragma once

#include <QAbstractButton>
#include <QPointF>

class QPainter;
class QVariantAnimation;

// The round glass quick-settings button of a toolbar: 26 points across inside
// a 28-point item, with its pane's symbol in the middle in the toolbar's text
// colour, so the three are told apart. It shows whether its overlay is open
// (stronger accent fill, rings and shadow), grows to 1.08 under the pointer
// and leans up to 2 points towards it. Its title is its tooltip and
// accessible name; a click toggles the overlay it stands for.
class ToolbarQuickSettingsBubble final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int itemSide = 28;
    static constexpr qreal bubbleSide = 26;

    static constexpr int symbolSide = 14;

    // `symbol` names a system symbol ("sidebar.left").
    ToolbarQuickSettingsBubble(const QString &title, const QString &symbol, QWidget *parent = nullptr);
    QString symbol() const { return m_symbol; }

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    bool isHovering() const { return m_hovering; }
    // The current lean towards the pointer, at most 2 points each way.
    QPointF offset() const { return m_offset; }

    // The lean for a pointer at `position` in the bubble's own coordinates.
    static QPointF leanTowards(const QPointF &position);

    QSize sizeHint() const override { return {itemSide, itemSide}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void paintBubble(QPainter &painter) const;
    void animateOffset(const QPointF &target, int durationMs);

    QString m_symbol;
    bool m_open = false;
    bool m_hovering = false;
    QPointF m_offset;
    QVariantAnimation *m_offsetAnimation = nullptr;
};
