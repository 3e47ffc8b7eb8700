#include "SceneWindow.h"

#include "Platform/Widgets/FocusChain.h"
#include "Platform/Widgets/WindowOrdering.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// The default button of the part of the window that holds the focus: the
// nearest part going out from it that shows one answers, or nobody when its
// default buttons are greyed. A field's Return reached the default button of
// another part: the inspector's Browse once a tag's Add had greyed.
QPushButton *defaultButtonNear(QWidget *focus, QWidget *window)
{
    for (QWidget *scope = focus && focus->window() == window ? focus : window; scope;
         scope = scope == window ? nullptr : scope->parentWidget()) {
        bool shown = false;
        for (QPushButton *button : scope->findChildren<QPushButton *>()) {
            if (!button->isDefault() || !button->isVisible() || button->window() != window)
                continue;
            if (button->isEnabled())
                return button;
            shown = true;
        }
        if (shown)
            return nullptr;
    }
    return nullptr;
}

} // namespace

SceneWindow::SceneWindow(const QString &sceneID, const QString &value, QWidget *parent)
    : QMainWindow(parent), m_sceneID(sceneID), m_value(value)
{
    setCentralWidget(new QWidget(this));
    WindowOrdering::trackMainWindow();
}

void SceneWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        WindowOrdering::activateNextOnClosing(this);
}

bool SceneWindow::focusNextPrevChild(bool next)
{
    FocusChain::beforeTabMoves(this);
    return QMainWindow::focusNextPrevChild(next);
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
        if (!pressed)
            pressed = defaultButtonNear(QApplication::focusWidget(), this);
        if (pressed) {
            pressed->animateClick();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}
