/*
 * Pins down the exact local names that importFileName and copyFileName give for a Drive name. Qt
 * Test runs each _data method first and then calls the method of the same name once per row, so a
 * new case usually needs just a new row. Length limits are checked separately, by measuring the
 * UTF-8 bytes of the result.
 */
#include "Integrations/GoogleDrive/GoogleDriveFileNames.h"
#include "support/TestEnvironment.h"

using namespace GoogleDriveFileNames;

class tst_GoogleDriveFileNames : public QObject {
    Q_OBJECT
private slots:
    void importNames_data()
    {
        QTest::addColumn<QString>("driveName");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QString>("local");
        QTest::newRow("separators") << "  Minutes/2024: final  " << "text/plain" << "Minutes-2024- final.txt";
        // The part after the last dot counts as an extension even when it is a number, so no .pdf
        // is added.
        QTest::newRow("own extension kept") << "budget.2024" << "application/pdf" << "budget.2024";
        QTest::newRow("doubled slash") << "a//b" << "text/markdown" << "a-b.md";
        QTest::newRow("only spaces") << "   " << "application/pdf" << "Drive Import.pdf";
        QTest::newRow("unknown type") << "archive" << "application/zip" << "archive.bin";
        // Leading dots go and each backslash becomes a dash. Dots remain inside the name, so no
        // .txt is added, unlike "-x.txt" below.
        QTest::newRow("backslashes") << "..\\..\\etc\\passwd" << "text/plain" << "-..-etc-passwd";
        QTest::newRow("dot") << "." << "text/plain" << "Drive Import.txt";
        QTest::newRow("dot dot") << ".." << "text/html" << "Drive Import.html";
        QTest::newRow("dot dot slash") << "../x" << "text/plain" << "-x.txt";
        QTest::newRow("hidden file") << ".bashrc" << "text/plain" << "bashrc.txt";
        // The literal is split because "\x1bd" would be read as one hex escape that swallows the
        // d.
        QTest::newRow("control characters") << "a\tb\nc\x1b" "d" << "text/rtf" << "abcd.rtf";
        QTest::newRow("only controls") << "\x01\x02" << "text/plain" << "Drive Import.txt";
        // The type is matched whole, so a parameter makes it unknown and gives .bin.
        QTest::newRow("type with parameters") << "notes" << "text/plain; charset=utf-8" << "notes.bin";
    }

    void importNames()
    {
        QFETCH(QString, driveName);
        QFETCH(QString, mimeType);
        QFETCH(QString, local);
        QCOMPARE(importFileName(driveName, mimeType), local);
    }

    void longNamesAreCutKeepingTheExtension()
    {
        const QString longName = QString(1000, QChar(0x00E9)); // two bytes each in UTF-8
        const QString cut = importFileName(longName, QStringLiteral("application/pdf"));
        QVERIFY(cut.endsWith(QLatin1String(".pdf")));
        QVERIFY(cut.toUtf8().size() <= maximumNameBytes);
        // Two-byte characters can leave at most one byte of the limit unused.
        QVERIFY(cut.toUtf8().size() >= maximumNameBytes - 1);

        const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x84").repeated(100) + QStringLiteral(".txt");
        const QString emojiCut = importFileName(emoji, QStringLiteral("text/plain"));
        QVERIFY(emojiCut.toUtf8().size() <= maximumNameBytes);
        QVERIFY(!emojiCut.at(emojiCut.size() - 5).isHighSurrogate()); // no split pair before ".txt"
        // A lone surrogate would not survive the trip through UTF-8.
        QCOMPARE(QString::fromUtf8(emojiCut.toUtf8()), emojiCut);
    }

    void copyNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("copy");
        QTest::newRow("one extension") << "Minutes.md" << "Minutes Copy.md";
        QTest::newRow("two extensions") << "archive.tar.gz" << "archive.tar Copy.gz";
        QTest::newRow("none") << "README" << "README Copy";
        // A leading dot does not start an extension, so the suffix goes at the end.
        QTest::newRow("hidden name") << ".profile" << ".profile Copy";
    }

    void copyNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, copy);
        QCOMPARE(copyFileName(name), copy);
    }
};

QUILLSTEAD_TEST_MAIN(tst_GoogleDriveFileNames)
#include "tst_GoogleDriveFileNames.moc"
