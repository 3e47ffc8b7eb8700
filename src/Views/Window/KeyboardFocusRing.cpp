#include "KeyboardFocusRing.h"

#include "Utilities/Painting/ColorContrast.h"
#include "Utilities/Painting/FocusRing.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>

namespace {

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

// A ring drawn in the margin QFocusFrame keeps around its widget; round
// controls get a round ring.
class RingFrame final : public QFocusFrame {
public:
    explicit RingFrame(QWidget *parent) : QFocusFrame(parent)
    {
        static QPointer<RingStyle> style;
        if (!style)
            style = new RingStyle;
        setStyle(style);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QWidget *target = widget();
        if (!target)
            return;
        QPainter painter(this);
        const QRectF bounds(rect());
        const bool round = std::abs(target->width() - target->height()) <= 2 && target->width() <= 44;
        const qreal radius = round ? bounds.width() / 2 : 8;
        QPalette palette = target->parentWidget() ? target->parentWidget()->palette() : target->palette();
        // A style sheet's faint card gives its controls a translucent window
        // colour: the ring is chosen against the card as it shows over the
        // window, not over white (a black ring on a dark card).
        if (const QColor surface = palette.color(QPalette::Window); surface.alpha() < 255)
            palette.setColor(QPalette::Window,
                             ColorContrast::composited(surface, target->window()->palette().color(QPalette::Window)));
        if (target->property(KeyboardFocusRing::ringedTextProperty).toBool()) {
            // A text edited in place lies on what it is written on (a note's
            // page), which the window's colours know nothing of: the ring is
            // in the text's own colour, which reads there, inside a halo of
            // the opposite shade.
            const QColor text = target->palette().color(QPalette::Text);
            palette.setColor(QPalette::Highlight, text);
            palette.setColor(QPalette::Window, ColorContrast::blackOrWhiteOn(text));
        }
        FocusRing::paintWithHalo(painter, bounds, radius, palette);
    }
};

bool drawsOwnFocus(const QWidget *widget)
{
    if (widget->property(KeyboardFocusRing::drawsOwnFocusProperty).toBool())
        return true;
    if (widget->property(KeyboardFocusRing::ringedTextProperty).toBool())
        return false;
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
    ring->setWidget(now);
    ring->update();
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
