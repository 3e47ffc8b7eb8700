#include "KeyboardReturn.h"

#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace {

class Keeper final : public QObject {
public:
    explicit Keeper(QWidget *part) : QObject(part), m_part(part) { part->installEventFilter(this); }

    void remember()
    {
        QWidget *focus = m_part->window()->focusWidget();
        if (!focus || holds(focus))
            return;
        m_before.removeAll(focus);
        m_before.append(focus);
        // A part asked for again and again keeps the few latest.
        if (m_before.size() > 4)
            m_before.removeFirst();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window minimised or brought back shows and hides its parts by
        // itself; the keyboard stays where it is then.
        if (watched != m_part || event->spontaneous())
            return false;
        if (event->type() == QEvent::Show)
            remember();
        else if (event->type() == QEvent::Hide)
            giveBack();
        return false;
    }

private:
    bool holds(const QWidget *widget) const { return widget == m_part || m_part->isAncestorOf(widget); }

    // Sent before Qt moves a keyboard left in a hidden part on.
    void giveBack()
    {
        const QList<QPointer<QWidget>> before = std::exchange(m_before, {});
        const QWidget *focus = m_part->window()->focusWidget();
        if (focus && !holds(focus))
            return;
        for (auto latest = before.crbegin(); latest != before.crend(); ++latest) {
            if (QWidget *widget = *latest; widget && widget->isVisible() && widget->isEnabled()) {
                widget->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }

    QWidget *m_part;
    // Most recent last.
    QList<QPointer<QWidget>> m_before;
};

} // namespace

void KeyboardReturn::keepFor(QWidget *part)
{
    new Keeper(part);
}

void KeyboardReturn::remember(QWidget *part)
{
    for (QObject *child : part->children()) {
        if (auto *keeper = dynamic_cast<Keeper *>(child))
            keeper->remember();
    }
}
