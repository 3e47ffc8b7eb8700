#include "AlertTurn.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPushButton>

namespace AlertTurn {

namespace {

// The dialog up now; how many exec() calls are on the stack, showing or
// waiting; the loops they wait in.
QPointer<QDialog> showing;
int unanswered = 0;
QList<QEventLoop *> waiting;
// Where the keyboard was before the first of them came.
QPointer<QWidget> keyboardBefore;
QPointer<QWidget> windowBefore;

void endTurnOf(const QDialog *dialog)
{
    if (showing != dialog)
        return;
    showing = nullptr;
    for (QEventLoop *loop : std::as_const(waiting))
        loop->quit();
}

// The dialog's default button, where it has one to press.
QPushButton *defaultButton(const QDialog &dialog)
{
    const QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->isDefault() && button->isVisibleTo(&dialog) && button->isEnabled())
            return button;
    }
    return nullptr;
}

// Makes the dialog the active window as it shows, with the keyboard in the
// field it gave it, else on its default button; ends its turn as it hides.
class KeyboardTaker final : public QObject {
public:
    explicit KeyboardTaker(QDialog *dialog) : QObject(dialog), m_dialog(dialog) { dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_dialog)
            return false;
        if (event->type() == QEvent::Show) {
            QWidget *focus = m_dialog->focusWidget();
            // A field keeps it; a message's text or another button does not.
            const bool onNothing = !focus || focus == m_dialog || qobject_cast<QLabel *>(focus)
                || qobject_cast<QAbstractButton *>(focus);
            if (QPushButton *button = defaultButton(*m_dialog); button && onNothing)
                button->setFocus(Qt::ActiveWindowFocusReason);
            m_dialog->raise();
            m_dialog->activateWindow();
        } else if (event->type() == QEvent::Hide) {
            endTurnOf(m_dialog);
        }
        return false;
    }

private:
    QDialog *m_dialog;
};

// Back to the control that had the keyboard before the first alert, if
// the keyboard has not gone elsewhere by then.
void giveKeyboardBack()
{
    QWidget *window = windowBefore;
    QWidget *control = keyboardBefore;
    keyboardBefore = nullptr;
    windowBefore = nullptr;
    if (!window || !window->isVisible())
        return;
    QWidget *active = QApplication::activeWindow();
    if (active && active != window && active->isVisible())
        return;
    if (control && control->window() == window && control->isVisible() && control->isEnabled()
        && window->focusWidget() != control)
        control->setFocus(Qt::ActiveWindowFocusReason);
    if (active != window) {
        window->raise();
        window->activateWindow();
    }
}

} // namespace

int exec(QDialog &dialog, QWidget *fallbackParent)
{
    if (unanswered == 0) {
        keyboardBefore = QApplication::focusWidget();
        windowBefore = QApplication::activeWindow();
    }
    ++unanswered;
    while (showing) {
        QEventLoop loop;
        waiting.append(&loop);
        loop.exec();
        waiting.removeOne(&loop);
    }
    // Made over the alert answered meanwhile, it would show over nothing.
    QWidget *parent = dialog.parentWidget();
    if (!parent || !parent->isVisible()) {
        QWidget *over = windowBefore && windowBefore->isVisible() ? windowBefore.data() : fallbackParent;
        if (over && over != parent && over->isVisible())
            dialog.setParent(over, dialog.windowFlags());
    }
    showing = &dialog;
    auto *taker = new KeyboardTaker(&dialog);
    const int result = dialog.exec();
    delete taker;
    endTurnOf(&dialog);
    if (--unanswered == 0)
        giveKeyboardBack();
    return result;
}

} // namespace AlertTurn
