/*
 * Paints a title and a capsule switch from QAbstractButton's text, checked, enabled and focus
 * state, with switchRect placing the capsule that the title, knob and focus ring are laid out
 * from.
 */
#include "QuickSettingsSwitch.h"

#include <QPainter>
#include <QStyleOption>

namespace {

constexpr double switchWidth = 32;
constexpr double switchHeight = 18;

} // namespace

QuickSettingsSwitch::QuickSettingsSwitch(const QString &title, QWidget *parent) : QAbstractButton(parent)
{
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize QuickSettingsSwitch::sizeHint() const
{
    const int textWidth = fontMetrics().horizontalAdvance(text());
    // The 12 spare pixels keep a title from being cut at this width: with a 60-pixel title the
    // hint is 104, the track starts at 71 and the title gets 63.
    return {textWidth + 12 + int(switchWidth), std::max(int(switchHeight) + 4, fontMetrics().height())};
}

QSize QuickSettingsSwitch::minimumSizeHint() const
{
    return sizeHint();
}

QRectF QuickSettingsSwitch::switchRect() const
{
    return {width() - switchWidth - 1, (height() - switchHeight) / 2, switchWidth, switchHeight};
}

bool QuickSettingsSwitch::hitButton(const QPoint &position) const
{
    return rect().contains(position);
}

void QuickSettingsSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRectF track = switchRect();
    painter.drawText(QRectF(0, 0, track.left() - 8, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, int(track.left() - 8)));

    const QColor on = palette().color(QPalette::Highlight);
    QColor off = palette().color(QPalette::WindowText);
    off.setAlphaF(0.18f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? on : off);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double knob = track.height() - 4;
    // The knob is 14 across and sits 2 inside the track: for a track from 71 to 103 it starts at
    // 73 when off and at 87 when on.
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        // The brush is still the knob's white here and would fill the ring, covering the track and
        // knob.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(on, 1.5));
        painter.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), track.height() / 2 + 1.5, track.height() / 2 + 1.5);
    }
}
