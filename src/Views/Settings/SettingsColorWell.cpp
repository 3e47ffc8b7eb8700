/*
 * Draws a colour swatch button and links it to the shared editor colour panel. A click hands the
 * panel the current colour and a callback, and picks come back through that callback as
 * colorPicked. A pick does not change the well's own colour; whoever handles the signal has to
 * bring the new colour back with setColor.
 */
#include "SettingsColorWell.h"

#include "Utilities/Painting/ColorContrast.h"
#include "Views/Editor/Formatting/EditorColorPanelController.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

SettingsColorWell::SettingsColorWell(QWidget *parent) : QAbstractButton(parent)
{
    setFixedSize(42, 24);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &SettingsColorWell::openPanel);
}

QSize SettingsColorWell::sizeHint() const
{
    return {42, 24};
}

void SettingsColorWell::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void SettingsColorWell::setDimmed(bool dimmed)
{
    if (dimmed == m_dimmed)
        return;
    m_dimmed = dimmed;
    update();
}

void SettingsColorWell::openPanel()
{
    EditorColorPanelController::shared().presentForColorWell(this, m_color, reporter());
}

// The callback can be called after the well is destroyed, so it holds a guarded pointer and then
// does nothing.
std::function<void(const QColor &)> SettingsColorWell::reporter()
{
    QPointer<SettingsColorWell> self(this);
    return [self](const QColor &picked) {
        if (self)
            emit self->colorPicked(picked);
    };
}

bool SettingsColorWell::servesPanel() const
{
    return EditorColorPanelController::shared().servesWell(this);
}

// Passes a fresh callback, because the one made by the previous well emits that well's signal and
// not this one's.
void SettingsColorWell::takeOverPanel(const SettingsColorWell *previous)
{
    EditorColorPanelController::shared().handOverWell(previous, this, reporter());
}

void SettingsColorWell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_dimmed ? 0.45 : 1.0);
    // The half-pixel inset puts the 1-pixel outline on pixel centres: 42 × 24 becomes a 41 × 23
    // frame starting at 0.5.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(frame, 4, 4);

    const QRectF swatch = frame.adjusted(3, 3, -3, -3);
    // The clip must end with the restore below, or the outline drawn later would be cut off at the
    // swatch.
    painter.save();
    painter.setClipRect(swatch);
    // Light and dark squares show through a colour that is not opaque.
    const int cell = 5;
    // The 35 × 17 swatch takes 7 columns and 4 rows; the last row starts at 15, so the clip leaves
    // 2 pixels of it.
    for (int y = 0; y * cell < swatch.height(); ++y) {
        for (int x = 0; x * cell < swatch.width(); ++x) {
            painter.fillRect(QRectF(swatch.left() + x * cell, swatch.top() + y * cell, cell, cell),
                             (x + y) % 2 ? QColor(204, 204, 204) : QColor(255, 255, 255));
        }
    }
    painter.fillRect(swatch, m_color);
    painter.restore();

    // The well's edge stands 3:1 from what it sits on, whatever colour it
    // holds: the window, or a card tinted with the text colour over it,
    // which lies further from the edge's side.
    const QColor window = palette().color(QPalette::Window);
    QColor tint = palette().color(QPalette::WindowText);
    tint.setAlphaF(0.18f);
    const QColor edge = isDown() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
    painter.setPen(QPen(ColorContrast::readableOn(ColorContrast::readableOn(edge, window, ColorContrast::iconMinimum),
                                                  ColorContrast::composited(tint, window), ColorContrast::iconMinimum),
                        1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.drawRect(swatch);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.drawRoundedRect(frame, 4, 4);
    }
}
