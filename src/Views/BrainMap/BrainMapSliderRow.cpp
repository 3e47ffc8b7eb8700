/*
 * Binds a slider, which knows only whole steps, to a floating-point setting reached through two
 * functions. A move by the user turns the step into a value and passes it to m_write; refresh()
 * takes the value from m_read and turns it back into a step with position(). The constructor ends
 * with a refresh, so m_read must already work while the row is being built.
 */
#include "BrainMapSliderRow.h"

#include "BrainMapPanelHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

BrainMapSliderRow::BrainMapSliderRow(const QString &title, double minimum, double maximum, const char *format,
                                     std::function<double()> read, std::function<void(double)> write,
                                     QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(title))
    , m_slider(new QSlider(Qt::Horizontal))
    , m_value(new QLabel)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_format(format)
    , m_read(std::move(read))
    , m_write(std::move(write))
{
    setAccessibleName(title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    QFont titleFont = m_title->font();
    titleFont.setPixelSize(11);
    m_title->setFont(titleFont);
    m_title->setFixedWidth(64);
    m_title->setTextFormat(Qt::PlainText);
    keepBrainMapFadedText(m_title, 0.6);
    row->addWidget(m_title);

    m_slider->setRange(0, steps);
    m_slider->setAccessibleName(title);
    m_slider->setFocusPolicy(Qt::TabFocus);
    row->addWidget(m_slider, 1);

    QFont valueFont = m_value->font();
    valueFont.setPixelSize(10);
    m_value->setFont(valueFont);
    m_value->setFixedWidth(38);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    keepBrainMapFadedText(m_value, 0.6);
    row->addWidget(m_value);

    // Only the user's moves write: refresh() sets the knob with signals held.
    connect(m_slider, &QSlider::valueChanged, this, [this](int step) {
        // Weighted so that the two ends write the bounds exactly.
        const double fraction = static_cast<double>(step) / steps;
        // For a range of 2 to 12, step 250 writes 2 × 0.75 + 12 × 0.25 = 4.5.
        m_write(m_minimum * (1 - fraction) + m_maximum * fraction);
    });
    refresh();
}

QString BrainMapSliderRow::title() const
{
    return m_title->text();
}

int BrainMapSliderRow::titleAdvance() const
{
    return m_title->fontMetrics().horizontalAdvance(m_title->text());
}

void BrainMapSliderRow::setTitleWidth(int width)
{
    m_title->setFixedWidth(width);
}

int BrainMapSliderRow::position(double value, double minimum, double maximum)
{
    // Clamping does not remove a NaN, and an empty range would divide by zero. Otherwise, with a
    // range of 2 to 12, 4.5 gives step 250 and 15 is held at 1000.
    if (std::isnan(value) || maximum <= minimum)
        return 0;
    const double fraction = std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0);
    return static_cast<int>(std::lround(fraction * steps));
}

void BrainMapSliderRow::refresh()
{
    const double value = m_read();
    const int step = position(value, m_minimum, m_maximum);
    if (m_slider->value() != step) {
        // Without the hold, valueChanged would write the rounded or clamped value back: a stored
        // 15 in a range of 2 to 12 would become 12.
        const QSignalBlocker hold(m_slider);
        m_slider->setValue(step);
    }
    const QString text = QString::asprintf(m_format, value);
    if (m_value->text() != text)
        m_value->setText(text);
}
