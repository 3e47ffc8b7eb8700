#include "FocusChain.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QSet>
#include <QWidget>

#include <algorithm>

namespace {

const char *keepsReadingOrderProperty = "quillstead.focusChain.readingOrder";

// A container's parts, held as its child so they go with it.
class Parts final : public QObject {
public:
    Parts(QWidget *container, std::function<QList<QWidget *>()> list) : QObject(container), list(std::move(list)) {}
    std::function<QList<QWidget *>()> list;
};

// Line by line from the top, each line from the leading edge. A widget
// joins the line above while its top lies above that line's bottom, so a
// label and a taller field beside it read as one line.
void sortByPlace(QList<QWidget *> &widgets, bool rightToLeft)
{
    std::stable_sort(widgets.begin(), widgets.end(),
                     [](const QWidget *a, const QWidget *b) { return a->geometry().top() < b->geometry().top(); });
    qsizetype lineStart = 0;
    int lineBottom = 0;
    const auto sortLine = [&widgets, rightToLeft](qsizetype from, qsizetype to) {
        std::stable_sort(widgets.begin() + from, widgets.begin() + to, [rightToLeft](const QWidget *a, const QWidget *b) {
            return rightToLeft ? a->geometry().right() > b->geometry().right() : a->geometry().left() < b->geometry().left();
        });
    };
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        const QRect place = widgets.at(i)->geometry();
        const int bottom = place.top() + place.height();
        if (i > 0 && place.top() < lineBottom) {
            lineBottom = std::min(lineBottom, bottom);
            continue;
        }
        sortLine(lineStart, i);
        lineStart = i;
        lineBottom = bottom;
    }
    sortLine(lineStart, widgets.size());
}

void collect(QWidget *widget, QList<QWidget *> &order, QSet<const QWidget *> &seen)
{
    if (seen.contains(widget))
        return;
    seen.insert(widget);
    if (widget->focusPolicy() != Qt::NoFocus && !widget->focusProxy())
        order.append(widget);
    QList<QWidget *> children;
    const Parts *parts = nullptr;
    for (QObject *object : widget->children()) {
        if (auto *child = qobject_cast<QWidget *>(object)) {
            if (!child->isWindow() && !child->isHidden())
                children.append(child);
        } else if (const auto *found = dynamic_cast<const Parts *>(object)) {
            parts = found;
        }
    }
    if (parts) {
        for (QWidget *part : parts->list()) {
            if (part && widget->isAncestorOf(part))
                collect(part, order, seen);
        }
    }
    sortByPlace(children, widget->isRightToLeft());
    for (QWidget *child : std::as_const(children))
        collect(child, order, seen);
}

// Room kept around a control scrolled into view: its focus ring and a
// little of what lies beside it.
constexpr int inViewMargin = 12;

// Scrolls each control that takes the keyboard into view. It reads the focus
// event itself, which comes before Qt tells of the change (and the ring is
// placed), for its reason.
class FocusInView final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
            return false;
        // A click lands on what is shown; a window coming back to the front
        // or a menu closing keeps the page where the user left it.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        auto *control = static_cast<QWidget *>(watched);
        // Innermost first: each area then shows the control where the inner one left it.
        for (QWidget *around = control->parentWidget(); around && !around->isWindow(); around = around->parentWidget()) {
            auto *area = qobject_cast<QScrollArea *>(around);
            if (area && area->widget() && area->widget()->isAncestorOf(control))
                area->ensureWidgetVisible(control, inViewMargin, inViewMargin);
        }
        return false;
    }
};

} // namespace

namespace FocusChain {

QList<QWidget *> tabStops(QWidget *root)
{
    QList<QWidget *> stops;
    if (!root)
        return stops;
    QWidget *window = root->window();
    QWidget *widget = window;
    do {
        if ((widget == root || root->isAncestorOf(widget)) && (widget->focusPolicy() & Qt::TabFocus)
            && !widget->focusProxy())
            stops.append(widget);
        widget = widget->nextInFocusChain();
    } while (widget && widget != window);
    return stops;
}

void order(std::initializer_list<QWidget *> parts)
{
    QWidget *after = nullptr;
    for (QWidget *part : parts) {
        const QList<QWidget *> stops = tabStops(part);
        for (QWidget *stop : stops) {
            if (after)
                QWidget::setTabOrder(after, stop);
            after = stop;
        }
    }
}

bool leavesTextArea(const QKeyEvent *event, bool &forward)
{
    if ((event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) || !(event->modifiers() & Qt::ControlModifier))
        return false;
    forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
    return true;
}

void leaveToControls(QAbstractScrollArea *area)
{
    area->setFocusPolicy(Qt::NoFocus);
}

QList<QWidget *> readingOrder(QWidget *root)
{
    QList<QWidget *> order;
    QSet<const QWidget *> seen;
    if (root)
        collect(root, order, seen);
    return order;
}

void setParts(QWidget *container, std::function<QList<QWidget *>()> parts)
{
    const QObjectList children = container->children();
    for (QObject *child : children) {
        if (auto *old = dynamic_cast<Parts *>(child))
            delete old;
    }
    new Parts(container, std::move(parts));
}

void keepReadingOrder(QWidget *window)
{
    window->setProperty(keepsReadingOrderProperty, true);
    beforeTabMoves(window);
}

void beforeTabMoves(QWidget *window)
{
    if (!window || !window->property(keepsReadingOrderProperty).toBool())
        return;
    const QList<QWidget *> order = readingOrder(window);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

bool moveWithin(QWidget *root, bool forward)
{
    QList<QWidget *> stops;
    for (QWidget *widget : readingOrder(root)) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled())
            stops.append(widget);
    }
    if (stops.isEmpty())
        return false;
    const QWidget *focus = QApplication::focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        if (focus && (stops.at(i) == focus || stops.at(i)->isAncestorOf(focus)))
            at = i;
    }
    const qsizetype count = stops.size();
    const qsizetype next = at < 0 ? (forward ? 0 : count - 1) : (at + (forward ? 1 : count - 1)) % count;
    stops.at(next)->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void keepFocusInView()
{
    static const bool installed = [] {
        qApp->installEventFilter(new FocusInView(qApp));
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace FocusChain
