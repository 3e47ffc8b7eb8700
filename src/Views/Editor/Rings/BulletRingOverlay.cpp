/*
 * Lays out, paints and answers clicks for rows of bullets read from BulletRingController, which
 * also supplies the caret rectangle and takes the selection. The bullets form one flat list:
 * rowLengths() cuts it into rows, and paintSlot() and clickSlot() turn a row and column back into
 * an index, so all three must use the same slotsPerRow. A click sets the selection, posts the
 * bullet through RingFormatPosts, then closes the ring if the controller asks for that.
 */
#include "BulletRingOverlay.h"

#include "RingFormatPosts.h"

#include "State/Rings/BulletRingController.h"

#include <QPainter>

#include <algorithm>

BulletRingOverlay::BulletRingOverlay(BulletRingController *controller, QWidget *host)
    : PickerRingOverlay(controller, tr("Bullet Ring"), tr("Manage bullets in Settings"), host)
    , m_bulletRing(controller)
{
    // Called from this body because only here is m_bulletRing set and are this class's overrides
    // in force; neither holds yet in the base constructor.
    initialize();
}

QPointF BulletRingOverlay::computeHUDPosition(const QSizeF &area, const QRectF &cursorRect)
{
    const qreal half = estimatedHalfWidth;
    // Keeps the panel 8 points inside both sides. In an area too narrow for that, the outer min
    // wins and the right margin is the one kept.
    const qreal x = std::min(std::max(half + 8, cursorRect.center().x()), area.width() - half - 8);
    // A caret bottom of 100 in a height of 600 gives 180; a bottom of 560 would give 640 and is
    // held at 570.
    const qreal y = std::min(cursorRect.bottom() + 50 + 30, area.height() - 30);
    return {x, y};
}

QColor BulletRingOverlay::bulletFillColor(const CustomBullet &bullet)
{
    if (const std::optional<QColor> color = bullet.color()) {
        const QColor rgb = color->toRgb();
        QColor fill = QColor::fromRgbF(std::clamp(rgb.redF(), 0.0f, 1.0f), std::clamp(rgb.greenF(), 0.0f, 1.0f),
                                       std::clamp(rgb.blueF(), 0.0f, 1.0f));
        // The bullet's own opacity is scaled, not replaced: 0.5 becomes 0.15.
        fill.setAlphaF(0.3f * std::clamp(rgb.alphaF(), 0.0f, 1.0f));
        return fill;
    }
    QColor faint(Qt::white);
    faint.setAlphaF(0.1f);
    return faint;
}

QList<int> BulletRingOverlay::rowLengths() const
{
    const int count = int(m_bulletRing->ringBullets().size());
    QList<int> lengths;
    // The last row takes what is left: with 6 slots to a row, 8 bullets would give 6 and 2. No
    // bullets give an empty list.
    for (int start = 0; start < count; start += PickerRingController::slotsPerRow)
        lengths.append(std::min(count - start, int(PickerRingController::slotsPerRow)));
    return lengths;
}

QPointF BulletRingOverlay::hudCenter(const QSizeF &area) const
{
    return computeHUDPosition(area, QRectF(m_bulletRing->cursorRect()));
}

void BulletRingOverlay::paintSlot(QPainter &painter, const QRectF &cell, int row, int column, bool selected) const
{
    const CustomBullet bullet = m_bulletRing->ringBullets().at(row * PickerRingController::slotsPerRow + column);
    const QColor fill = bulletFillColor(bullet);
    const QPointF center = cell.center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(center, slotSize / 2, slotSize / 2);
    if (selected)
        paintSelectionRing(painter, center, fill);

    QFont font = painter.font();
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Set after the disc and selection ring are drawn, so being unselected dims the mark and not
    // the disc.
    painter.setOpacity(selected ? 1.0 : 0.7);
    // The whole mark, however many code points it holds.
    painter.drawText(cell, Qt::AlignCenter | Qt::TextDontClip, bullet.character);

    font.setPixelSize(8);
    font.setBold(true);
    painter.setFont(font);
    painter.setOpacity(0.5);
    // Numbered by column, so each row starts again at 1; the shift puts the number at the disc's
    // lower edge.
    painter.drawText(cell.translated(0, slotSize / 2 - 2), Qt::AlignCenter, QString::number(column + 1));
}

void BulletRingOverlay::clickSlot(int row, int column)
{
    const QList<CustomBullet> bullets = m_bulletRing->ringBullets();
    const int index = row * PickerRingController::slotsPerRow + column;
    // A slot past the last bullet, as in a short last row, is ignored before the selection
    // changes.
    if (index >= bullets.size())
        return;
    m_bulletRing->setSelection(row, column);
    RingFormatPosts::postCustomBullet(bullets.at(index));
    if (m_bulletRing->closesOnSelection())
        m_bulletRing->setPresented(false);
}

QString BulletRingOverlay::openSettingsNotification() const
{
    return BulletRingController::openSettingsNotification;
}

QString BulletRingOverlay::emptyText() const
{
    return tr("No bullets yet");
}
