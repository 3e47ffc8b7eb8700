/*
 * Checks that a bounded read returns a whole file or an error, and not a shortened file. Each data
 * row writes a file of a given size into its own temporary folder, reads it with the row's bound,
 * and expects either the same bytes or a TooLarge failure.
 */
#include "Platform/BoundedFileRead.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class BoundedFileReadTest : public QObject {
    Q_OBJECT
private slots:
    // The buffer is sized from the file, so the bound itself is the edge to hold.
    void readsWholeFilesUpToTheBound_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("bound");
        QTest::addColumn<bool>("read");
        // An empty file is a successful read of no bytes, not a failure.
        QTest::newRow("empty") << 0 << 16 << true;
        QTest::newRow("under the bound") << 5 << 16 << true;
        QTest::newRow("at the bound") << 16 << 16 << true;
        QTest::newRow("one byte over") << 17 << 16 << false;
        QTest::newRow("far over") << 4096 << 16 << false;
    }

    void readsWholeFilesUpToTheBound()
    {
        QFETCH(int, size);
        QFETCH(int, bound);
        QFETCH(bool, read);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("file"));
        // The letters repeat from a to z, so bytes that are missing, shifted or left at zero make
        // the comparison fail.
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char('a' + i % 26);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(size));
        file.close();

        const auto result = BoundedFileRead::read(path, bound);
        QCOMPARE(bool(result), read);
        if (read)
            QCOMPARE(*result, bytes);
        else
            QVERIFY(result.error().failure == BoundedFileRead::Failure::TooLarge);
    }
};

QTEST_GUILESS_MAIN(BoundedFileReadTest)
#include "tst_BoundedFileRead.moc"
