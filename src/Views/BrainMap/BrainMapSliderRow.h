#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

// One slider row of the brain map's settings: the title in a 64-wide column
// (wider where the font needs it),
// a continuous slider over a closed range and the value printf-formatted in a
// 38-wide column. The slider writes on every move by the user; a value outside
// the range puts the knob at the nearer end while the text shows the value
// itself, and nothing is written until the user moves the knob.
class BrainMapSliderRow final : public QWidget {
    Q_OBJECT
public:
    // The slider's integer steps across the range.
    static constexpr int steps = 1000;

    BrainMapSliderRow(const QString &title, double minimum, double maximum, const char *format,
                      std::function<double()> read, std::function<void(double)> write, QWidget *parent = nullptr);

    QString title() const;
    // The title column: 64 wide, or as wide as the panel's widest title needs.
    int titleAdvance() const;
    void setTitleWidth(int width);
    QSlider *slider() const { return m_slider; }
    QLabel *valueLabel() const { return m_value; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    // Shows the value read now.
    void refresh();

    // The knob position of a value: the nearer end outside the range, the
    // low end for a value that is not a number.
    static int position(double value, double minimum, double maximum);

private:
    QLabel *m_title;
    QSlider *m_slider;
    QLabel *m_value;
    double m_minimum;
    double m_maximum;
    const char *m_format;
    std::function<double()> m_read;
    std::function<void(double)> m_write;
};
