#include "SettingsWindowConfigurator.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

SettingsWindowConfigurator::SettingsWindowConfigurator(QWidget *view, QSize minimumSize)
    : QObject(view), m_view(view), m_minimumSize(minimumSize)
{
    view->installEventFilter(this);
}

bool SettingsWindowConfigurator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Show)
        QTimer::singleShot(0, this, &SettingsWindowConfigurator::configure);
    return QObject::eventFilter(watched, event);
}

void SettingsWindowConfigurator::configure()
{
    if (!m_view)
        return;
    QWidget *window = m_view->window();
    if (!window->isWindow() || !window->isVisible())
        return;
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->setSizeIncrement(1, 1);
    // Changing the flags of a shown window hides it; only do so when needed.
    if (!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) {
        window->setWindowFlag(Qt::WindowMaximizeButtonHint, true);
        window->show();
    }
    // Qt grows an undersized window here, keeping its top-left corner.
    const QPoint topLeft = window->pos();
    window->setMinimumSize(m_minimumSize);
    if (window->pos() != topLeft)
        window->move(topLeft);
}
