#include "SceneWindow.h"

#include "Platform/Widgets/FocusChain.h"
#include "Platform/Widgets/WindowOrdering.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {

// The default button of the part of the window that holds the focus: the
// nearest part going out from it that shows one answers, or nobody when its
// default buttons are greyed.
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

// A control the user types into: what Return does there is its own (a
// field that adds or saves on Return says so itself). Passed on, a find
// field's Return opened the version history through its Browse.
bool takesTypedText(const QWidget *widget)
{
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    const auto *combo = qobject_cast<const QComboBox *>(widget);
    return combo && combo->isEditable();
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
    if (event->key() == Qt::Key_Escape && m_actsAsDialog) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget *focus = QApplication::focusWidget();
        auto *focused = qobject_cast<QAbstractButton *>(focus);
        QAbstractButton *pressed = focused && focused->window() == this && focused->isEnabled() ? focused : nullptr;
        if (!pressed && m_actsAsDialog && !takesTypedText(focus))
            pressed = defaultButtonNear(focus, this);
        if (pressed) {
            pressed->animateClick();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}
