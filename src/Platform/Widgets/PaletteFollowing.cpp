/*
 * Keeps a widget's look in step with palette changes, through event filters that are children of
 * the widget and go with it. One reruns a callback at each change; the other works out a text
 * colour from the widget's own palette or its surroundings and sets it on the widget. Either can
 * cause the very event it listens for, so each has its way of settling.
 */
#include "PaletteFollowing.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QScopedValueRollback>
#include <QWidget>

namespace {

class Follower final : public QObject {
public:
    Follower(QWidget *widget, std::function<void()> apply) : QObject(widget), m_apply(std::move(apply))
    {
        widget->installEventFilter(this);
        run();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            run();
        return false;
    }

private:
    void run()
    {
        // A callback that sets the widget's palette brings another PaletteChange while it still
        // runs; that nested one is ignored, or it would recurse.
        if (m_running)
            return;
        const QScopedValueRollback<bool> running(m_running, true);
        m_apply();
    }

    std::function<void()> m_apply;
    bool m_running = false;
};

class TextColorKeeper final : public QObject {
public:
    explicit TextColorKeeper(QWidget *widget) : QObject(widget), m_widget(widget) { widget->installEventFilter(this); }

    static TextColorKeeper *of(const QWidget *widget)
    {
        for (QObject *child : widget->children()) {
            // The class declares no Q_OBJECT, so qobject_cast could not pick it out.
            if (auto *keeper = dynamic_cast<TextColorKeeper *>(child))
                return keeper;
        }
        return nullptr;
    }

    void setRule(std::function<QColor(const QPalette &)> colorFor, PaletteFollowing::Reading reading)
    {
        m_colorFor = std::move(colorFor);
        m_reading = reading;
        apply();
    }

protected:
    // A widget is often built before it joins what it is shown in, so its
    // surroundings are read again when it moves too.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
            apply();
        return false;
    }

private:
    QPalette read() const
    {
        if (m_reading == PaletteFollowing::Reading::own)
            return m_widget->palette();
        for (QWidget *ancestor = m_widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
            // An ancestor with a keeper carries a text colour set here, not that of its
            // surroundings, so the search goes past it.
            if (!of(ancestor))
                return ancestor->palette();
        }
        return QApplication::palette(m_widget);
    }

    void apply()
    {
        if (!m_colorFor)
            return;
        const QColor color = m_colorFor(read());
        // An equal palette sends no change, so this settles at once.
        QPalette palette = m_reading == PaletteFollowing::Reading::own ? m_widget->palette() : QPalette();
        // For surroundings the palette starts empty, so only these three roles are fixed and the
        // rest go on being inherited.
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::ButtonText, color);
        palette.setColor(QPalette::Text, color);
        m_widget->setPalette(palette);
    }

    QWidget *m_widget;
    std::function<QColor(const QPalette &)> m_colorFor;
    PaletteFollowing::Reading m_reading = PaletteFollowing::Reading::surroundings;
};

} // namespace

void PaletteFollowing::follow(QWidget *widget, std::function<void()> apply)
{
    new Follower(widget, std::move(apply));
}

void PaletteFollowing::keepTextColor(QWidget *widget, std::function<QColor(const QPalette &palette)> colorFor,
                                     Reading reading)
{
    // A second call replaces the rule; two keepers would undo each other's colour.
    TextColorKeeper *keeper = TextColorKeeper::of(widget);
    if (!keeper)
        keeper = new TextColorKeeper(widget);
    keeper->setRule(std::move(colorFor), reading);
}
