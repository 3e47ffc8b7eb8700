#include "support/TestEnvironment.h"
#include "support/TestImages.h"

#include "Utilities/Images/ImageDecoding.h"
#include "Utilities/Images/JpegHeader.h"

#include <QFile>
#include <QTest>

namespace {

QByteArray regression(const char *name)
{
    QFile file(QFINDTESTDATA(QStringLiteral("fuzz-regressions/image/") + QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray le16(int value)
{
    return QByteArray(1, char(value & 0xFF)) + char((value >> 8) & 0xFF);
}

// A GIF of `screen` whose frames, each one pixel of colour 1, sit at the given rectangles.
QByteArray gif(QSize screen, const QList<QRect> &frames, bool whole = true)
{
    QByteArray bytes = "GIF89a" + le16(screen.width()) + le16(screen.height());
    // A global table of two colours.
    bytes += QByteArray("\x80\x00\x00", 3) + QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
    for (const QRect &frame : frames) {
        bytes += ',' + le16(frame.x()) + le16(frame.y()) + le16(frame.width()) + le16(frame.height()) + '\0';
        // LZW: clear, 1, end, with 2-bit codes in 3 bits.
        bytes += QByteArray("\x02\x02\x4C\x01\x00", 5);
    }
    bytes += ';';
    return whole ? bytes : bytes.left(6 + 7 + 6 + 5);
}

// The JPEG cut after its first `scans` scans and ended.
QByteArray firstScans(const QByteArray &jpeg, int scans)
{
    int seen = 0;
    for (qsizetype at = jpeg.indexOf("\xFF\xDA"); at >= 0; at = jpeg.indexOf("\xFF\xDA", at + 2)) {
        if (seen++ == scans)
            return jpeg.left(at) + "\xFF\xD9";
    }
    return jpeg;
}

} // namespace

// What a picture's file says of a decode, read from its header alone: every
// size it states, and for a JPEG how many scans it holds.
class ImageDecodingTest : public QObject {
    Q_OBJECT
private slots:
    void headerTellsWhatADecodeCosts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ImageDecoding::Check>("check");
        QTest::addColumn<QSize>("size");
        using Check = ImageDecoding::Check;
        const QByteArray scans = regression("jpeg-7000-square-1000-scans.jpg");
        // Qt's own size query gives 1 x 1 for this one.
        QTest::newRow("gif screen larger than its frame") << gif(QSize(3000, 2500), {QRect(0, 0, 1, 1)}) << Check::Fits
                                                          << QSize(3000, 2500);
        QTest::newRow("gif screen unset") << gif(QSize(0, 0), {QRect(4, 2, 12, 8)}) << Check::Fits << QSize(16, 10);
        QTest::newRow("gif screen past the budget") << regression("gif-screen-11000-square-frame-1x1.gif")
                                                    << Check::TooManyPixels << QSize(11000, 11000);
        QTest::newRow("gif later frame past the budget")
            << gif(QSize(100, 100), {QRect(0, 0, 1, 1), QRect(0, 0, 9000, 9000)}) << Check::TooManyPixels
            << QSize(100, 100);
        QTest::newRow("gif without a whole frame") << gif(QSize(100, 100), {QRect(0, 0, 1, 1)}, false)
                                                   << Check::NoPicture << QSize();
        QTest::newRow("progressive photo") << TestImages::photoJPEG(QSize(64, 48), true) << Check::Fits << QSize(64, 48);
        QTest::newRow("jpeg of the most scans") << firstScans(scans, ImageDecoding::maxJpegScans) << Check::Fits
                                                << QSize(7000, 7000);
        QTest::newRow("jpeg of one scan more") << firstScans(scans, ImageDecoding::maxJpegScans + 1)
                                               << Check::TooManyScans << QSize(7000, 7000);
        QTest::newRow("png past the budget") << regression("png-9999-square.png") << Check::TooManyPixels
                                             << QSize(9999, 9999);
    }
    void headerTellsWhatADecodeCosts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ImageDecoding::Check, check);
        QFETCH(QSize, size);
        QVERIFY(!bytes.isEmpty());
        QCOMPARE(ImageDecoding::check(bytes), check);
        QCOMPARE(ImageDecoding::size(bytes), size);
        if (check != ImageDecoding::Check::Fits) {
            const int decodes = ImageDecoding::decodeCount();
            QVERIFY(!ImageDecoding::decodeAtSize(bytes, QSize(20, 20)));
            QCOMPARE(ImageDecoding::decodeCount(), decodes);
            return;
        }
        // What the header said is what the reader gives (the JPEG of tens of
        // millions of pixels in many scans is left to other tests).
        if (qint64(size.width()) * size.height() > 10'000'000)
            return;
        const std::optional<QImage> image = ImageDecoding::decode(bytes);
        QVERIFY(image);
        QCOMPARE(image->size(), size);
    }

    // Scans are counted past their data: stuffed bytes and restart markers are no scans.
    void scansAreCounted_data()
    {
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<int>("most");
        QTest::addColumn<int>("scans");
        QTest::newRow("baseline") << TestImages::photoJPEG(QSize(300, 200)) << 100 << 1;
        QTest::newRow("progressive colour") << TestImages::photoJPEG(QSize(300, 200), true) << 100 << 10;
        QTest::newRow("progressive grey") << TestImages::photoJPEG(QSize(300, 200), true, QImage::Format_Grayscale8)
                                          << 100 << 6;
        QTest::newRow("cut in its data") << TestImages::photoJPEG(QSize(300, 200), true).left(400) << 100 << 1;
        QTest::newRow("a thousand, counted to one past the most")
            << regression("jpeg-7000-square-1000-scans.jpg") << 100 << 101;
    }
    void scansAreCounted()
    {
        QFETCH(QByteArray, jpeg);
        QFETCH(int, most);
        QFETCH(int, scans);
        QCOMPARE(JpegHeader::scanCount(jpeg, most), scans);
    }
};

QUILLSTEAD_TEST_MAIN(ImageDecodingTest)
#include "tst_ImageDecoding.moc"
