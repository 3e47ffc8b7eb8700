/*
 * Keeps observers in one list, in order of registration, and calls the matching ones in that
 * order. On the main thread post() runs the handlers before it returns; from another thread it
 * queues a copy of the notification, and they run later from the event loop. The list has no lock,
 * which is why changes to it assert the main thread.
 */
#include "NotificationCenter.h"

#include "MainThread.h"

#include <QCoreApplication>

#include <algorithm>

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::NotificationCenter(QObject *parent) : QObject(parent) {}

NotificationCenter::ObserverId NotificationCenter::addObserver(const QString &name, QObject *receiver,
                                                               Handler handler, QObject *sender)
{
    assertMainThread();
    Q_ASSERT(receiver);
    const ObserverId id = m_nextId++;
    // Whether a sender was asked for is stored apart from the pointer, which turns null when that
    // sender dies; the pointer alone would then read as "any sender".
    m_observers.push_back({id, name, receiver, sender, sender != nullptr, std::move(handler)});
    return id;
}

void NotificationCenter::removeObserver(ObserverId id)
{
    assertMainThread();
    std::erase_if(m_observers, [id](const Observer &o) { return o.id == id; });
}

void NotificationCenter::removeObservers(QObject *receiver)
{
    assertMainThread();
    std::erase_if(m_observers, [receiver](const Observer &o) { return o.receiver == receiver; });
}

int NotificationCenter::observerCount(const QString &name) const
{
    return static_cast<int>(std::count_if(m_observers.begin(), m_observers.end(), [&](const Observer &o) {
        // Observers with a destroyed receiver stay listed until the next delivery, so they are
        // skipped here.
        return o.name == name && !o.receiver.isNull();
    }));
}

void NotificationCenter::post(const QString &name, QObject *sender, const QVariantMap &userInfo)
{
    Notification notification{name, sender, userInfo};
    if (!isMainThread()) {
        QObject *app = QCoreApplication::instance();
        QMetaObject::invokeMethod(app ? app : this, [this, notification] { deliver(notification); },
                                  Qt::QueuedConnection);
        return;
    }
    deliver(notification);
}

void NotificationCenter::deliver(const Notification &notification)
{
    // Drop observers whose receiver has gone, then deliver to a snapshot of ids so a
    // handler may add or remove observers (itself included) while we iterate.
    std::erase_if(m_observers, [](const Observer &o) { return o.receiver.isNull(); });
    std::vector<ObserverId> ids;
    for (const Observer &o : m_observers) {
        // Without the null check, a filter whose sender has died would match a post that names no
        // sender.
        if (o.name == notification.name && (!o.filtersSender || (!o.sender.isNull() && o.sender == notification.sender)))
            ids.push_back(o.id);
    }
    for (ObserverId id : ids) {
        // Looked up again for each id, as an earlier handler may have removed this observer. One
        // added meanwhile has no id in the snapshot and waits for the next post.
        auto it = std::find_if(m_observers.begin(), m_observers.end(), [id](const Observer &o) { return o.id == id; });
        if (it == m_observers.end() || it->receiver.isNull())
            continue;
        Handler handler = it->handler; // the vector may change during the call
        handler(notification);
    }
}
