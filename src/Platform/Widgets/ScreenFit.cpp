#include "ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ScreenFit {

QSize withinAvailableScreen(const QWidget *window, QSize wanted)
{
    const QScreen *screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return wanted;
    // A framed window's title bar and borders take room too.
    QSize decoration;
    if (window && window->isWindow() && window->frameGeometry() != window->geometry())
        decoration = window->frameGeometry().size() - window->size();
    return wanted.boundedTo(screen->availableGeometry().size() - decoration);
}

void setMinimumSize(QWidget *window, QSize wanted)
{
    window->setMinimumSize(withinAvailableScreen(window, wanted));
}

} // namespace ScreenFit
