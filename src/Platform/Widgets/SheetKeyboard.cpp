#include "SheetKeyboard.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWindow>

namespace {

class Holder final : public QObject {
public:
    Holder(QDialog *sheet, QWidget *control)
        : QObject(sheet), m_sheet(sheet), m_control(control),
          m_window(sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr)
    {
        sheet->installEventFilter(this);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &Holder::activationMoved);
    }

    void openInTurn()
    {
        // One at a time: an alert up keeps the keyboard until it is answered.
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != m_sheet) {
            waitFor(modal);
            return;
        }
        m_before = m_window ? m_window->focusWidget() : nullptr;
        m_sheet->open();
        markKeyboard();
        if (m_control && m_control->isEnabled())
            m_control->setFocus(Qt::ActiveWindowFocusReason);
        take();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_waitingFor && event->type() == QEvent::Hide) {
            stopWaiting();
            return false;
        }
        if (watched != m_sheet)
            return false;
        // Before the keyboard lands on its control.
        if (event->type() == QEvent::WindowActivate)
            markKeyboard();
        // A window minimised or brought back hides and shows its sheet by itself.
        if (event->type() == QEvent::Hide && !event->spontaneous())
            giveBack();
        return false;
    }

private:
    // Shown with the keyboard on it rather than clicked into: its ring shows
    // where the keyboard is, as after a Tab. Showing a window clears the mark.
    void markKeyboard() { m_sheet->setAttribute(Qt::WA_KeyboardFocusChange); }

    void waitFor(QWidget *modal)
    {
        m_waitingFor = modal;
        modal->installEventFilter(this);
        connect(modal, &QObject::destroyed, this, &Holder::stopWaiting);
    }

    void stopWaiting()
    {
        if (m_waitingFor) {
            m_waitingFor->removeEventFilter(this);
            disconnect(m_waitingFor, nullptr, this, nullptr);
        }
        m_waitingFor = nullptr;
        // Once the dialog has gone, and the alert that waited for it may have come.
        QMetaObject::invokeMethod(this, &Holder::openInTurn, Qt::QueuedConnection);
    }

    void take()
    {
        if (!m_sheet->isVisible())
            return;
        // Not from another window the user went to meanwhile.
        QWidget *active = QApplication::activeWindow();
        if (active == m_sheet || (active && active != m_window))
            return;
        m_sheet->raise();
        m_sheet->activateWindow();
    }

    void activationMoved(QWindow *now)
    {
        if (!now || !m_window || !m_sheet->isVisible() || now != m_window->windowHandle())
            return;
        // After the activation under way has settled.
        QMetaObject::invokeMethod(this, &Holder::take, Qt::QueuedConnection);
    }

    // Only a keyboard still in the sheet, or nowhere, goes back, and only
    // to a control still shown and enabled.
    void giveBack()
    {
        QWidget *window = m_window;
        QWidget *before = m_before;
        m_before = nullptr;
        if (!window || !window->isVisible())
            return;
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != m_sheet)
            return;
        QWidget *active = QApplication::activeWindow();
        if (active && active != m_sheet && active != window && active->isVisible())
            return;
        if (before && before->window() == window && before->isVisible() && before->isEnabled()
            && window->focusWidget() != before)
            before->setFocus(Qt::ActiveWindowFocusReason);
        if (active != window) {
            window->raise();
            window->activateWindow();
        }
    }

    QDialog *m_sheet;
    QPointer<QWidget> m_control;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_before;
    QPointer<QWidget> m_waitingFor;
};

} // namespace

void SheetKeyboard::present(QDialog *sheet, QWidget *control)
{
    (new Holder(sheet, control))->openInTurn();
}
