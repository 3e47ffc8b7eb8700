/*
 * Checks how tag colours are read from text and how a tag without its own colour gets one. Text
 * must be six hex digits with an optional hash, and spaces around it are ignored. The automatic
 * colour comes from a fixed palette and depends on the name, but not on its case.
 */
#include "support/TestEnvironment.h"

#include "Utilities/Painting/ColorExtensions.h"
#include "Utilities/Painting/TagColorPalette.h"

class TagColorsTest final : public QObject {
    Q_OBJECT
private slots:
    void readsSixHexDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::newRow("hash") << "#FF8000" << QColor(255, 128, 0);
        QTest::newRow("mixed case, spaces") << "  a0B1c2 " << QColor(0xA0, 0xB1, 0xC2);
        // An invalid QColor in this table stands for text that must be refused.
        QTest::newRow("three digits") << "#FFF" << QColor();
        QTest::newRow("eight digits") << "#FF8000FF" << QColor();
        QTest::newRow("0x prefix") << "0xFF8000" << QColor();
        QTest::newRow("not hex") << "GG0000" << QColor();
        // Six characters long, so a check of the length alone would let it through.
        QTest::newRow("inner space") << "FF 800" << QColor();
        QTest::newRow("empty") << "" << QColor();
    }

    void readsSixHexDigits()
    {
        QFETCH(QString, text);
        QFETCH(QColor, color);
        const std::optional<QColor> read = ColorExtensions::colorFromHex(text);
        QCOMPARE(read.has_value(), color.isValid());
        if (read)
            QCOMPARE(read->toRgb(), color);
    }

    void autoColorIgnoresCase()
    {
        const QColor color = TagColorPalette::autoColor(QStringLiteral("Idea"));
        QCOMPARE(TagColorPalette::autoColor(QStringLiteral("idea")), color);
        QCOMPARE(TagColorPalette::autoColor(QStringLiteral("IDEA")), color);
        // Even an empty name gets a colour from the palette.
        QVERIFY(TagColorPalette::colors().contains(TagColorPalette::autoColor(QString())));
        QCOMPARE(TagColorPalette::colors().size(), 10);
    }
};

QUILLSTEAD_TEST_MAIN(TagColorsTest)
#include "tst_TagColors.moc"
