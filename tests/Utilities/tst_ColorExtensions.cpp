/*
 * Checks how colors are read from and written as hex text, brought into RGB, painted over a pixmap
 * and looked up from the stored icon tint settings. Most tests are plain calls with an expected
 * value. The last one goes through the shared UserDefaults, which is why the defaults are reset
 * before every test.
 */
#include "support/TestEnvironment.h"

#include "Platform/UserDefaults.h"
#include "Utilities/Painting/ChromeIconTint.h"
#include "Utilities/Painting/ColorExtensions.h"

#include <QPainter>

#include <cmath>

class ColorExtensionsTest final : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before each test function and each data row, so values written to the
    // shared defaults by one test do not reach the next.
    void init() { TestEnvironment::instance().resetDefaults(); }

    void colorFromHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        // These are the digit pairs in decimal: 1A is 26, 2B is 43 and 3C is 60.
        const QColor sample(26, 43, 60);
        QTest::newRow("hash") << "#1a2B3c" << sample;
        QTest::newRow("bare") << "1a2B3c" << sample;
        QTest::newRow("spaces and semicolon") << "  #1A2B3C;" << sample;
        QTest::newRow("hashes both ends") << "##1a2b3c##" << sample;
        // An invalid QColor in the table means that no color may be returned.
        QTest::newRow("three digits") << "#abc" << QColor();
        QTest::newRow("eight digits") << "#1a2b3c4d" << QColor();
        QTest::newRow("empty") << "" << QColor();
        QTest::newRow("hash alone") << "#" << QColor();
        // This is exactly six characters long, and a base-16 parser that accepts a 0x prefix would
        // read it as a number. Each character has to be checked as a digit.
        QTest::newRow("0x prefix") << "0x1a2b" << QColor();
        // Length alone would let this one pass, and dropping the space would let the next one
        // pass. Both must fail.
        QTest::newRow("inner space, six") << "1a 2b3" << QColor();
        QTest::newRow("inner space, seven") << "1a 2b3c" << QColor();
        QTest::newRow("six non-ASCII letters") << QStringLiteral("ÄÖÜäöü") << QColor();
        // Unicode classes these as digits, but only ASCII ones count.
        QTest::newRow("full-width digits") << QStringLiteral("１２３４５６") << QColor();
        // A mark is kept by the trimming, so the text is no longer six digits.
        QTest::newRow("trailing combining mark") << QStringLiteral("1a2b3c\u0301") << QColor();
        QTest::newRow("mark on a digit") << QStringLiteral("1a2b3\u0301c") << QColor();
        // A letter outside the basic plane is kept whole, not trimmed as two halves.
        QTest::newRow("astral letter") << QStringLiteral("1a2b3c\U0001D400") << QColor();
        // The emoji is a symbol, not a letter, so both its surrogates are trimmed and six digits
        // remain.
        QTest::newRow("astral symbol trimmed") << QStringLiteral("\U0001F600" "1a2b3c") << sample;
    }
    void colorFromHex()
    {
        QFETCH(QString, text);
        QFETCH(QColor, color);
        const std::optional<QColor> read = ColorExtensions::colorFromHex(text);
        // Presence is compared first, so the color itself is looked at only when there is one.
        QCOMPARE(read.has_value(), color.isValid());
        if (read)
            QCOMPARE(read->toRgb(), color);
    }

    void toHex_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("hex");
        QTest::newRow("red") << QColor::fromRgbF(1, 0, 0) << "#FF0000";
        // 0.5 times 255 is 127.5, which must become 128, or 80 in hex; cutting off the fraction
        // would give 7F.
        QTest::newRow("half rounds up") << QColor::fromRgbF(0.5f, 0.5f, 0.5f) << "#808080";
        QTest::newRow("opacity not written") << QColor(0x12, 0xAB, 0xEF, 10) << "#12ABEF";
        // 1.7 is held at FF and -0.2 at 00, so each component still fills exactly two digits.
        QTest::newRow("extended range clamped") << QColor::fromRgbF(1.7f, -0.2f, 0.5f) << "#FF0080";
        QTest::newRow("hsv converted") << QColor::fromHsv(240, 255, 255) << "#0000FF";
    }
    void toHex()
    {
        QFETCH(QColor, color);
        QFETCH(QString, hex);
        QCOMPARE(ColorExtensions::toHex(color), hex);
        QVERIFY(ColorExtensions::colorFromHex(hex).has_value());
    }

    void hexRoundTripIsWithinOneStep()
    {
        for (const QColor &color : {QColor::fromRgbF(0.1f, 0.52f, 0.999f), QColor::fromRgbF(0.0039f, 0.5f, 0.3333f),
                                    QColor(Qt::white), QColor(Qt::black)}) {
            const QColor back = ColorExtensions::colorFromHex(ColorExtensions::toHex(color)).value();
            // Writing two digits rounds to steps of 1/255. For example 0.1 is about 25.5 steps, is
            // written as 26 and comes back as about 0.102. The small extra term allows for the
            // precision of the stored components.
            QVERIFY2(std::abs(back.redF() - color.redF()) <= 1 / 255.0 + 1e-4, qPrintable(color.name()));
            QVERIFY(std::abs(back.greenF() - color.greenF()) <= 1 / 255.0 + 1e-4);
            QVERIFY(std::abs(back.blueF() - color.blueF()) <= 1 / 255.0 + 1e-4);
        }
    }

    void inRgbSpaceKeepsExtendedComponents()
    {
        // Components outside 0 to 1 make QColor use its extended form. Plain RGB cannot hold 1.25
        // or -0.1, so the color must come back untouched.
        const QColor extended = QColor::fromRgbF(1.25f, -0.1f, 0.5f, 0.8f);
        QCOMPARE(ColorExtensions::inRgbSpace(extended), extended);
        const QColor rgb = QColor::fromRgb(10, 20, 30, 40);
        QCOMPARE(ColorExtensions::inRgbSpace(rgb), rgb);
        const QColor hsv = QColor::fromHsv(120, 255, 255);
        QCOMPARE(ColorExtensions::inRgbSpace(hsv), hsv.toRgb());
        QVERIFY(!ColorExtensions::inRgbSpace(QColor()).isValid());
    }

    void tintKeepsTheImagesAlpha()
    {
        // A dot: opaque in the middle, half covered at its rim, clear elsewhere.
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        // QImage does not clear its pixels on construction, so the clear area has to be filled
        // first.
        image.fill(Qt::transparent);
        image.setPixelColor(3, 3, QColor(20, 200, 20, 255));
        image.setPixelColor(4, 3, QColor(20, 200, 20, 128));
        const QPixmap original = QPixmap::fromImage(image);

        const QImage opaque = ColorExtensions::tintedForChromeIcon(original, QColor(255, 0, 0)).toImage();
        QCOMPARE(opaque.pixelColor(3, 3), QColor(255, 0, 0, 255));
        // The color comes from the tint and the alpha from the image: the rim pixel turns fully
        // red but stays at 128.
        QCOMPARE(opaque.pixelColor(4, 3).alpha(), 128);
        QCOMPARE(opaque.pixelColor(4, 3).red(), 255);
        QCOMPARE(opaque.pixelColor(0, 0).alpha(), 0);

        // A translucent tint keeps the image's coverage rather than thinning it.
        const QImage translucent = ColorExtensions::tintedForChromeIcon(original, QColor(255, 0, 0, 128)).toImage();
        // Multiplying the two alphas would give 128 here and about 64 at the rim.
        QCOMPARE(translucent.pixelColor(3, 3).alpha(), 255);
        QCOMPARE(translucent.pixelColor(4, 3).alpha(), 128);
        QCOMPARE(translucent.pixelColor(0, 0).alpha(), 0);
        // The original is left as it was.
        QCOMPARE(original.toImage().pixelColor(3, 3), QColor(20, 200, 20, 255));
    }

    void chromeIconTintClampsEachComponent()
    {
        UserDefaults &defaults = UserDefaults::standard();
        const QColor fallback(10, 20, 30, 200);
        defaults.setDouble(ChromeIconTint::redKey, 1.7);
        defaults.setDouble(ChromeIconTint::greenKey, -0.2);
        defaults.setDouble(ChromeIconTint::blueKey, 0.5);
        defaults.setDouble(ChromeIconTint::alphaKey, 1);
        // The components are already stored, but until the enabled key is set they are ignored and
        // the fallback comes back whole, with its alpha of 200.
        QCOMPARE(chromeIconTint(fallback), fallback);
        defaults.setBool(ChromeIconTint::enabledKey, true);
        QCOMPARE(chromeIconTint(fallback), QColor::fromRgbF(1, 0, 0.5f, 1));
        // NaN fails every comparison, so a simple range check can let it through. The expected
        // alpha is fully opaque, not the fallback's.
        defaults.setDouble(ChromeIconTint::alphaKey, qQNaN());
        QCOMPARE(chromeIconTint(fallback).alphaF(), 1.0f);
    }
};

QUILLSTEAD_TEST_MAIN(ColorExtensionsTest)
#include "tst_ColorExtensions.moc"
