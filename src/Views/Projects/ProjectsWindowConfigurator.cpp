#include "ProjectsWindowConfigurator.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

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
    window->setMinimumSize(minimumWidth, minimumHeight);
    // A window already large enough keeps its size.
    const QRect frame = window->frameGeometry();
    if (frame.width() < minimumWidth || frame.height() < minimumHeight)
        window->resize(std::max(minimumWidth, frame.width()), std::max(minimumHeight, frame.height()));
}

} // namespace ProjectsWindowConfigurator
