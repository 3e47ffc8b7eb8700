#pragma once

#include "State/Appearance/CodableRGBAColor.h"

#include <QAbstractButton>

// One preset of the presets row: a 24-point circle in the preset's tint
// (drawn clamped). The active one is larger (1.08) with a tint ring and a
// tinted shadow; the others carry a faint white ring. Its tooltip is the
// preset's name.
class PanePresetBubble final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal bubbleSide = 24;
    static constexpr int itemSide = 32;

    explicit PanePresetBubble(QWidget *parent = nullptr);

    void setPreset(const QString &name, const CodableRGBAColor &tint, bool active);
    bool isActive() const { return m_active; }
    QColor tint() const { return m_tint; }
    double scale() const { return m_active ? 1.08 : 1.0; }

    QSize sizeHint() const override { return {itemSide, itemSide}; }

signals:
    void contextMenuRequested(const QPoint &globalPosition);

protected:
    bool hitButton(const QPoint &position) const override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_tint;
    bool m_active = false;
};
