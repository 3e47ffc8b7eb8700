/*
 * Draws the controller's palette as rows of numbered colour discs above the caret line and applies
 * a clicked one as the foreground colour. The palette is already divided into rows, so a row and
 * column address a swatch directly and rows may differ in length. Painting clamps the components
 * through drawnColor() and numberInk(), while a click converts the swatch with
 * ColorRingController::colorOf().
 */
#include "ColorRingOverlay.h"

#include "RingFormatPosts.h"

#include "State/Rings/ColorRingController.h"

#include <QPainter>

#include <algorithm>

namespace {

double clampedComponent(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

ColorRingOverlay::ColorRingOverlay(ColorRingController *controller, QWidget *host)
    : PickerRingOverlay(controller, tr("Color Ring"), tr("Customize palette in Settings"), host)
    , m_colorRing(controller)
{
    initialize();
}

QPointF ColorRingOverlay::computeHUDPosition(const QSizeF &area, const QRectF &cursorRect)
{
    const qreal half = estimatedHalfWidth;
    const qreal x = std::min(std::max(half + 8, cursorRect.center().x()), area.width() - half - 8);
    // Measured from the caret's top, going up: a top of 400 gives 280, while a top of 100 would
    // give -20 and is held at 30.
    const qreal y = std::max(cursorRect.top() - 120, qreal(30));
    return {x, y};
}

QColor ColorRingOverlay::drawnColor(const CodableRGBAColor &swatch)
{
    return QColor::fromRgbF(float(clampedComponent(swatch.red)), float(clampedComponent(swatch.green)),
                            float(clampedComponent(swatch.blue)), float(clampedComponent(swatch.alpha)));
}

// Picks dark or light ink by the swatch's weighted brightness. Yellow (1, 1, 0) gives 0.886 and
// gets black; blue (0, 0, 1) gives 0.114 and gets white. The swatch's alpha plays no part.
QColor ColorRingOverlay::numberInk(const CodableRGBAColor &swatch)
{
    const double luminance = 0.299 * clampedComponent(swatch.red) + 0.587 * clampedComponent(swatch.green)
                             + 0.114 * clampedComponent(swatch.blue);
    QColor ink = luminance > 0.6 ? QColor(Qt::black) : QColor(Qt::white);
    ink.setAlphaF(luminance > 0.6 ? 0.7f : 0.9f);
    return ink;
}

QList<int> ColorRingOverlay::rowLengths() const
{
    const ColorRingPalette &palette = m_colorRing->palette();
    QList<int> lengths;
    for (int row = 0; row < palette.rowCount(); ++row)
        lengths.append(int(palette.swatchesForRow(row).size()));
    return lengths;
}

QPointF ColorRingOverlay::hudCenter(const QSizeF &area) const
{
    return computeHUDPosition(area, QRectF(m_colorRing->cursorRect()));
}

void ColorRingOverlay::paintSlot(QPainter &painter, const QRectF &cell, int row, int column, bool selected) const
{
    // The row and column must come from the layout in rowLengths(), since at() needs a column
    // within the row.
    const CodableRGBAColor swatch = m_colorRing->palette().swatchesForRow(row).at(column);
    const QColor color = drawnColor(swatch);
    const QPointF center = cell.center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(center, slotSize / 2, slotSize / 2);
    if (selected)
        paintSelectionRing(painter, center, color);

    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    // Multiplies with the ink's own alpha: black ink at 0.7 on an unselected swatch shows at 0.35.
    // The disc is already drawn and keeps its full colour.
    painter.setOpacity(selected ? 1.0 : 0.5);
    painter.setPen(numberInk(swatch));
    painter.drawText(cell, Qt::AlignCenter, QString::number(column + 1));
}

// The selection moves before the colour is posted, and closing comes last, when the swatch has
// already been read from the palette.
void ColorRingOverlay::clickSlot(int row, int column)
{
    m_colorRing->setSelection(row, column);
    RingFormatPosts::postForegroundColor(
        ColorRingController::colorOf(m_colorRing->palette().swatchesForRow(row).at(column)));
    if (m_colorRing->closesOnSelection())
        m_colorRing->setPresented(false);
}

QString ColorRingOverlay::openSettingsNotification() const
{
    return ColorRingController::openSettingsNotification;
}
