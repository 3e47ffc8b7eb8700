#include "FocusChain.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QWidget>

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

} // namespace FocusChain
