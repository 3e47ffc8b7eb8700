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
#include <functional>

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

// The colours shown most in `area` of `image` (device pixels): the most
// common, and the next when it covers a fifth of the area too (a ring across
// the edge of two surfaces).
QList<QColor> shownMost(const QImage &image, const QRegion &area)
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
    QList<std::pair<int, QRgb>> ranked;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        ranked.append({it.value(), it.key()});
    std::sort(ranked.begin(), ranked.end(), std::greater<>());
    QList<QColor> colors;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, ranked.size()); ++i) {
        if (i == 0 || ranked.at(i).first * 5 >= total)
            colors.append(QColor::fromRgb(ranked.at(i).second));
    }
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
    // The palette the ring starts from: the accent, the window colour for its halo.
    QPalette startingPalette(const QWidget *target) const
    {
        QPalette palette = target->parentWidget() ? target->parentWidget()->palette() : target->palette();
        // A style sheet's faint card gives its controls a translucent window
        // colour: the halo is the card as it shows over the window.
        if (const QColor surface = palette.color(QPalette::Window); surface.alpha() < 255)
            palette.setColor(QPalette::Window,
                             ColorContrast::composited(surface, target->window()->palette().color(QPalette::Window)));
        if (target->property(KeyboardFocusRing::ringedTextProperty).toBool()) {
            // A text edited in place lies on what it is written on (a note's
            // page): the ring is in the text's own colour, which reads
            // there, inside a halo of the opposite shade.
            const QColor text = target->palette().color(QPalette::Text);
            palette.setColor(QPalette::Highlight, text);
            palette.setColor(QPalette::Window, ColorContrast::blackOrWhiteOn(text));
        }
        return palette;
    }

    // What the window shows just outside the ring and along the control's
    // edge: neither is under the ring, so the window is read with it shown.
    QList<QColor> surroundings(QWidget *target) const
    {
        QWidget *window = target->window();
        const qreal ratio = window->devicePixelRatioF();
        const int margin = int(FocusRing::width) + 2;
        const QRect control(target->mapTo(window, QPoint()), target->size());
        const QRect frame = control.adjusted(-margin, -margin, margin, margin);
        const QRect read = frame.adjusted(-2, -2, 2, 2).intersected(window->rect());
        if (read.isEmpty())
            return {};
        QImage image((QSizeF(read.size()) * ratio).toSize(), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(window->palette().color(QPalette::Window));
        const QRegion beyond = QRegion(read) - QRegion(frame);
        const QRegion edge = QRegion(control) - QRegion(control.adjusted(2, 2, -2, -2));
        window->render(&image, QPoint(), beyond + edge);
        const auto inImage = [&](const QRegion &region) {
            QRegion scaled;
            for (const QRect &rect : region.translated(-read.topLeft()))
                scaled += QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio).toAlignedRect();
            return scaled;
        };
        QList<QColor> colors = shownMost(image, inImage(beyond));
        colors += shownMost(image, inImage(edge)).mid(0, 1);
        return colors;
    }

    void chooseColor()
    {
        QWidget *target = widget();
        if (!target || !target->isVisible())
            return;
        const QPalette palette = startingPalette(target);
        m_halo = palette.color(QPalette::Window);
        // Read without the ring's own pixels (a round ring crosses the
        // control's corners).
        m_color = QColor();
        QList<QColor> surfaces = surroundings(target);
        surfaces.append(m_halo);
        m_color = FocusRing::colorAgainst(palette, surfaces);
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
