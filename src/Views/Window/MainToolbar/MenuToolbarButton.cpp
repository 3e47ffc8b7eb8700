/*
 * Shows a menu straight from the mouse press and bypasses QToolButton's own press and click
 * handling.
 */
#include "MenuToolbarButton.h"

#include <QMenu>
#include <QMouseEvent>

MenuToolbarButton::MenuToolbarButton(const QIcon &image, QWidget *parent) : QToolButton(parent)
{
    setIcon(image);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setAutoRaise(true);
    // Reached by Tab; a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(28, 28);
    setIconSize({18, 18});
}

QMenu *MenuToolbarButton::shownMenu() const
{
    return m_shownMenu && m_shownMenu->isVisible() ? m_shownMenu : nullptr;
}

void MenuToolbarButton::mousePressEvent(QMouseEvent *event)
{
    // Other buttons are left unaccepted so that the parent widget can have the press.
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        event->ignore();
        return;
    }
    // The provider is asked on every press, so it can build a menu that fits the moment.
    QMenu *menu = m_menuProvider ? m_menuProvider() : nullptr;
    event->accept();
    if (!menu)
        return;
    m_shownMenu = menu;
    // popup returns at once. The guarded pointer turns null if the menu is deleted, for example on
    // closing, and shownMenu then reports none.
    menu->popup(event->globalPosition().toPoint());
}

void MenuToolbarButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}
