#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

struct Notification {
    QString name;
    QPointer<QObject> sender;
    QVariantMap userInfo;
};

// The command bus: named posts with a sender and user info, delivered
// synchronously on the main thread. Posts from other threads are queued there.
class NotificationCenter final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const Notification &)>;
    using ObserverId = quint64;

    static NotificationCenter &defaultCenter();

    explicit NotificationCenter(QObject *parent = nullptr);

    // The observer is dropped when `receiver` is destroyed. With `sender` set,
    // only posts from that object are delivered.
    ObserverId addObserver(const QString &name, QObject *receiver, Handler handler, QObject *sender = nullptr);
    void removeObserver(ObserverId id);
    void removeObservers(QObject *receiver);

    void post(const QString &name, QObject *sender = nullptr, const QVariantMap &userInfo = {});

    int observerCount(const QString &name) const;

private:
    struct Observer {
        ObserverId id;
        QString name;
        QPointer<QObject> receiver;
        QPointer<QObject> sender;
        bool filtersSender;
        Handler handler;
    };

    void deliver(const Notification &notification);

    std::vector<Observer> m_observers;
    ObserverId m_nextId = 1;
};
