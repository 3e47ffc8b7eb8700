#pragma once

#include "QuickSettingsBinding.h"

#include <QAbstractButton>
#include <QPointF>
#include <QSizeF>

class QVariantAnimation;

// The on/off switch of a shield: a glass capsule, green when on and red when
// off, with no text of its own. A click flips the bound value; the pill keeps
// no copy of it. Under the pointer it grows to 1.06, its rim and shadow
// strengthen and it leans up to 2 points sideways and 1.5 up or down towards
// the pointer. The caller sets its tooltip and accessible name.
class ShieldQuickTogglePill final : public QAbstractButton {
    Q_OBJECT
public:
    // Room around the capsule for the scale, lean and shadow.
    static constexpr int margin = 8;

    ShieldQuickTogglePill(QuickSettingsBinding<bool> isOn, QSizeF capsuleSize, QWidget *parent = nullptr);

    bool isOn() const;
    QSizeF capsuleSize() const { return m_capsuleSize; }
    bool isHovering() const { return m_hovering; }
    QPointF offset() const { return m_offset; }
    // Scale about the centre: 1.06 while hovering, easing back after.
    double scale() const { return 1.0 + 0.06 * m_hoverProgress; }
    // The capsule's rectangle at rest, in widget coordinates.
    QRectF capsuleRect() const;

    // The lean for a pointer at `position` in the capsule's own coordinates.
    static QPointF leanTowards(const QPointF &position, const QSizeF &size);

    // The look of one state, for painting and checking.
    struct Look {
        QColor base;
        QColor tint;
        double rimOpacity;
        double rimWidth;
        double shadowOpacity;
        double shadowRadius;
    };
    static Look look(bool on, bool hovering);
    // Between the resting (0) and hovered (1) looks, while it eases back.
    static Look look(bool on, double hoverProgress);

    QSize sizeHint() const override;

signals:
    // After a click wrote the opposite value.
    void flipped();

protected:
    bool hitButton(const QPoint &position) const override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void lean(const QPointF &widgetPosition);
    void animateHover(const QPointF &offset, double progress, int durationMs);

    QuickSettingsBinding<bool> m_isOn;
    QSizeF m_capsuleSize;
    bool m_hovering = false;
    QPointF m_offset;
    double m_hoverProgress = 0;
    QVariantAnimation *m_hoverAnimation = nullptr;
    QPointF m_startOffset;
    QPointF m_targetOffset;
    double m_startProgress = 0;
    double m_targetProgress = 0;
};
