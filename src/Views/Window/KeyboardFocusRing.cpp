#include "KeyboardFocusRing.h"

#include "Utilities/Painting/ColorContrast.h"
#include "Utilities/Painting/FocusRing.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QHash>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QRegion>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace {

// A round control (a rail's bubble) gets a round ring.
bool isRound(const QWidget *target)
{
    return std::abs(target->width() - target->height()) <= 2 && target->width() <= 44;
}

// The ring sits over the window (or the scroll area's page) rather than in
// the control's own parent, which often fits the control exactly and would
// cut the ring off; the margin holds the ring's width.
class RingStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_FocusFrame_AboveWidget)
            return true;
        // Qt leaves out the control's whole rectangle, where the corners of
        // a round ring run: only the round control itself is left out.
        const auto *frame = qobject_cast<const QFocusFrame *>(widget);
        auto *mask = qstyleoption_cast<QStyleHintReturnMask *>(returnData);
        if (hint == SH_FocusFrame_Mask && frame && frame->widget() && mask && isRound(frame->widget())) {
            const int margin = pixelMetric(PM_FocusFrameHMargin, option, widget);
            mask->region = QRegion(frame->rect()) - QRegion(frame->rect().adjusted(margin, margin, -margin, -margin), QRegion::Ellipse);
            return true;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        // The ring and its halo, and a point between them and the control.
        if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin)
            return int(FocusRing::width) + 2;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// The shades of `area` of `image` (device pixels) that each cover at least a
// `share` of it, the most common first, each as the colour it shows most: the
// surfaces a ring is drawn over, one or several (the edge of a checked
// button's fill beside a bar). Shades a tenth apart in contrast count as one,
// so the blends along an edge add up to the surface they belong to.
QList<QColor> shownOver(const QImage &image, const QRegion &area, double share)
{
    QHash<QRgb, int> counts;
    int total = 0;
    for (const QRect &rect : area) {
        const QRect inside = rect.intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = inside.left(); x <= inside.right(); ++x) {
                ++counts[line[x]];
                ++total;
            }
        }
    }
    struct Shade {
        int count = 0;
        QRgb most = 0;
        int mostCount = 0;
    };
    QHash<int, Shade> shades;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double luminance = ColorContrast::relativeLuminance(QColor::fromRgb(it.key()));
        Shade &shade = shades[int(std::floor(std::log(luminance + 0.05) / std::log(1.1)))];
        shade.count += it.value();
        if (it.value() > shade.mostCount) {
            shade.mostCount = it.value();
            shade.most = it.key();
        }
    }
    QList<Shade> ranked;
    for (const Shade &shade : std::as_const(shades)) {
        if (shade.count >= share * total)
            ranked.append(shade);
    }
    std::sort(ranked.begin(), ranked.end(), [](const Shade &a, const Shade &b) { return a.count > b.count; });
    QList<QColor> colors;
    for (const Shade &shade : std::as_const(ranked))
        colors.append(QColor::fromRgb(shade.most));
    return colors;
}

// A ring drawn in the margin QFocusFrame keeps around its widget; round
// controls get a round ring. Its colour is chosen against what the window
// shows beside it, read from the window's pixels: a pane's rail or a card
// painted in a colour of its own, which the palette knows nothing of.
class RingFrame final : public QFocusFrame {
public:
    explicit RingFrame(QWidget *parent) : QFocusFrame(parent)
    {
        static QPointer<RingStyle> style;
        if (!style)
            style = new RingStyle;
        setStyle(style);
    }

    void ring(QWidget *target)
    {
        disconnect(m_rowWatch);
        setWidget(target);
        // A list rings its current row itself: the ring marks it only until
        // it has one (the file dialog's sidebar, whose current row would
        // open its place).
        if (auto *view = qobject_cast<QAbstractItemView *>(target); view && view->selectionModel())
            m_rowWatch = connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                                 [this](const QModelIndex &current) {
                                     if (current.isValid())
                                         setWidget(nullptr);
                                 });
        m_color = QColor();
        // Once the control is placed and drawn; until then no ring shows,
        // rather than one in a colour about to change.
        QMetaObject::invokeMethod(this, &RingFrame::chooseColor, Qt::QueuedConnection);
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QFocusFrame::changeEvent(event);
        if (event->type() == QEvent::PaletteChange && widget())
            QMetaObject::invokeMethod(this, &RingFrame::chooseColor, Qt::QueuedConnection);
    }

    void paintEvent(QPaintEvent *) override
    {
        const QWidget *target = widget();
        if (!target || !m_color.isValid())
            return;
        QPainter painter(this);
        const QRectF bounds(rect());
        const qreal radius = isRound(target) ? bounds.width() / 2 : 8;
        FocusRing::paintWithHalo(painter, bounds, radius, m_halo, m_color);
    }

private:
    // The palette the ring's colour is picked from: the accent first.
    QPalette startingPalette(const QWidget *target) const
    {
        QPalette palette = target->parentWidget() ? target->parentWidget()->palette() : target->palette();
        // A text edited in place lies on what it is written on (a note's
        // page): the ring is in the text's own colour, which reads there.
        if (target->property(KeyboardFocusRing::ringedTextProperty).toBool())
            palette.setColor(QPalette::Highlight, target->palette().color(QPalette::Text));
        return palette;
    }

    // What the window shows where the ring goes (read with no ring drawn),
    // the most common shade first, and along the control's own edge, inside
    // the ring.
    struct Surroundings {
        QList<QColor> under;
        QList<QColor> edge;
    };
    Surroundings surroundings(QWidget *target) const
    {
        QWidget *window = target->window();
        const qreal ratio = window->devicePixelRatioF();
        const int margin = int(FocusRing::width) + 2;
        const QRect control(target->mapTo(window, QPoint()), target->size());
        const QRect frame = control.adjusted(-margin, -margin, margin, margin).intersected(window->rect());
        if (frame.isEmpty())
            return {};
        QImage image((QSizeF(frame.size()) * ratio).toSize(), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(window->palette().color(QPalette::Window));
        window->render(&image, QPoint(), QRegion(frame));
        const QRegion under = QRegion(frame) - (isRound(target) ? QRegion(control, QRegion::Ellipse) : QRegion(control));
        const QRegion edge = QRegion(control) - QRegion(control.adjusted(2, 2, -2, -2));
        const auto inImage = [&](const QRegion &region) {
            QRegion scaled;
            for (const QRect &rect : region.translated(-frame.topLeft()))
                scaled += QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio).toAlignedRect();
            return scaled;
        };
        return {shownOver(image, inImage(under), 0.01), shownOver(image, inImage(edge), 0.5)};
    }

    void chooseColor()
    {
        QWidget *target = widget();
        if (!target || !target->isVisible())
            return;
        const QPalette palette = startingPalette(target);
        // Read with no ring drawn.
        m_color = QColor();
        const Surroundings shown = surroundings(target);
        m_color = FocusRing::colorAgainst(palette, shown.under + shown.edge);
        // The halo keeps the ring apart from a line or control under it: in
        // the colour of the surface it lies on, from which the ring stands,
        // or, where the ring crosses surfaces no one colour stands from (a
        // rail's edge against the pane), in black or white.
        const bool standsApart = std::all_of(shown.under.cbegin(), shown.under.cend(), [this](const QColor &surface) {
            return ColorContrast::ratio(m_color, surface) >= ColorContrast::iconMinimum;
        });
        m_halo = standsApart && !shown.under.isEmpty() ? shown.under.first() : ColorContrast::blackOrWhiteOn(m_color);
        update();
    }

    QColor m_color;
    QColor m_halo;
    QMetaObject::Connection m_rowWatch;
};

bool drawsOwnFocus(const QWidget *widget)
{
    if (widget->property(KeyboardFocusRing::drawsOwnFocusProperty).toBool())
        return true;
    if (widget->property(KeyboardFocusRing::ringedTextProperty).toBool())
        return false;
    if (const auto *view = qobject_cast<const QAbstractItemView *>(widget))
        return view->currentIndex().isValid();
    if (qobject_cast<const QAbstractScrollArea *>(widget) || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QMenu *>(widget)
        || qobject_cast<const QMenuBar *>(widget))
        return true;
    const auto *combo = qobject_cast<const QComboBox *>(widget);
    return combo && combo->isEditable();
}

QPointer<RingFrame> ring;

void follow(QWidget *, QWidget *now)
{
    const bool shows = now && !now->isWindow() && !drawsOwnFocus(now)
                       && now->window()->testAttribute(Qt::WA_KeyboardFocusChange);
    if (!shows) {
        if (ring)
            ring->setWidget(nullptr);
        return;
    }
    if (!ring) {
        ring = new RingFrame(now);
        ring->setObjectName(QStringLiteral("KeyboardFocusRing"));
    }
    ring->ring(now);
}

} // namespace

void KeyboardFocusRing::install()
{
    static const bool installed = [] {
        QObject::connect(qApp, &QApplication::focusChanged, qApp, &follow);
        return true;
    }();
    Q_UNUSED(installed);
}
