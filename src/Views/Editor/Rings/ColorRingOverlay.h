#pragma once

#include "PickerRingOverlay.h"

class ColorRingController;
struct CodableRGBAColor;

// The colour ring's panel, centred 120 points above the caret's line: the
// palette's swatches, each numbered by its column. A click on a swatch selects
// it and colours the text at once.
class ColorRingOverlay final : public PickerRingOverlay {
    Q_OBJECT
public:
    ColorRingOverlay(ColorRingController *controller, QWidget *host);

    // Where the panel's centre goes in an area of `area`, for the caret line `cursorRect`.
    static QPointF computeHUDPosition(const QSizeF &area, const QRectF &cursorRect);
    // The ink of a swatch's number: dark on light swatches, light on the others.
    static QColor numberInk(const CodableRGBAColor &swatch);
    // The swatch as drawn, each component held to 0…1.
    static QColor drawnColor(const CodableRGBAColor &swatch);

protected:
    QList<int> rowLengths() const override;
    QPointF hudCenter(const QSizeF &area) const override;
    void paintSlot(QPainter &painter, const QRectF &cell, int row, int column, bool selected) const override;
    void clickSlot(int row, int column) override;
    QString openSettingsNotification() const override;

private:
    ColorRingController *m_colorRing;
};
