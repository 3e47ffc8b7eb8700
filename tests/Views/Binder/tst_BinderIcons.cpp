/*
 * Checks how a stored icon string is split into a kind and a payload, how an image name becomes a
 * picture, how an icon is painted into a row, and how a title's colour is read from its RTF. Qt
 * Test runs the slots in the order they are declared, and this order matters: the image folder
 * test writes wide.png, which the painting test later loads. Both work in the icon folder under
 * the test environment's home, so files left by one slot are visible to the next.
 */
#include "support/TestEnvironment.h"

#include "Views/Binder/Rows/BinderIconStorage.h"
#include "Views/Binder/Rows/BinderIconValue.h"
#include "Views/Binder/Rows/BinderRowIconView.h"
#include "Views/Binder/Rows/BinderTitleCache.h"
#include "Views/Binder/Rows/BinderTitleColor.h"

#include "Utilities/RichText/QuillsteadRTF.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextCursor>

using Kind = BinderIconValue::Kind;

class BinderIconsTest final : public QObject {
    Q_OBJECT
private slots:
    void parsesStoredStrings_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("payload");
        // A null QString stands for a row with no stored icon; the test turns it into std::nullopt
        // before parsing.
        QTest::newRow("empty") << QString() << false << 0 << QString();
        QTest::newRow("sf") << "sf:star" << true << int(Kind::sfSymbol) << "star";
        QTest::newRow("sf alone") << "sf:" << true << int(Kind::sfSymbol) << "";
        QTest::newRow("bare symbol") << "star" << true << int(Kind::sfSymbol) << "star";
        // Prefixes match by exact case and only at the very start. Anything else is taken whole as
        // a symbol name, so the payload here keeps its "SF:".
        QTest::newRow("upper-case prefix") << "SF:star" << true << int(Kind::sfSymbol) << "SF:star";
        QTest::newRow("leading space") << " sf:star" << true << int(Kind::sfSymbol) << " sf:star";
        QTest::newRow("emoji") << QStringLiteral("emoji:\U0001F600") << true << int(Kind::emoji) << QStringLiteral("\U0001F600");
        // Only one prefix is taken off: "emoji:text:ab" gives kind emoji and payload "text:ab",
        // not kind text.
        QTest::newRow("first prefix wins") << "emoji:text:ab" << true << int(Kind::emoji) << "text:ab";
        QTest::newRow("text untrimmed") << "text: AB " << true << int(Kind::text) << " AB ";
        QTest::newRow("image") << "image:x.png" << true << int(Kind::image) << "x.png";
    }

    void parsesStoredStrings()
    {
        QFETCH(QString, stored);
        QFETCH(bool, present);
        QFETCH(int, kind);
        QFETCH(QString, payload);
        const std::optional<BinderIconValue> value =
            BinderIconValue::fromStoredValue(stored.isNull() ? std::nullopt : std::optional<QString>(stored));
        QCOMPARE(value.has_value(), present);
        if (!present)
            return;
        QCOMPARE(int(value->kind), kind);
        QCOMPARE(value->payload, payload);
        // The round trip is compared only where a known prefix was split off. "star", " sf:star"
        // and "SF:star" are left out, as each was read as a bare symbol name.
        if (stored.contains(QLatin1Char(':')) && !stored.startsWith(QLatin1Char(' ')) && !stored.startsWith(QLatin1Char('S')))
            QCOMPARE(value->storedValue(), stored);
    }

    void imageNamesResolveOnlyInsideTheIconFolder()
    {
        const QString directory = BinderIconStorage::iconDirectory();
        QVERIFY(QDir(directory).exists());
        QVERIFY(directory.startsWith(TestEnvironment::instance().home()));
        // Twice as wide as high, so that the painting test can tell scaling with the aspect kept
        // from stretching.
        QImage image(64, 32, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(directory + QStringLiteral("/wide.png")));
        QVERIFY(image.save(TestEnvironment::instance().home() + QStringLiteral("/outside.png")));
        // The link's name lies inside the icon folder but its target does not, so looking at the
        // name alone would let it through.
        QVERIFY(QFile::link(TestEnvironment::instance().home() + QStringLiteral("/outside.png"),
                            directory + QStringLiteral("/escape.png")));
        QFile garbage(directory + QStringLiteral("/garbage.png"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("not an image");
        // Closing flushes the bytes, so the load below reads a file with content that is no image.
        garbage.close();

        QVERIFY(BinderIconStorage::loadImage(QStringLiteral("wide.png")).has_value());
        // The last entry points at the very file that loaded above: a bare file name is accepted,
        // a full path to the same image is not.
        for (const QString &refused : {QStringLiteral("../outside.png"), QStringLiteral(""), QStringLiteral(".."),
                                       QStringLiteral("escape.png"), QStringLiteral("missing.png"),
                                       QStringLiteral("garbage.png"), directory + QStringLiteral("/wide.png")})
            QVERIFY2(!BinderIconStorage::loadImage(refused).has_value(), qPrintable(refused));
    }

    void paintsImagesScaledAndUnknownSymbolsAsNothing()
    {
        // The canvas starts transparent, so a pixel with alpha 0 was never painted.
        auto paint = [](const std::optional<QString> &icon) {
            QImage canvas(16, 16, QImage::Format_ARGB32);
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            BinderRowIconView::paint(&painter, canvas.rect(), icon, QStringLiteral("no.such.fallback"), Qt::blue, Qt::black);
            return canvas;
        };
        // 64 × 32 fitted into 16 × 16 is scaled by a quarter to 16 × 8, covering y 4 to 11. Pixel
        // (8, 8) falls inside that band and (8, 1) above it.
        const QImage wide = paint(QStringLiteral("image:wide.png"));
        QCOMPARE(wide.pixelColor(8, 8), QColor(Qt::red));
        QCOMPARE(wide.pixelColor(8, 1).alpha(), 0); // aspect kept: 16 × 8 band in the middle
        const QImage unknown = paint(QStringLiteral("sf:no.such.symbol"));
        QCOMPARE(unknown, paint(QStringLiteral("image:missing.png"))); // fallback is unknown too
        QCOMPARE(unknown.pixelColor(8, 8).alpha(), 0);
        const QImage text = paint(QStringLiteral("text:AB"));
        // Glyph shapes depend on the fonts installed, so the text only has to differ from the
        // blank canvas.
        QVERIFY(text != unknown);
    }

    void titleColorComesFromTheFirstCharacter()
    {
        const QColor label(Qt::black);
        QCOMPARE(binderTitleColor(std::nullopt, label), label);
        QCOMPARE(binderTitleColor(QByteArray("not rtf"), label), label);
        QTextDocument document;
        QTextCursor cursor(&document);
        QTextCharFormat green;
        green.setForeground(QColor(0, 255, 0));
        cursor.insertText(QStringLiteral("Go"), green);
        // The second run has no colour of its own, so green can only have come from the "G".
        cursor.insertText(QStringLiteral("al"), QTextCharFormat());
        QCOMPARE(binderTitleColor(QuillsteadRTF::data(document), label), QColor(0, 255, 0));
        QTextDocument plain;
        QTextCursor(&plain).insertText(QStringLiteral("Plain"));
        QCOMPARE(binderTitleColor(QuillsteadRTF::data(plain), label), label);
    }

    // Outline pages ask for the plain text alone; a later caller of the same
    // cache still gets the colour.
    void titleCacheReadsTheColourOnlyWhenAsked()
    {
        QTextDocument document;
        QTextCharFormat green;
        green.setForeground(QColor(0, 255, 0));
        QTextCursor(&document).insertText(QStringLiteral("Goal"), green);
        const std::optional<QByteArray> rtf = QuillsteadRTF::data(document);
        BinderTitleCache cache;
        // The plain title has to be asked for first. Were titleInfo called before it, the colour
        // would already have been read and the case tested here would not arise.
        QCOMPARE(cache.plainTitle(rtf), std::optional<QString>(QStringLiteral("Goal")));
        QCOMPARE(cache.titleInfo(rtf).plain, std::optional<QString>(QStringLiteral("Goal")));
        QCOMPARE(cache.titleInfo(rtf).color, QColor(0, 255, 0));
        QCOMPARE(cache.plainTitle(std::nullopt), std::nullopt);
    }
};

// The class is defined in this .cpp, so the moc output has to be included after it for its
// Q_OBJECT members to be defined.
QUILLSTEAD_TEST_MAIN(BinderIconsTest)
#include "tst_BinderIcons.moc"
