/*
 * Lays out and paints a picker ring's panel and passes clicks on it to the subclass. The geometry
 * comes from layout(), which is computed anew for painting, hit testing and widget placement, so
 * no stored rectangle can go stale. Controller signals and resizes or moves of the host lead to
 * refresh(), which shows or hides the overlay together with its hit area. A click goes from the
 * hit area through handleClick() to clickSlot(). Subclasses must call initialize() after
 * construction of their own members, because the layout calls virtual methods.
 */
#include "PickerRingOverlay.h"

#include "Platform/NotificationCenter.h"
#include "Platform/SystemSymbolIcons.h"
#include "State/Rings/PickerRingController.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal verticalPadding = 10;
constexpr qreal rowPaddingV = 2;
constexpr qreal rowPaddingH = 4;
constexpr qreal rowCornerRadius = 10;
constexpr qreal emptyTextPixelSize = 11;
// The least room kept between the panel and the window's top and bottom.
constexpr qreal windowMargin = 8;

// `panel` moved as little as needed to lie within `bounds`; where it cannot,
// its top left stays in sight.
QRectF keptWithin(QRectF panel, const QRectF &bounds)
{
    // Right is corrected before left and bottom before top, so the last move wins when the panel
    // is too large. A panel 400 wide at left 0 in bounds from 0 to 300 first goes to left -100,
    // then back to 0.
    if (panel.right() > bounds.right())
        panel.moveRight(bounds.right());
    if (panel.left() < bounds.left())
        panel.moveLeft(bounds.left());
    if (panel.bottom() > bounds.bottom())
        panel.moveBottom(bounds.bottom());
    if (panel.top() < bounds.top())
        panel.moveTop(bounds.top());
    return panel;
}

// Takes the panel's clicks and hands them to the overlay; draws nothing.
class RingHitArea final : public QWidget {
public:
    RingHitArea(std::function<void(const QPointF &)> onClick, QWidget *parent)
        : QWidget(parent)
        , m_onClick(std::move(onClick))
    {
        setAttribute(Qt::WA_NoSystemBackground);
        // Without focus of its own, the hit area leaves the keyboard with the text while the panel
        // is clicked.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Accepted for the other buttons too, so that a press on the panel does not travel on to
        // the parent window.
        event->accept();
        if (event->button() == Qt::LeftButton)
            m_onClick(event->position());
    }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }

private:
    std::function<void(const QPointF &)> m_onClick;
};

// A shadow without blur: the panel's shape widened step by step, each step
// adding a little black, so it fades out over the radius; moved down.
void paintShadow(QPainter &painter, const QRectF &panel)
{
    constexpr int steps = 10;
    constexpr qreal radius = 20;
    constexpr qreal offsetY = 8;
    // Ten layers of this make about 0.4 where they all overlap.
    constexpr qreal layerOpacity = 0.05;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, float(layerOpacity)));
    for (int step = 1; step <= steps; ++step) {
        // Grows by 2 per step up to 20. The corner radius grows by the same amount, which keeps
        // the widened outlines parallel to the panel's.
        const qreal grow = radius * step / steps;
        const QRectF rect = panel.adjusted(-grow, -grow, grow, grow).translated(0, offsetY);
        painter.drawRoundedRect(rect, PickerRingOverlay::hudCornerRadius + grow, PickerRingOverlay::hudCornerRadius + grow);
    }
}

// The symbol in the panel's secondary ink: the panel is always dark.
QIcon tintedIcon(const QIcon &icon, const QColor &ink, int size)
{
    QPixmap pixmap = icon.pixmap(size, size);
    if (pixmap.isNull())
        return icon;
    QPainter painter(&pixmap);
    // SourceIn keeps the symbol's alpha and replaces its colours, so the fill takes the shape of
    // the icon.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), ink);
    painter.end();
    return QIcon(pixmap);
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

// Both the overlay and the hit area are children of the host's window, so positions in the host
// must be mapped before use. Nothing here may call the pure virtual methods, as the subclass does
// not exist yet.
PickerRingOverlay::PickerRingOverlay(PickerRingController *controller, const QString &accessibleTitle,
                                     const QString &settingsToolTip, QWidget *host)
    : QWidget(host->window())
    , m_controller(controller)
    , m_host(host)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(accessibleTitle);

    // The click comes in the hit area's coordinates. Adding its position gives the window's, which
    // equal the overlay's because the overlay starts at the window's origin.
    auto *hitArea = new RingHitArea([this](const QPointF &position) { handleClick(position + m_hitArea->pos()); },
                                    parentWidget());
    m_hitArea = hitArea;
    m_hitArea->setAccessibleName(accessibleTitle);
    m_settingsButton = new QToolButton(hitArea);
    m_settingsButton->setAutoRaise(true);
    m_settingsButton->setFocusPolicy(Qt::NoFocus);
    m_settingsButton->setIcon(
        tintedIcon(SystemSymbolIcons::icon(QStringLiteral("gearshape")), QColor::fromRgbF(1, 1, 1, 0.6f), 14));
    m_settingsButton->setIconSize(QSize(14, 14));
    m_settingsButton->setFixedSize(int(gearSize), int(gearSize));
    m_settingsButton->setToolTip(settingsToolTip);
    m_settingsButton->setAccessibleName(settingsToolTip);
    connect(m_settingsButton, &QToolButton::clicked, this, &PickerRingOverlay::openSettings);

    parentWidget()->installEventFilter(this);
    // When the host is itself the window, the filter above already serves it, and the overlay is
    // deleted as its child.
    if (host != parentWidget()) {
        host->installEventFilter(this);
        // The panel belongs to its text view: it goes when the view goes.
        connect(host, &QObject::destroyed, this, &QObject::deleteLater);
    }
    connect(controller, &PickerRingController::presentedChanged, this, &PickerRingOverlay::refresh);
    connect(controller, &PickerRingController::contentChanged, this, &PickerRingOverlay::refresh);
}

void PickerRingOverlay::initialize()
{
    // The size must be set first: layout() keeps the panel within the overlay's rectangle.
    followHost();
    refresh();
}

PickerRingOverlay::~PickerRingOverlay()
{
    // A ring whose panel is gone (its text view closed) must not go on
    // taking keys unseen.
    if (m_controller)
        m_controller->setPresented(false);
    // The hit area is the host's child; it goes with the overlay.
    delete m_hitArea;
}

// Sizes are worked out first, then the panel is centred and moved into bounds, and only then are
// the rows, divider and gear placed, so they follow any shift of the panel.
PickerRingOverlay::Layout PickerRingOverlay::layout() const
{
    Layout result;
    const QList<int> lengths = rowLengths();
    const int rows = int(lengths.size());
    // An empty ring still gets a divider one cell high.
    const int dividerRows = std::max(rows, 1);

    qreal itemsWidth = 0;
    // The widest row sets the width. Six slots take 6 * 36 + 5 * 8 + 2 * 4 = 264.
    for (int length : lengths)
        itemsWidth = std::max(itemsWidth, length * cellSize + std::max(length - 1, 0) * slotSpacing + 2 * rowPaddingH);
    const qreal rowHeight = cellSize + 2 * rowPaddingV;
    qreal itemsHeight = rows * rowHeight + std::max(rows - 1, 0) * rowSpacing;
    qreal emptyWidth = 0;
    if (rows == 0) {
        QFont font = this->font();
        font.setPixelSize(int(emptyTextPixelSize));
        emptyWidth = std::ceil(QFontMetricsF(font).horizontalAdvance(emptyText()));
        itemsWidth = emptyWidth;
        itemsHeight = cellSize;
    }
    const qreal dividerHeight = dividerRows * cellSize + (dividerRows - 1) * rowSpacing;
    // Two rows take 2 * 40 + 6 = 86 and their divider 2 * 36 + 6 = 78, so the content is 86 high
    // and the panel 106.
    const qreal contentHeight = std::max({itemsHeight, dividerHeight, gearSize});
    const QSizeF panelSize(hudPadding + itemsWidth + slotSpacing + 1 + slotSpacing + gearSize + hudPadding,
                           verticalPadding + contentHeight + verticalPadding);
    QSizeF area = size();
    QPointF origin;
    // A host below the window has its own size and offset; otherwise the overlay's size and the
    // origin (0, 0) stand.
    if (m_host && m_host != parentWidget() && parentWidget()->isAncestorOf(m_host)) {
        area = m_host->size();
        origin = m_host->mapTo(parentWidget(), QPoint(0, 0));
    }
    const QPointF center = origin + hudCenter(area);
    result.panel = QRectF(center - QPointF(panelSize.width() / 2, panelSize.height() / 2), panelSize);
    // Placed by an estimate of its width, the panel may reach past a side.
    result.panel = keptWithin(result.panel, QRectF(rect()).adjusted(0, windowMargin, 0, -windowMargin));

    const qreal left = result.panel.left() + hudPadding;
    const qreal middle = result.panel.center().y();
    qreal rowTop = middle - itemsHeight / 2;
    // Shorter rows are centred under the widest: four slots take 176, so beside a row of 264 they
    // start 44 further in.
    for (int length : lengths) {
        const qreal width = length * cellSize + std::max(length - 1, 0) * slotSpacing + 2 * rowPaddingH;
        result.rows.append(QRectF(left + (itemsWidth - width) / 2, rowTop, width, rowHeight));
        rowTop += rowHeight + rowSpacing;
    }
    if (rows == 0)
        result.emptyText = QRectF(left, middle - cellSize / 2, emptyWidth, cellSize);
    result.divider = QRectF(left + itemsWidth + slotSpacing, middle - dividerHeight / 2, 1, dividerHeight);
    result.gear = QRectF(result.divider.right() + slotSpacing, middle - gearSize / 2, gearSize, gearSize);
    return result;
}

QRectF PickerRingOverlay::panelRect() const
{
    return m_controller && m_controller->isPresented() ? layout().panel : QRectF();
}

// Only the row is checked, so the caller keeps the column within the row's length. Column 2 starts
// 4 + 2 * 44 = 92 right of the row's edge.
QRectF PickerRingOverlay::cellRect(int row, int column) const
{
    const Layout current = layout();
    if (row < 0 || row >= current.rows.size())
        return {};
    const QRectF rowRect = current.rows.at(row);
    return QRectF(rowRect.left() + rowPaddingH + column * (cellSize + slotSpacing), rowRect.top() + rowPaddingV,
                  cellSize, cellSize);
}

QRectF PickerRingOverlay::dividerRect() const
{
    return layout().divider;
}

void PickerRingOverlay::followHost()
{
    if (QWidget *host = parentWidget())
        setGeometry(host->rect());
}

void PickerRingOverlay::refresh()
{
    const bool presented = m_controller && m_controller->isPresented();
    setVisible(presented);
    // The hit area is a sibling and may be destroyed before the overlay when their window goes.
    // The settings button is its child, so neither may be touched then.
    if (!m_hitArea)
        return;
    m_hitArea->setVisible(presented);
    if (presented) {
        const Layout current = layout();
        m_hitArea->setGeometry(current.panel.toAlignedRect().translated(pos()));
        // The button's position is relative to the hit area, hence the same outward-rounded corner
        // as in the geometry above.
        m_settingsButton->move((current.gear.topLeft() - current.panel.toAlignedRect().topLeft()).toPoint());
        // The order matters: the hit area must end up above the overlay, and both above the
        // window's other children.
        raise();
        m_hitArea->raise();
    }
    update();
}

bool PickerRingOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // A window resize changes the overlay's own size, while a change of the host only shifts the
    // panel. The events are passed on, not consumed.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        followHost();
        refresh();
    } else if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        refresh();
    }
    return QWidget::eventFilter(watched, event);
}

void PickerRingOverlay::openSettings()
{
    if (m_controller)
        m_controller->setPresented(false);
    NotificationCenter::defaultCenter().post(openSettingsNotification());
}

// A click on a gap, the padding or the divider lies in no cell and does nothing.
void PickerRingOverlay::handleClick(const QPointF &overlayPosition)
{
    const QList<int> lengths = rowLengths();
    for (int row = 0; row < lengths.size(); ++row) {
        for (int column = 0; column < lengths.at(row); ++column) {
            if (cellRect(row, column).contains(overlayPosition)) {
                clickSlot(row, column);
                // Stops at once, since clickSlot() may change the rows and leave the lengths read
                // above out of date.
                return;
            }
        }
    }
}

void PickerRingOverlay::paintSelectionRing(QPainter &painter, const QPointF &center, const QColor &glow)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    const qreal ringDiameter = slotSize + 4;
    // A glow of radius 6 in the slot's own colour.
    for (int step = 6; step >= 1; --step) {
        // Fades from 6/7 at step 1, next to the ring, to 1/7 at step 6. An opaque glow colour gets
        // an alpha of about 0.26 at step 1.
        const qreal falloff = 1.0 - step / 7.0;
        painter.setPen(QPen(withAlpha(glow, glow.alphaF() * 0.6 * falloff * 0.5), 2));
        const qreal diameter = ringDiameter + step;
        painter.drawEllipse(center, diameter / 2, diameter / 2);
    }
    constexpr qreal lineWidth = 2.5;
    painter.setPen(QPen(Qt::white, lineWidth));
    // A pen is centred on its path, so the radius is (34 - 2.5) / 2 = 15.75 and the stroke's outer
    // edge lies at 17.
    const qreal radius = (ringDiameter - lineWidth) / 2;
    painter.drawEllipse(center, radius, radius);
    painter.restore();
}

void PickerRingOverlay::paintEvent(QPaintEvent *)
{
    if (!m_controller || !m_controller->isPresented())
        return;
    const Layout current = layout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintShadow(painter, current.panel);

    QPainterPath shape;
    shape.addRoundedRect(current.panel, hudCornerRadius, hudCornerRadius);
    // No blur behind: a translucent dark fill stands for the material.
    painter.fillPath(shape, QColor(40, 40, 44, 150));
    painter.fillPath(shape, withAlpha(Qt::black, 0.35));
    painter.setPen(QPen(withAlpha(Qt::white, 0.12), 0.5));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the pen's width, so the border stays inside the panel's edge.
    painter.drawRoundedRect(current.panel.adjusted(0.25, 0.25, -0.25, -0.25), hudCornerRadius - 0.25,
                            hudCornerRadius - 0.25);

    const QList<int> lengths = rowLengths();
    // A selection outside the rows matches nothing in the loops and simply marks no slot.
    const int selectedRow = m_controller->selectedRow();
    const int selectedColumn = m_controller->selectedColumn();
    for (int row = 0; row < lengths.size(); ++row) {
        if (row == selectedRow) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(Qt::white, 0.08));
            painter.drawRoundedRect(current.rows.at(row), rowCornerRadius, rowCornerRadius);
        }
        for (int column = 0; column < lengths.at(row); ++column) {
            // Saved around each slot, so a subclass's pen, brush or clip does not leak into the
            // next one.
            painter.save();
            paintSlot(painter, cellRect(row, column), row, column, row == selectedRow && column == selectedColumn);
            painter.restore();
        }
    }
    if (lengths.isEmpty()) {
        // The same size as in layout(), where the text's width was measured.
        QFont font = painter.font();
        font.setPixelSize(int(emptyTextPixelSize));
        painter.setFont(font);
        painter.setPen(withAlpha(Qt::white, 0.55));
        painter.drawText(current.emptyText, Qt::AlignCenter, emptyText());
    }
    painter.fillRect(current.divider, withAlpha(Qt::white, 0.3 * 0.6));
}
