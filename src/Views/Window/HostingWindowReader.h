#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class QWindow;

// Tells its caller which top-level window hosts a widget, each time that may
// have changed: after the widget is reparented or shown, after its window
// moves to another screen, and after every update(). Reports come on the
// next turn of the event loop, once the widget sits in its window, so a
// caller sees repeats of the same window. A widget with no parent is hosted
// by no window and reports null.
class HostingWindowReader final : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(QWidget *window)>;

    HostingWindowReader(QWidget *widget, Callback onChange);
    // Reads through an empty child laid behind `content`'s other children,
    // as a view placed behind the content: `content` may itself be the
    // window that hosts it.
    static HostingWindowReader *placeBehind(QWidget *content, Callback onChange);

    // Reports already scheduled go to the new callback.
    void setOnChange(Callback onChange);
    // Schedules a report.
    void update();

    // The widget's top-level window; null when the widget is one itself.
    static QWidget *hostingWindow(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void report();
    void followScreenChanges();

    QPointer<QWidget> m_widget;
    Callback m_onChange;
    QPointer<QWindow> m_followedWindow;
};
