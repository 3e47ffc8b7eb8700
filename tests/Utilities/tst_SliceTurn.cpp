#include "support/TestEnvironment.h"

#include "Utilities/Process/SliceTurn.h"

#include <QElapsedTimer>
#include <QTimer>


#include <memory>
#include <vector>

namespace {

// A job that logs its name at each slice, lasting `lengthMs`, and asks again
// until it has had `slices`.
struct Job {
    Job(const QString &name, int slices, QStringList &log, int lengthMs = 0)
        : turn([this, name, &log, lengthMs] {
            log.append(name);
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < lengthMs) {
            }
            if (--left > 0)
                turn.start();
        })
        , left(slices)
    {
    }
    SliceTurn turn;
    int left;
};

} // namespace

class SliceTurnTest final : public QObject {
    Q_OBJECT
private slots:
    // Jobs that ask again from within their slice take turns in the order
    // they first asked, one slice a turn: a timer running all along runs
    // between every two slices. Two jobs each on a 0 ms timer of their own
    // ran both slices in one turn.
    void jobsTakeOneSliceATurnInOrder()
    {
        QStringList log;
        QTimer loop;
        loop.setTimerType(Qt::PreciseTimer);
        loop.setInterval(1);
        connect(&loop, &QTimer::timeout, this, [&log] {
            if (!log.isEmpty() && log.constLast() != QStringLiteral("-"))
                log.append(QStringLiteral("-"));
        });
        std::vector<std::unique_ptr<Job>> jobs;
        for (const char *name : {"A", "B", "C"})
            jobs.push_back(std::make_unique<Job>(QString::fromLatin1(name), 3, log, 3));
        for (const auto &job : jobs)
            job->turn.start();
        loop.start();
        QTRY_VERIFY(std::all_of(jobs.cbegin(), jobs.cend(), [](const auto &job) { return job->left == 0; }));
        loop.stop();
        if (log.constLast() == QStringLiteral("-"))
            log.removeLast();
        QCOMPARE(log.join(QString()), QStringLiteral("A-B-C-A-B-C-A-B-C"));
    }

    // A slice whose turn comes after other work held the loop in the same
    // turn (a paint) waits one turn more: a timer started during that work
    // runs before it. Only once: work in every turn does not starve it.
    void aSliceAfterOtherWorkWaitsATurn()
    {
        QStringList log;
        QTimer marker;
        marker.setSingleShot(true);
        marker.setInterval(0);
        connect(&marker, &QTimer::timeout, this, [&log] { log.append(QStringLiteral("marker")); });
        const auto busy = [&log, &marker](const QString &name) {
            log.append(name);
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 5) {
            }
            marker.start();
        };
        QTimer work;
        work.setSingleShot(true);
        work.setInterval(0);
        connect(&work, &QTimer::timeout, this, [&] { busy(QStringLiteral("work")); });
        work.start();
        Job job(QStringLiteral("slice"), 1, log);
        job.turn.start();
        QTRY_COMPARE(job.left, 0);
        QCOMPARE(log, QStringList({"work", "marker", "slice"}));

        // Busy again in the turn it waited for: it runs then.
        log.clear();
        QTimer everyTurn;
        everyTurn.setInterval(0);
        connect(&everyTurn, &QTimer::timeout, this, [&] { busy(QStringLiteral("work")); });
        everyTurn.start();
        Job starved(QStringLiteral("slice"), 3, log);
        starved.turn.start();
        QTRY_COMPARE_WITH_TIMEOUT(starved.left, 0, 2000);
        everyTurn.stop();
        QCOMPARE(log.count(QStringLiteral("slice")), 3);
    }

    // A job stopped, or gone, while it waits is passed over; the others keep their turns.
    void jobsStoppedOrGoneArePassedOver()
    {
        QStringList log;
        auto first = std::make_unique<Job>(QStringLiteral("A"), 1, log);
        Job second(QStringLiteral("B"), 1, log);
        Job third(QStringLiteral("C"), 2, log);
        first->turn.start();
        second.turn.start();
        third.turn.start();
        third.turn.start();
        QVERIFY(second.turn.isActive());
        second.turn.stop();
        QVERIFY(!second.turn.isActive());
        first.reset();
        QTRY_COMPARE(third.left, 0);
        QTest::qWait(10);
        QCOMPARE(log, QStringList({"C", "C"}));
    }
};

QUILLSTEAD_TEST_MAIN(SliceTurnTest)
#include "tst_SliceTurn.moc"
