#include "support/TestEnvironment.h"

#include "helpers/CrashWorkload.h"

#include "Models/Store/PersistenceController.h"

#include <QFile>
#include <QProcess>

namespace {

// Bytes the process has written so far, from the kernel's accounting.
qint64 bytesWritten(qint64 pid)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("wchar: "))
            return line.mid(7).toLongLong();
    }
    return -1;
}

} // namespace

class PersistenceCrashSafetyTest : public QObject {
    Q_OBJECT
private slots:
    void killedWriterLeavesACommittedState_data()
    {
        // The writer is killed during this step: a whole save once it has
        // written part of its transaction, a single note as it starts.
        QTest::addColumn<int>("killDuring");
        QTest::newRow("first whole save") << 3;
        QTest::newRow("later whole save") << 9;
        QTest::newRow("single note") << 10;
    }
    void killedWriterLeavesACommittedState()
    {
        QFETCH(int, killDuring);
        QTemporaryDir dir;
        const QString store = dir.filePath(QStringLiteral(".quillstead"));
        {
            PersistenceController setUp(store);
            QVERIFY(setUp.save(CrashWorkload::stateAfter(0)));
        }

        QProcess writer;
        writer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/persistence_crash_writer"), {store});
        QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
        int committed = 0;
        int saving = 0;
        QByteArray pending;
        const auto readLines = [&] {
            pending += writer.readAllStandardOutput();
            while (pending.contains('\n')) {
                const qsizetype end = pending.indexOf('\n');
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                if (line.startsWith("saving "))
                    saving = line.mid(7).toInt();
                else
                    committed = line.toInt();
            }
        };
        while (saving < killDuring) {
            QVERIFY2(writer.waitForReadyRead(20000), qPrintable(writer.readAllStandardError()));
            readLines();
        }
        if (CrashWorkload::isWholeSave(saving)) {
            const qint64 start = bytesWritten(writer.processId());
            QVERIFY(start >= 0);
            while (bytesWritten(writer.processId()) < start + 256 * 1024 && committed < saving) {
                writer.waitForReadyRead(0);
                readLines();
            }
            // On a very busy machine the save may finish first; the kill then
            // lands in a later step and the check below still holds.
        }
        // The live writer holds the store: an opener here is refused and
        // touches nothing. Its kill leaves no lock behind (the reopen below).
        {
            PersistenceController beside(store);
            QCOMPARE(beside.openProblem().value_or(StoreOpenProblem{}).reason, StoreOpenProblem::Reason::inUse);
        }
        writer.kill();
        QVERIFY(writer.waitForFinished(20000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        readLines();

        PersistenceController reopened(store);
        QVERIFY(!reopened.persistentStoreRecovery());
        const NotebookSnapshot loaded = reopened.load();
        // The kill may land between a commit and its report: one step more is also whole.
        QList<NoteRecord> expected = CrashWorkload::stateAfter(committed).notes;
        QList<NoteRecord> next = CrashWorkload::stateAfter(committed + 1).notes;
        QList<NoteRecord> actual = loaded.notes;
        const auto byId = [](const NoteRecord &a, const NoteRecord &b) { return a.id < b.id; };
        std::sort(expected.begin(), expected.end(), byId);
        std::sort(next.begin(), next.end(), byId);
        std::sort(actual.begin(), actual.end(), byId);
        QVERIFY2(actual == expected || actual == next,
                 qPrintable(QStringLiteral("%1 notes after %2 committed steps").arg(actual.size()).arg(committed)));
        QCOMPARE(loaded.folders, CrashWorkload::stateAfter(0).folders);
    }
};

QUILLSTEAD_TEST_MAIN(PersistenceCrashSafetyTest)
#include "tst_PersistenceCrashSafety.moc"
