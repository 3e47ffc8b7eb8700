#pragma once

#include "PickerRingOverlay.h"

class BulletRingController;
struct CustomBullet;

// The bullet ring's panel, centred 80 points below the caret's line: the first
// twelve custom bullets, each numbered by its column, or "No bullets yet". A
// click on a bullet selects it and applies it at once.
class BulletRingOverlay final : public PickerRingOverlay {
    Q_OBJECT
public:
    BulletRingOverlay(BulletRingController *controller, QWidget *host);

    // Where the panel's centre goes in an area of `area`, for the caret line `cursorRect`.
    static QPointF computeHUDPosition(const QSizeF &area, const QRectF &cursorRect);
    // A coloured bullet's colour at 0.3 of its opacity; else a faint white.
    static QColor bulletFillColor(const CustomBullet &bullet);

protected:
    QList<int> rowLengths() const override;
    QPointF hudCenter(const QSizeF &area) const override;
    void paintSlot(QPainter &painter, const QRectF &cell, int row, int column, bool selected) const override;
    void clickSlot(int row, int column) override;
    QString openSettingsNotification() const override;
    QString emptyText() const override;

private:
    BulletRingController *m_bulletRing;
};
