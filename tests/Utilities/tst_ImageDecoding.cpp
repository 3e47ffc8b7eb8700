#include "support/HostilePictures.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"

#include "Utilities/Images/ImageDecoding.h"
#include "Utilities/Images/JpegHeader.h"
#include "Utilities/Images/PictureIntake.h"
#include "Utilities/Images/PngDecoder.h"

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
        // A JPEG's scans are found from its markers, as its decoder meets them.
        QTest::newRow("jpeg of many scans") << firstScans(scans, ImageDecoding::maxJpegScans + 1) << Check::TooManyScans
                                            << QSize(7000, 7000);
        QTest::newRow("jpeg of the most scans") << firstScans(scans, ImageDecoding::maxJpegScans) << Check::Fits
                                                << QSize(7000, 7000);
        // However small its file, a picture within the budget fits.
        QTest::newRow("gif screen of 49 million pixels") << gif(QSize(7000, 7000), {QRect(0, 0, 1, 1)}) << Check::Fits
                                                         << QSize(7000, 7000);
        QTest::newRow("jpeg of 12 bits a sample") << TestImages::twelveBitJPEG() << Check::Fits << QSize(8, 8);
        // A TIFF's strips are counted before Qt's reader decodes them.
        const QByteArray manyScans = HostilePictures::manyScanJpeg(QSize(7000, 7000), 99, 0, 3);
        QTest::newRow("tiff of a jpeg strip of 99 scans") << HostilePictures::greyTiff(QSize(7000, 7000), 7, 7000, {manyScans})
                                                          << Check::TooManyScans << QSize(7000, 7000);
        const QByteArray strip = TestImages::photoJPEG(QSize(700, 8), false, QImage::Format_Grayscale8);
        QTest::newRow("tiff of strips sharing their bytes") << HostilePictures::greyTiff(QSize(700, 7000), 7, 8, {strip})
                                                            << Check::TooCostly << QSize(700, 7000);
        QTest::newRow("tiff of an old-style jpeg strip") << HostilePictures::greyTiff(QSize(700, 8), 6, 8, {strip})
                                                         << Check::NoPicture << QSize();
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
        // What the header said is what the reader gives (the pictures of tens
        // of millions of pixels are left to other tests), where it reads.
        if (qint64(size.width()) * size.height() > 10'000'000)
            return;
        const Result<QImage, ImageDecoding::Check> image = ImageDecoding::read(bytes);
        QVERIFY(image || image.error() == ImageDecoding::Check::SampleDepth);
        if (image)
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
        QTest::newRow("stray byte before its tables")
            << TestImages::withStrayByteBeforeTables(TestImages::photoJPEG(QSize(300, 200))) << 1;
        // A TIFF's JPEG strips, counted before Qt's reader decodes them.
        const QByteArray grey = TestImages::photoJPEG(QSize(300, 200), true, QImage::Format_Grayscale8);
        QTest::newRow("tiff of a progressive jpeg strip") << HostilePictures::greyTiff(QSize(300, 200), 7, 200, {grey}) << 6;
    }
    void decoderCountsScans()
    {
        QFETCH(QByteArray, jpeg);
        QFETCH(int, scans);
        QVERIFY(ImageDecoding::decode(jpeg));
        QCOMPARE(ImageDecoding::lastWork().scans, scans);
        // The walk of the markers finds what the decoder met.
        if (ImageDecoding::format(jpeg) == ImageDecoding::Format::Jpeg)
            QCOMPARE(JpegHeader::scans(jpeg, ImageDecoding::maxJpegScans).count, scans);
    }

    // Whatever a picture's bytes say, its decoder stops at the bound of
    // work: refused from its header where that states the cost (a JPEG's
    // scans found from its markers, a TIFF's strips), else by the decoder as
    // it meets it, with nothing decoded past the bound. A picture within the
    // limits comes in however well its file compresses.
    void picturesStopAtTheirBound_data()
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
        // A thousand scans, found before any is decoded.
        row(Kind::StrayByteScansJpeg, Check::TooManyScans, Check::TooManyScans);
        // Its first frame is decoded, onto its 49-megapixel screen; no other is read.
        row(Kind::ManyFrameGif, Check::Fits, Check::Fits);
        // Transparent but for a few pixels: 49 megapixels, within the budget
        // (its 16-bit twin reads the same way, 16-bit samples checked below).
        row(Kind::InflatingPng, Check::Fits, Check::Fits);
        // Nothing is inflated past the rows its header states.
        QTest::newRow("png whose data inflates past its rows")
            << HostilePictures::inflatingPng(QSize(64, 48), 8, 5, 256LL * 1024 * 1024) << Check::Fits << Check::Fits << 0;
        row(Kind::LargePhoto, Check::Fits, Check::Fits, 1);
        row(Kind::ControlPhoto, Check::Fits, Check::Fits, 1);
        QTest::newRow("small jpeg of too many scans")
            << HostilePictures::manyScanJpeg(QSize(64, 48), 1000, 2, 5) << Check::TooManyScans << Check::TooManyScans << 0;
        QTest::newRow("sub-kilobyte jpeg of 64 scans") << HostilePictures::manyScanJpeg(QSize(7000, 7000), 64, 1, 3)
                                                   << Check::Fits << Check::Fits << ImageDecoding::maxJpegScans;
        // The JPEG library installed reads 8 bits a sample and says so of a 12-bit picture.
        QTest::newRow("jpeg of 12 bits a sample") << TestImages::twelveBitJPEG() << Check::Fits << Check::SampleDepth << 0;
        QTest::newRow("tiff of a jpeg strip of 99 scans")
            << HostilePictures::greyTiff(QSize(7000, 7000), 7, 7000, {HostilePictures::manyScanJpeg(QSize(7000, 7000), 99, 1, 3)})
            << Check::TooManyScans << Check::TooManyScans << 0;
        // Strips of one row, each a JPEG of eight: more work than the picture takes at the scan limit.
        QList<QByteArray> rows;
        for (int y = 0; y < 2000; ++y)
            rows.append(HostilePictures::manyScanJpeg(QSize(2000, 1), ImageDecoding::maxJpegScans, 0, quint32(y)));
        QTest::newRow("tiff of one-row jpeg strips of many scans") << HostilePictures::greyTiff(QSize(2000, 2000), 7, 1, rows)
                                                                  << Check::TooCostly << Check::TooCostly << 0;
        // Strips of one row each, as some writers store a picture uncompressed.
        QList<QByteArray> plainRows;
        for (int y = 0; y < 2000; ++y)
            plainRows.append(QByteArray(300, char(y % 256)));
        QTest::newRow("tiff of one-row strips") << HostilePictures::greyTiff(QSize(300, 2000), 1, 1, plainRows) << Check::Fits
                                                << Check::Fits << 0;
        // Deflate data read only as far as its strip: counted as the strip it states.
        const QByteArray inflating = qCompress(QByteArray(300 * 200, '\x60') + QByteArray(32 * 1024 * 1024, '\0')).mid(4);
        QTest::newRow("tiff of a deflate strip inflating past it")
            << HostilePictures::greyTiff(QSize(300, 200), 8, 200, {inflating}) << Check::Fits << Check::Fits << 0;
        // 65,535 pixels in a row, shown a row high.
        QTest::newRow("gif of 65535 x 1") << HostilePictures::solidGif(QSize(65535, 1), qRgb(200, 30, 30)) << Check::Fits
                                          << Check::Fits << 0;
    }
    void picturesStopAtTheirBound()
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
        const ImageDecoding::Work work = ImageDecoding::lastWork();
        if (header != Check::Fits) {
            QCOMPARE(ImageDecoding::decodeCount(), decodes);
            QCOMPARE(work.done, qint64(0));
        } else {
            QVERIFY2(work.done <= work.bound, qPrintable(QStringLiteral("%1 of %2").arg(work.done).arg(work.bound)));
            if (const std::optional<PngDecoder::Header> png = PngDecoder::header(bytes))
                QVERIFY(work.done <= png->inflatedBytes);
            QCOMPARE(work.bound, ImageDecoding::workBound(ImageDecoding::size(bytes)));
            QVERIFY(work.scans <= mostScans);
        }
        // Shown at any size, and taken in from outside, the same.
        const bool shows = decoded == Check::Fits;
        QCOMPARE(ImageDecoding::decodeAtSize(bytes, QSize(440, 330)).has_value(), shows);
        const std::optional<QImage> shown = ImageDecoding::decodeForDisplay(bytes, 4096);
        QCOMPARE(shown.has_value(), shows);
        if (shown)
            QVERIFY(!shown->isNull());
        const Result<QByteArray, PictureIntake::Refusal> kept = PictureIntake::keptBytes(bytes);
        QCOMPARE(kept.ok(), shows);
        if (!kept) {
            using Refusal = PictureIntake::Refusal;
            QCOMPARE(kept.error(), decoded == Check::SampleDepth ? Refusal::SampleDepth : Refusal::TooCostly);
        } else {
            QCOMPARE(read->size(), ImageDecoding::size(bytes));
        }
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
        // Kept as the colour numbers they are stored as.
        for (const int bits : {1, 2, 4, 8}) {
            for (const bool transparency : {false, true}) {
                const QByteArray suffix = transparency ? " with transparency" : "";
                QTest::addRow("png palette of %d bits%s", bits, suffix.constData())
                    << HostilePictures::indexedPng(QSize(53, 31), bits, true, transparency, quint32(bits));
                QTest::addRow("png grey of %d bits%s", bits, suffix.constData())
                    << HostilePictures::indexedPng(QSize(53, 31), bits, false, transparency, quint32(bits));
            }
        }
        QTest::newRow("png palette drawing") << HostilePictures::lineDrawingPng(QSize(700, 500), 3);
        QFile interlaced(QFINDTESTDATA("../../fuzz/corpus/images/interlaced.png"));
        QVERIFY(interlaced.open(QIODevice::ReadOnly));
        QTest::newRow("png interlaced") << interlaced.readAll();
        QTest::newRow("jpeg colour") << TestImages::photoJPEG(QSize(41, 29));
        QTest::newRow("jpeg grey progressive") << TestImages::photoJPEG(QSize(41, 29), true, QImage::Format_Grayscale8);
        QTest::newRow("jpeg turned") << TestImages::withExifOrientation(TestImages::photoJPEG(QSize(41, 29)), 6);
        QTest::newRow("jpeg turned and flipped") << TestImages::withExifOrientation(TestImages::photoJPEG(QSize(41, 29)), 5);
        QTest::newRow("jpeg cmyk") << TestImages::adobeCmykJPEG();
        QTest::newRow("jpeg stray byte before its tables")
            << TestImages::withStrayByteBeforeTables(TestImages::photoJPEG(QSize(41, 29)));
    }
    void readsWhatQtsReadersRead()
    {
        QFETCH(QByteArray, bytes);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        // As drawn: a clear pixel is clear whatever its colour.
        const QImage expected = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY(!expected.isNull());
        const std::optional<QImage> decoded = ImageDecoding::decode(bytes);
        QVERIFY(decoded);
        const QImage image = decoded->convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(image.size(), expected.size());
        // The size told before decoding is the one drawn: a photo turned by
        // its orientation is laid out, and read smaller, the right way round.
        QCOMPARE(ImageDecoding::size(bytes), expected.size());
        const bool larger = expected.width() > 20 || expected.height() > 20;
        const QSize small = larger ? expected.size().scaled(20, 20, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)) : expected.size();
        const std::optional<QImage> shownSmall = ImageDecoding::decodeForDisplay(bytes, 20);
        QVERIFY(shownSmall);
        QCOMPARE(shownSmall->size(), small);
        quint64 sums[4] = {};
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb a = image.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                const int difference = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                                 std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                QVERIFY2(difference <= 1, qPrintable(QStringLiteral("%1 against %2 at %3, %4")
                                                         .arg(a, 8, 16).arg(b, 8, 16).arg(x).arg(y)));
                for (int channel = 0; channel < 4; ++channel)
                    sums[channel] += (b >> (8 * channel)) & 0xFF;
            }
        }
        // A PNG shown as a single pixel, read smaller as its rows are read: their mean.
        if (ImageDecoding::format(bytes) != ImageDecoding::Format::Png)
            return;
        const std::optional<QImage> shown = ImageDecoding::decodeAtSize(bytes, QSize(1, 1));
        QVERIFY(shown);
        const QRgb dot = shown->convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(0, 0);
        const quint64 pixels = quint64(image.width()) * image.height();
        for (int channel = 0; channel < 4; ++channel) {
            const int mean = int(sums[channel] / pixels);
            const int got = int((dot >> (8 * channel)) & 0xFF);
            QVERIFY2(std::abs(got - mean) <= 8, qPrintable(QStringLiteral("%1 against a mean of %2").arg(got).arg(mean)));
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
