#include "support/HostilePictures.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"

#include "Utilities/Images/ImageDecoding.h"
#include "Utilities/Images/PictureIntake.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTest>
#include <QThreadPool>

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
        // Only its decoder counts a JPEG's scans.
        QTest::newRow("jpeg of many scans") << firstScans(scans, ImageDecoding::maxJpegScans + 1) << Check::Fits
                                            << QSize(7000, 7000);
        QTest::newRow("gif screen past the work bound") << gif(QSize(7000, 7000), {QRect(0, 0, 1, 1)})
                                                        << Check::TooCostly << QSize(7000, 7000);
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

    // The JPEG library counts the scans it decodes: stuffed bytes, restart
    // markers and stray bytes before a marker are no scans.
    void decoderCountsScans_data()
    {
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<int>("scans");
        QTest::newRow("baseline") << TestImages::photoJPEG(QSize(300, 200)) << 1;
        QTest::newRow("progressive colour") << TestImages::photoJPEG(QSize(300, 200), true) << 10;
        QTest::newRow("progressive grey") << TestImages::photoJPEG(QSize(300, 200), true, QImage::Format_Grayscale8) << 6;
        QTest::newRow("cut in its data") << TestImages::photoJPEG(QSize(300, 200), true).left(400) << 1;
        QTest::newRow("stray bytes, the most scans") << HostilePictures::manyScanJpeg(QSize(64, 48), ImageDecoding::maxJpegScans, 3, 7)
                                                     << ImageDecoding::maxJpegScans;
    }
    void decoderCountsScans()
    {
        QFETCH(QByteArray, jpeg);
        QFETCH(int, scans);
        QVERIFY(ImageDecoding::decode(jpeg));
        QCOMPARE(ImageDecoding::lastWork().scans, scans);
    }

    // Whatever a picture's bytes say, its decoder stops at the bound of
    // work: refused from its header where that states the cost, else by the
    // decoder as it meets it, with nothing decoded past the bound. The
    // photos decode.
    void hostilePicturesStopAtTheirBound_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ImageDecoding::Check>("header");
        QTest::addColumn<ImageDecoding::Check>("decoded");
        QTest::addColumn<int>("mostScans");
        using Check = ImageDecoding::Check;
        using Kind = HostilePictures::Kind;
        const auto row = [](Kind kind, Check header, Check decoded, int mostScans = 0) {
            QTest::newRow(HostilePictures::name(kind)) << HostilePictures::make(kind, 11) << header << decoded << mostScans;
        };
        // 49 million coefficients held and as many a scan, against a bound
        // of 67 million: refused at its first scan, before any is decoded.
        row(Kind::StrayByteScansJpeg, Check::Fits, Check::TooCostly, 0);
        row(Kind::ManyFrameGif, Check::TooCostly, Check::TooCostly);
        row(Kind::InflatingPng, Check::TooCostly, Check::TooCostly);
        row(Kind::InflatingPng16, Check::TooCostly, Check::TooCostly);
        row(Kind::LargePhoto, Check::Fits, Check::Fits, 1);
        row(Kind::ControlPhoto, Check::Fits, Check::Fits, 1);
        QTest::newRow("small jpeg of too many scans")
            << HostilePictures::manyScanJpeg(QSize(64, 48), 1000, 2, 5) << Check::Fits << Check::TooManyScans
            << ImageDecoding::maxJpegScans;
        QTest::newRow("sub-kilobyte jpeg of 64 scans") << HostilePictures::manyScanJpeg(QSize(7000, 7000), 64, 1, 3)
                                                   << Check::Fits << Check::TooCostly << 0;
    }
    void hostilePicturesStopAtTheirBound()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ImageDecoding::Check, header);
        QFETCH(ImageDecoding::Check, decoded);
        QFETCH(int, mostScans);
        using Check = ImageDecoding::Check;
        QCOMPARE(ImageDecoding::check(bytes), header);
        const int decodes = ImageDecoding::decodeCount();
        const Result<QImage, Check> read = ImageDecoding::read(bytes);
        QCOMPARE(read ? Check::Fits : read.error(), decoded);
        // A refusal by the header decodes nothing; the decoder stops before the work that passes its bound.
        if (header != Check::Fits) {
            QCOMPARE(ImageDecoding::decodeCount(), decodes);
        } else {
            const ImageDecoding::Work work = ImageDecoding::lastWork();
            QVERIFY2(work.done <= work.bound, qPrintable(QStringLiteral("%1 of %2").arg(work.done).arg(work.bound)));
            QVERIFY(work.scans <= mostScans);
        }
        // Shown at any size, and taken in from outside, the same.
        QCOMPARE(ImageDecoding::decodeAtSize(bytes, QSize(440, 330)).has_value(), decoded == Check::Fits);
        QCOMPARE(ImageDecoding::decodeForDisplay(bytes, 4096).has_value(), decoded == Check::Fits);
        const Result<QByteArray, PictureIntake::Refusal> kept = PictureIntake::keptBytes(bytes);
        QCOMPARE(kept.ok(), decoded == Check::Fits);
        if (!kept)
            QCOMPARE(kept.error(), PictureIntake::Refusal::TooCostly);
        else
            QCOMPARE(read->size(), ImageDecoding::size(bytes));
    }

    // JPEG and PNG are read by their libraries directly: the pixels are
    // those Qt's own readers give (16-bit samples rounded to 8).
    void readsWhatQtsReadersRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const auto png = [](QImage image) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return bytes;
        };
        QImage gradient(37, 23, QImage::Format_ARGB32);
        for (int y = 0; y < gradient.height(); ++y) {
            for (int x = 0; x < gradient.width(); ++x)
                gradient.setPixel(x, y, qRgba(x * 7, y * 11, 255 - x * 3, 40 + x * 5));
        }
        QImage palette = gradient.convertToFormat(QImage::Format_Indexed8);
        QTest::newRow("png rgba") << png(gradient);
        QTest::newRow("png 16-bit") << png(gradient.convertToFormat(QImage::Format_RGBA64));
        QTest::newRow("png palette and transparency") << png(palette);
        QTest::newRow("png grey") << png(gradient.convertToFormat(QImage::Format_Grayscale8));
        QTest::newRow("png one bit") << png(gradient.convertToFormat(QImage::Format_Mono));
        QFile interlaced(QFINDTESTDATA("../../fuzz/corpus/images/interlaced.png"));
        QVERIFY(interlaced.open(QIODevice::ReadOnly));
        QTest::newRow("png interlaced") << interlaced.readAll();
        QTest::newRow("jpeg colour") << TestImages::photoJPEG(QSize(41, 29));
        QTest::newRow("jpeg grey progressive") << TestImages::photoJPEG(QSize(41, 29), true, QImage::Format_Grayscale8);
        QTest::newRow("jpeg turned") << TestImages::withExifOrientation(TestImages::photoJPEG(QSize(41, 29)), 6);
        QTest::newRow("jpeg turned and flipped") << TestImages::withExifOrientation(TestImages::photoJPEG(QSize(41, 29)), 5);
        QTest::newRow("jpeg cmyk") << TestImages::adobeCmykJPEG();
    }
    void readsWhatQtsReadersRead()
    {
        QFETCH(QByteArray, bytes);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        const QImage expected = reader.read().convertToFormat(QImage::Format_ARGB32);
        const std::optional<QImage> decoded = ImageDecoding::decode(bytes);
        QVERIFY(decoded);
        const QImage image = decoded->convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), expected.size());
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb a = image.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                const int difference = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                                 std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                QVERIFY2(difference <= 1, qPrintable(QStringLiteral("%1 against %2 at %3, %4")
                                                         .arg(a, 8, 16).arg(b, 8, 16).arg(x).arg(y)));
            }
        }
    }

    // Decoding runs beside the window: pictures read on several threads at
    // once give what one thread gives, each thread with its own count of work.
    void decodesOnAnyThread()
    {
        using Kind = HostilePictures::Kind;
        const QList<QByteArray> pictures = {
            HostilePictures::make(Kind::ControlPhoto), HostilePictures::make(Kind::StrayByteScansJpeg),
            TestImages::encoded(QSize(300, 200), QColor(200, 40, 40)), gif(QSize(64, 48), {QRect(2, 2, 1, 1)}),
            TestImages::photoJPEG(QSize(320, 240), true)};
        struct Read {
            std::optional<QImage> image;
            ImageDecoding::Work work;
        };
        const auto readOne = [](const QByteArray &bytes) {
            std::optional<QImage> image = ImageDecoding::decodeAtSize(bytes, QSize(160, 120));
            return Read{std::move(image), ImageDecoding::lastWork()};
        };
        QList<QByteArray> many;
        for (int i = 0; i < 6; ++i)
            many += pictures;
        QList<Read> together(many.size());
        Read *const into = together.data();
        QThreadPool pool;
        pool.setMaxThreadCount(4);
        for (qsizetype i = 0; i < many.size(); ++i)
            pool.start([&, i] { into[i] = readOne(many.at(i)); });
        pool.waitForDone();
        for (qsizetype i = 0; i < many.size(); ++i) {
            const Read alone = readOne(many[i]);
            QCOMPARE(together[i].image.has_value(), alone.image.has_value());
            if (alone.image)
                QCOMPARE(*together[i].image, *alone.image);
            QCOMPARE(together[i].work.done, alone.work.done);
            QCOMPARE(together[i].work.scans, alone.work.scans);
        }
    }
};

QUILLSTEAD_TEST_MAIN(ImageDecodingTest)
#include "tst_ImageDecoding.moc"
