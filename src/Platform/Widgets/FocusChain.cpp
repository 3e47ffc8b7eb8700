#include "FocusChain.h"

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

} // namespace FocusChain
