#include "ProjectsWindowConfigurator.h"

#include "Platform/Widgets/ScreenFit.h"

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
    ScreenFit::setMinimumSize(window, QSize(minimumWidth, minimumHeight));
    // A window already large enough keeps its size.
    const QSize minimum = window->minimumSize();
    const QRect frame = window->frameGeometry();
    if (frame.width() < minimum.width() || frame.height() < minimum.height())
        window->resize(std::max(minimum.width(), frame.width()), std::max(minimum.height(), frame.height()));
}

} // namespace ProjectsWindowConfigurator
