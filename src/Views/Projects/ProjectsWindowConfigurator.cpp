#include "ProjectsWindowConfigurator.h"

#include "Platform/Widgets/ScreenFit.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ProjectsWindowConfigurator {

void schedule(QWidget *view, RootPresentationMode mode)
{
    QTimer::singleShot(0, view, [view = QPointer<QWidget>(view), mode] {
        if (!view || !view->isVisible() || view->window() == view)
            return;
        configure(view->window(), mode);
    });
}

void configure(QWidget *window, RootPresentationMode mode)
{
    if (mode == RootPresentationMode::editor) {
        window->setWindowTitle(QStringLiteral("Quillstead"));
        return;
    }
    window->setWindowTitle(QStringLiteral("Projects"));
    ScreenFit::setMinimumSize(window, QSize(minimumWidth, minimumHeight));
    // A window already large enough keeps its size; one the window system
    // keeps smaller (a window manager on a small screen) grows only where it
    // is too small, else its title bar and borders would be added to it.
    const QSize minimum = window->minimumSize();
    const QRect frame = window->frameGeometry();
    const bool narrow = frame.width() < minimum.width();
    const bool shortWindow = frame.height() < minimum.height();
    if (narrow || shortWindow)
        window->resize(narrow ? minimum.width() : window->width(), shortWindow ? minimum.height() : window->height());
}

} // namespace ProjectsWindowConfigurator
