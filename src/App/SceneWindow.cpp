#include "SceneWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

SceneWindow::SceneWindow(const QString &sceneID, const QString &value, QWidget *parent)
    : QMainWindow(parent), m_sceneID(sceneID), m_value(value)
{
    setCentralWidget(new QWidget(this));
}

void SceneWindow::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Escape && m_closesOnEscape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        QAbstractButton *pressed = focused && focused->window() == this && focused->isEnabled() ? focused : nullptr;
        if (!pressed) {
            const QList<QPushButton *> buttons = findChildren<QPushButton *>();
            for (QPushButton *button : buttons) {
                if (button->isDefault() && button->isVisible() && button->isEnabled() && button->window() == this) {
                    pressed = button;
                    break;
                }
            }
        }
        if (pressed) {
            pressed->animateClick();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}
