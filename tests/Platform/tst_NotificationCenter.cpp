/*
 * Checks who receives a posted notification, and when and on which thread. Each test makes its own
 * center, adds observers tied to a receiver object, posts by name and looks at what the handlers
 * recorded. Posts from the test's thread are expected to be delivered before post() returns. A
 * post from another thread arrives later, through the receiver's event loop.
 */
#include "support/TestEnvironment.h"

#include "Platform/NotificationCenter.h"

#include <QThread>

class NotificationCenterTest : public QObject {
    Q_OBJECT
private slots:
    void deliversSynchronouslyByName()
    {
        NotificationCenter center;
        QObject receiver;
        QStringList seen;
        center.addObserver(QStringLiteral("Quillstead.A"), &receiver, [&](const Notification &n) {
            seen << n.name + QLatin1Char('=') + n.userInfo.value(QStringLiteral("Quillstead.key")).toString();
        });
        center.post(QStringLiteral("Quillstead.A"), nullptr, {{QStringLiteral("Quillstead.key"), QStringLiteral("v")}});
        center.post(QStringLiteral("Quillstead.B"));
        QCOMPARE(seen, QStringList{QStringLiteral("Quillstead.A=v")});
    }

    void observerEndsWithItsReceiver()
    {
        NotificationCenter center;
        int calls = 0;
        {
            // The inner scope destroys the receiver between the two posts. The observer must go
            // with it, both from delivery and from the count.
            QObject receiver;
            center.addObserver(QStringLiteral("N"), &receiver, [&](const Notification &) { ++calls; });
            center.post(QStringLiteral("N"));
        }
        center.post(QStringLiteral("N"));
        QCOMPARE(calls, 1);
        QCOMPARE(center.observerCount(QStringLiteral("N")), 0);
    }

    void senderFilter()
    {
        NotificationCenter center;
        QObject receiver, wanted, other;
        int calls = 0;
        center.addObserver(QStringLiteral("N"), &receiver, [&](const Notification &) { ++calls; }, &wanted);
        // A post from another sender and a post with no sender both miss the filter, so one call
        // in three gets through.
        center.post(QStringLiteral("N"), &other);
        center.post(QStringLiteral("N"));
        center.post(QStringLiteral("N"), &wanted);
        QCOMPARE(calls, 1);
    }

    void handlerMayRemoveObserversWhileDelivering()
    {
        NotificationCenter center;
        QObject receiver;
        int first = 0, second = 0;
        NotificationCenter::ObserverId secondId = 0;
        // The handler captures secondId by reference, because the id is assigned after this
        // observer is added. The second observer is registered when the post begins, yet it must
        // not be called once removed. Adding an observer in the same handler also changes the list
        // during delivery.
        center.addObserver(QStringLiteral("N"), &receiver, [&](const Notification &) {
            ++first;
            center.removeObserver(secondId);
            center.addObserver(QStringLiteral("N"), &receiver, [&](const Notification &) {});
        });
        secondId = center.addObserver(QStringLiteral("N"), &receiver, [&](const Notification &) { ++second; });
        center.post(QStringLiteral("N"));
        QCOMPARE(first, 1);
        QCOMPARE(second, 0);
    }

    void postFromWorkerThreadArrivesOnMainThread()
    {
        NotificationCenter center;
        QObject receiver;
        QThread *deliveredOn = nullptr;
        center.addObserver(QStringLiteral("N"), &receiver, [&](const Notification &) { deliveredOn = QThread::currentThread(); });
        QThread *worker = QThread::create([&] { center.post(QStringLiteral("N")); });
        worker->start();
        // This thread is blocked here, so post() must not wait for delivery. The handler runs when
        // QTRY_COMPARE processes events.
        QVERIFY(worker->wait(5000));
        delete worker;
        QTRY_COMPARE(deliveredOn, QThread::currentThread());
    }
};

QUILLSTEAD_TEST_MAIN(NotificationCenterTest)
#include "tst_NotificationCenter.moc"
