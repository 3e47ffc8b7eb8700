/*
 * Shows one available item with its name and lets the user add it to the toolbar draft by click,
 * keyboard or drag. The sheet makes every change: a click or the action asks it to append after
 * the draft's last item, and a drag is begun and run by it. A left press is remembered until it
 * becomes either a drag or a click. Display mode and dimming only change how the tile looks and
 * whether the keyboard reaches it.
 */
#include "ToolbarPaletteTile.h"

#include "MainToolbarCustomizationView.h"
#include "ToolbarItemIcon.h"

#include "Platform/SemanticFont.h"
#include "Platform/Widgets/WidgetActions.h"
#include "Views/Window/SignalColors.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

ToolbarPaletteTile::ToolbarPaletteTile(MainToolbarCustomizationView *view, const MainToolbarItemDefinition &definition,
                                       QWidget *parent)
    : QWidget(parent), m_view(view), m_definition(definition)
{
    setFixedSize(tileWidth, tileHeight);
    setToolTip(definition.tooltip);
    setFocusPolicy(Qt::TabFocus);
    // A click's work by keyboard and for assistive technologies.
    m_addAction = WidgetActions::add(this, tr("Add to Toolbar"), {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}, view,
                                     [view = QPointer(view), id = definition.id] {
                                         // The item count is read when the action fires, not when
                                         // the tile is built, so the item goes after whatever the
                                         // draft holds by then.
                                         if (view)
                                             view->add(id, view->draft().items.size());
                                     });
    setAccessibleName(definition.label);
}

void ToolbarPaletteTile::setDisplayMode(MainToolbarDisplayMode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    update();
}

void ToolbarPaletteTile::setDimmed(bool dimmed, const QString &reason)
{
    // Set before the early return, so a new reason reaches a tile that is already dimmed.
    setAccessibleDescription(dimmed ? reason : QString());
    if (m_isDimmed == dimmed)
        return;
    m_isDimmed = dimmed;
    // Nothing for the keyboard to do there: Tab passes it by.
    setFocusPolicy(dimmed ? Qt::NoFocus : Qt::TabFocus);
    m_addAction->setEnabled(!dimmed);
    update();
}

void ToolbarPaletteTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPalette shown = palette();
    // Taken before the palette copy is changed, because the name and the picture start from this
    // colour but are held to different contrast minimums.
    QColor labelColor = shown.color(QPalette::PlaceholderText);
    if (m_isDimmed) {
        // Faded toward the surface as far as each part still reads there:
        // the picture as a symbol (with text only, as the text it is), the
        // name as small text.
        const QList<QColor> grounds = SignalColors::windowAndCards(shown);
        const auto fadedTo = [&grounds](QColor color, double minimum) {
            color.setAlphaF(color.alphaF() * 0.34f);
            return SignalColors::readableOn(color, grounds, minimum);
        };
        const bool pictureIsText = m_mode == MainToolbarDisplayMode::textOnly;
        shown.setColor(QPalette::Text, fadedTo(shown.color(QPalette::Text), pictureIsText ? ColorContrast::smallTextMinimum
                                                                                           : ColorContrast::iconMinimum));
        // ToolbarItemIcon::paint() draws gaps and dividers in this role, so it is faded along with
        // the text role that draws symbols.
        shown.setColor(QPalette::PlaceholderText, fadedTo(labelColor, ColorContrast::iconMinimum));
        labelColor = fadedTo(labelColor, ColorContrast::smallTextMinimum);
    }
    QFont font = SemanticFont::font(SemanticFont::Role::caption, QFont::DemiBold);
    QFontMetricsF metrics(font);
    // One line, shrinking to three quarters of the size before it is cut.
    const double available = width() - 4;
    const double fullWidth = metrics.horizontalAdvance(m_definition.label);
    if (fullWidth > available && font.pointSizeF() > 0) {
        // A label 125 points wide in the 100 available is set at 0.8 of its size; one of 200 stops
        // at 0.75 and is elided below. A font sized in pixels has a point size of -1 and is left
        // alone.
        font.setPointSizeF(font.pointSizeF() * std::max(0.75, available / fullWidth));
        metrics = QFontMetricsF(font);
    }
    const QSizeF iconSize = ToolbarItemIcon::size(m_definition, m_mode, false);
    // The picture, a gap of 8 and the name are centred as one block, using the metrics of the font
    // after any shrinking.
    const double stack = iconSize.height() + 8 + metrics.height();
    const double top = (height() - stack) / 2;
    ToolbarItemIcon::paint(painter, QRectF(0, top, width(), iconSize.height()), m_definition, m_mode, false, shown);
    painter.setFont(font);
    painter.setPen(labelColor);
    painter.drawText(QRectF(2, top + iconSize.height() + 8, available, metrics.height()), Qt::AlignCenter,
                     metrics.elidedText(m_definition.label, Qt::ElideRight, available));
}

void ToolbarPaletteTile::mousePressEvent(QMouseEvent *event)
{
    // Other buttons leave no press position, so they can neither add nor drag.
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->position().toPoint();
    event->accept();
}

void ToolbarPaletteTile::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressPosition || !m_view
        || (event->position().toPoint() - *m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the drag runs, so a release that arrives afterwards isn't taken for a click
    // as well.
    m_pressPosition.reset();
    m_view->runDrag(m_view->beginPaletteDrag(m_definition.id), this);
}

void ToolbarPaletteTile::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the tile cancels the click. Dimming isn't checked here, so a click on a
    // dimmed tile reaches the sheet too.
    if (m_pressPosition && m_view && rect().contains(event->position().toPoint()))
        m_view->add(m_definition.id, m_view->draft().items.size());
    m_pressPosition.reset();
    event->accept();
}
