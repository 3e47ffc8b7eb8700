/*
 * Shows one item of a strip and turns gestures on it into requests to the sheet. A field tile has
 * a remove button and keyboard actions and is dragged by its index, while a tile of the default
 * strip has neither and stands for the whole set when dragged or clicked. The tile never changes
 * the item list itself. ToolbarStrip::setItems() builds new tiles for each new list, which the
 * indices stored here rely on.
 */
#include "ToolbarPreviewTile.h"

#include "MainToolbarCustomizationView.h"
#include "ToolbarItemIcon.h"

#include "Platform/SemanticFont.h"
#include "Platform/SystemSymbolIcons.h"
#include "Platform/Widgets/PaletteFollowing.h"
#include "Platform/Widgets/WidgetActions.h"
#include "Views/Window/SignalColors.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int bodyHeight = 58;
constexpr int horizontalPadding = 4;
// Room above and to the right for the remove button, which sits 5 points out.
constexpr int corner = 6;

} // namespace

ToolbarPreviewTile::ToolbarPreviewTile(MainToolbarCustomizationView *view, const MainToolbarItemDefinition &definition,
                                       MainToolbarDisplayMode mode, bool isDefaultStrip, qsizetype index, QWidget *parent)
    : ToolbarDropArea(view, index, parent), m_definition(definition), m_mode(mode), m_isDefaultStrip(isDefaultStrip)
{
    setToolTip(definition.tooltip);
    setAccessibleName(definition.label);
    // Has to come before the remove button is placed, since the button's position is taken from
    // width().
    setFixedSize(sizeHint());
    if (!isDefaultStrip) {
        m_removeButton = new QToolButton(this);
        m_removeButton->setAutoRaise(true);
        // In the text colour at 0.78, as far as it still reads on the field
        // and follows a theme switch: the icon theme's own drawing is made
        // for one look only.
        PaletteFollowing::follow(m_removeButton, [button = m_removeButton] {
            QColor mark = button->palette().color(QPalette::WindowText);
            mark.setAlphaF(mark.alphaF() * 0.78f);
            button->setIcon(SystemSymbolIcons::tintedIcon(
                QStringLiteral("xmark.circle.fill"),
                SignalColors::readableOn(mark, SignalColors::windowAndCards(button->palette()), ColorContrast::iconMinimum)));
        });
        m_removeButton->setIconSize({14, 14});
        m_removeButton->setFixedSize(16, 16);
        m_removeButton->setToolTip(QStringLiteral("Remove ") + definition.label);
        m_removeButton->setAccessibleName(QStringLiteral("Remove ") + definition.label);
        // Overlaps the corner of the body: an icon-only command's tile is 72 wide, its body ends
        // at 62 and the button spans 56 to 72.
        m_removeButton->move(width() - 16, 0);
        // Delete on the tile does it by keyboard.
        m_removeButton->setFocusPolicy(Qt::NoFocus);
        connect(m_removeButton, &QToolButton::clicked, this, [this] {
            if (m_view)
                m_view->removeCurrentItem(targetIndex());
        });
        addKeyboardActions();
    }
}

void ToolbarPreviewTile::addKeyboardActions()
{
    setFocusPolicy(Qt::TabFocus);
    const QPointer<MainToolbarCustomizationView> view = m_view;
    // Index and count are taken once, for the life of the tile. If a tile were reused through
    // setTargetIndex(), these actions would still work on the old place and keep their old enabled
    // state.
    const qsizetype index = targetIndex();
    const qsizetype count = view ? view->draft().items.size() : 0;
    // Builds the handler for a step of -1 or 1. It captures the guarded view and plain numbers
    // rather than the tile, which may be deleted when the strip is rebuilt.
    const auto moveBy = [view, index](qsizetype step) {
        return [view, index, step] {
            if (view)
                view->moveCurrentItem(index, index + step);
        };
    };
    // The ends of the row have nowhere to go: with 3 items, the tile at index 2 can move left but
    // not right, as 2 + 1 < 3 fails.
    WidgetActions::add(this, tr("Move Left"), {Qt::CTRL | Qt::Key_Left}, view, moveBy(-1))->setEnabled(index > 0);
    WidgetActions::add(this, tr("Move Right"), {Qt::CTRL | Qt::Key_Right}, view, moveBy(1))->setEnabled(index + 1 < count);
    WidgetActions::add(this, tr("Remove from Toolbar"), {Qt::Key_Delete, Qt::Key_Backspace}, view, [view, index] {
        if (!view)
            return;
        view->removeCurrentItem(index);
        // Asked for after the removal, when this index means the item that followed, if there was
        // one.
        view->focusFieldTile(index);
    });
}

int ToolbarPreviewTile::previewWidth(const MainToolbarItemDefinition &definition, MainToolbarDisplayMode mode)
{
    // Gaps and dividers have their own widths in every mode, so they are settled before the label
    // is counted.
    switch (definition.id) {
    case MainToolbarItemID::fixedSpace: return 92;
    case MainToolbarItemID::flexibleSpace: return 96;
    case MainToolbarItemID::divider: return 58;
    default: break;
    }
    const int n = int(definition.label.size());
    switch (mode) {
    case MainToolbarDisplayMode::iconOnly: return 58;
    // Allows 6 points a character instead of measuring: 4 characters give 52, raised to 74, and 12
    // give 100. A label that turns out wider is elided in paintEvent().
    case MainToolbarDisplayMode::textOnly: return std::max(6 * n + 28, 74);
    case MainToolbarDisplayMode::iconAndText: return std::max(6 * n + 38, 82);
    }
    return 58;
}

QSize ToolbarPreviewTile::sizeHint() const
{
    // The body has 4 points on either side and the corner room above and to the right. An
    // icon-only command comes to 58 + 8 + 6 = 72 by 64, and 64 is the row height ToolbarStrip
    // counts on.
    return {previewWidth(m_definition, m_mode) + 2 * horizontalPadding + corner, bodyHeight + corner};
}

void ToolbarPreviewTile::setDropTarget(bool target)
{
    if (m_isDropTarget == target)
        return;
    m_isDropTarget = target;
    update();
}

bool ToolbarPreviewTile::showsLabel() const
{
    // Gaps and dividers are named even in icon-only mode.
    return m_mode != MainToolbarDisplayMode::iconOnly || m_definition.isStructure;
}

void ToolbarPreviewTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Starts below the corner room and has the width sizeHint() allowed for, so the highlight
    // stays clear of the tile's edges.
    const QRectF body(horizontalPadding, corner, previewWidth(m_definition, m_mode), bodyHeight);
    if (m_isDropTarget) {
        QColor accent = palette().color(QPalette::Highlight);
        QPainterPath shape;
        shape.addRoundedRect(body, 12, 12);
        QColor fill = accent;
        fill.setAlphaF(0.18f);
        painter.fillPath(shape, fill);
        accent.setAlphaF(0.75f);
        painter.strokePath(shape, QPen(accent, 1.5));
    }
    const QFont labelFont = SemanticFont::font(SemanticFont::Role::caption2, QFont::DemiBold);
    const QFontMetrics metrics(labelFont);
    const QSizeF iconSize = ToolbarItemIcon::size(m_definition, m_mode, true);
    const double labelHeight = showsLabel() ? metrics.height() : 0;
    // The gap of 6 counts only with a label. A lone command symbol has a capsule 42 high, which
    // starts (58 - 42) / 2 = 8 points below the top of the body.
    const double stack = iconSize.height() + (showsLabel() ? 6 + labelHeight : 0);
    const double top = body.top() + (body.height() - stack) / 2;
    ToolbarItemIcon::paint(painter, QRectF(body.left(), top, body.width(), iconSize.height()), m_definition, m_mode, true,
                           palette());
    if (showsLabel()) {
        painter.setFont(labelFont);
        painter.setPen(palette().color(QPalette::PlaceholderText));
        const QRectF labelRect(body.left(), top + iconSize.height() + 6, body.width(), labelHeight);
        painter.drawText(labelRect, Qt::AlignCenter, metrics.elidedText(m_definition.label, Qt::ElideRight, int(body.width())));
    }
}

void ToolbarPreviewTile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->position().toPoint();
    // Accepted so the press doesn't travel up to the strip behind, which would start a press of
    // its own.
    event->accept();
}

void ToolbarPreviewTile::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressPosition || !m_view
        || (event->position().toPoint() - *m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the drag runs; otherwise a later release on a default tile could restore the
    // default set too.
    m_pressPosition.reset();
    // A default tile carries the whole set, a field tile only the item at its own index.
    const QString payload = m_isDefaultStrip ? m_view->beginDefaultSetDrag() : m_view->beginFieldDrag(targetIndex());
    m_view->runDrag(payload, this);
}

void ToolbarPreviewTile::mouseReleaseEvent(QMouseEvent *event)
{
    // A click on the default strip restores the default set.
    if (m_pressPosition && m_isDefaultStrip && m_view && rect().contains(event->position().toPoint()))
        m_view->restoreDefaultSet();
    m_pressPosition.reset();
    event->accept();
}
