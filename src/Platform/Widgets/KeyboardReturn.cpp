#include "KeyboardReturn.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace {

class Keeper final : public QObject {
public:
    explicit Keeper(QWidget *part) : QObject(part), m_part(part) { part->installEventFilter(this); }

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
    bool holds(const QWidget *widget) const { return widget && (widget == m_part || m_part->isAncestorOf(widget)); }

    void remember()
    {
        QWidget *focus = m_part->window()->focusWidget();
        if (!holds(focus))
            m_before = focus;
    }

    // Sent before Qt moves a keyboard left in a hidden part on.
    void giveBack()
    {
        const QPointer<QWidget> before = std::exchange(m_before, nullptr);
        const QWidget *focus = m_part->window()->focusWidget();
        if ((!focus || holds(focus)) && before && before->isVisible() && before->isEnabled())
            before->setFocus(Qt::OtherFocusReason);
    }

    QWidget *m_part;
    QPointer<QWidget> m_before;
};

} // namespace

void KeyboardReturn::keepFor(QWidget *part)
{
    new Keeper(part);
}
