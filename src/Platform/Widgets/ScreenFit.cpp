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
    return wanted.boundedTo(screen->availableGeometry().size());
}

void setMinimumSize(QWidget *window, QSize wanted)
{
    window->setMinimumSize(withinAvailableScreen(window, wanted));
}

} // namespace ScreenFit
