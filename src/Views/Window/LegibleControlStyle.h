#pragma once

#include <QProxyStyle>

class QAbstractButton;

// Wraps the application's style where its controls would not read: an
// unticked box is outlined at 3:1 against both the box and what is around it
// (the desktop styles draw it a shade off the window, which on a dark window
// is no box at all), and the chosen button of a segmented row is filled in
// the highlight colour with its text in a colour that reads there, so the
// choice shows at a glance. A toolbar is drawn in tiles (PaintInTiles), which
// keeps its long lines from waiting on the raster engine's threads.
class LegibleControlStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // Takes over `base`.
    explicit LegibleControlStyle(QStyle *base);

    // Wraps the application's style once; later calls keep it.
    static void installOnApplication();
    // Marks a checkable button as one segment of a row of choices.
    static void markAsSegment(QAbstractButton *button);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
