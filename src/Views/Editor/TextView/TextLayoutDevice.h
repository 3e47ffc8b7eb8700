#pragma once

#include <QPaintDevice>
#include <QPointer>
#include <QWidget>

#include <array>

// The device a text view's document is laid out for: it answers with the
// view's viewport's resolution and pixel ratio, read once and again on
// refresh(). The layout asks for the resolution several times for every
// paragraph it moves, and a widget looks it up through its screen, walking
// its parents, every time; in a long note that was a sixth of a keystroke.
class TextLayoutDevice final : public QPaintDevice {
public:
    explicit TextLayoutDevice(QWidget *viewport);

    // Call when the viewport may be on another screen.
    void refresh();

    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QPointer<QWidget> m_viewport;
    std::array<int, PdmDevicePixelRatioScaled + 1> m_metrics{};
};
