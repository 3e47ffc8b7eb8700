/*
 * Takes drops of text and asks the sheet to remove the dragged field item. The text check is the
 * same on enter, move and drop, and the sheet is told whether the drag was its own. The active
 * state is set from outside and changes only the colours, not which drops are taken.
 */
#include "ToolbarRemoveDropZone.h"

#include "MainToolbarCustomizationView.h"
#include "ToolbarItemIcon.h"

#include "Platform/SemanticFont.h"
#include "Views/Window/SignalColors.h"

#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

namespace {

const QString removeText = QStringLiteral("Remove");
constexpr int symbolSide = 12;

QFont zoneFont()
{
    return SemanticFont::font(SemanticFont::Role::caption, QFont::DemiBold);
}

} // namespace

ToolbarRemoveDropZone::ToolbarRemoveDropZone(MainToolbarCustomizationView *view, QWidget *parent)
    : QWidget(parent), m_view(view)
{
    setAcceptDrops(true);
    setToolTip(QStringLiteral("Drop a current toolbar item here to remove it"));
    setAccessibleName(removeText);
    setFixedSize(sizeHint());
}

QSize ToolbarRemoveDropZone::sizeHint() const
{
    const QFontMetrics metrics(zoneFont());
    // Allows 10 points at either end, 6 between symbol and text, and 6 above and below.
    // paintEvent() places its parts by the same 10 and 6, so a change here needs one there.
    return {symbolSide + 6 + metrics.horizontalAdvance(removeText) + 20, std::max(symbolSide, metrics.height()) + 12};
}

void ToolbarRemoveDropZone::setActive(bool active)
{
    if (m_isActive == active)
        return;
    m_isActive = active;
    update();
}

void ToolbarRemoveDropZone::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor red = SignalColors::red();
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    // Half a point in on each side, so the one-point outline isn't cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    QColor fill = m_isActive ? red : secondary;
    // This tint is used again below: the active content colour is chosen for contrast against it,
    // laid over the window colour.
    fill.setAlphaF(m_isActive ? 0.12f : 0.08f);
    painter.fillPath(capsule, fill);
    QColor stroke = m_isActive ? red : secondary;
    stroke.setAlphaF(m_isActive ? 0.45f : 0.18f);
    painter.strokePath(capsule, QPen(stroke, 1));

    // The red reads on its own tint over the toolbar.
    const QColor content = m_isActive ? SignalColors::readableOn(red, {ColorContrast::composited(fill, palette().color(QPalette::Window))})
                                      : secondary;
    const QPixmap trash = ToolbarItemIcon::symbolPixmap(QStringLiteral("trash"), symbolSide, content, devicePixelRatioF());
    const double top = (height() - symbolSide) / 2.0;
    // Without a symbol the text still keeps its place, because its offset comes from symbolSide
    // and not from the pixmap.
    if (!trash.isNull())
        painter.drawPixmap(QPointF(10, top), trash);
    painter.setFont(zoneFont());
    painter.setPen(content);
    painter.drawText(QRectF(10 + symbolSide + 6, 0, width() - 20 - symbolSide - 6, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, removeText);
}

void ToolbarRemoveDropZone::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt sends the moves and the drop only to a widget that accepted the enter event, so a drag
    // without text ends here.
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ToolbarRemoveDropZone::dragMoveEvent(QDragMoveEvent *event)
{
    // Gives the same answer as on entering, so a drag isn't turned down halfway.
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ToolbarRemoveDropZone::dropEvent(QDropEvent *event)
{
    // A drop without text leaves before the sheet hears of it.
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // Every text drop counts as accepted; only the field item being dragged goes.
    if (m_view)
        m_view->removeZoneDrop(m_view->isOwnDrag(event->mimeData()));
    event->acceptProposedAction();
}
