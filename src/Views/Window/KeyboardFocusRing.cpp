#include "KeyboardFocusRing.h"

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

namespace {

// A ring drawn in the margin QFocusFrame keeps around its widget; round
// controls get a round ring.
class RingFrame final : public QFocusFrame {
public:
    using QFocusFrame::QFocusFrame;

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
        FocusRing::paint(painter, bounds, radius, FocusRing::color(target->parentWidget() ? target->parentWidget()->palette()
                                                                                            : target->palette()));
    }
};

bool drawsOwnFocus(const QWidget *widget)
{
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
