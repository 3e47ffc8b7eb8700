#pragma once

#include <QObject>

#include <functional>

// Runs a call once on the next turn of the event loop, however often it was
// asked for before then: a reader of many keys written together (a theme
// writes over a hundred) does its work once. Owned by `context`.
class CoalescedCall final : public QObject {
    Q_OBJECT
public:
    CoalescedCall(QObject *context, std::function<void()> call);

    void schedule();

private:
    std::function<void()> m_call;
    bool m_pending = false;
};
