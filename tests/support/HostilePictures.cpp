#include "HostilePictures.h"

#include "TestImages.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRandomGenerator>

#include <zlib.h>

#include <algorithm>

namespace HostilePictures {

namespace {

QByteArray bigEndian16(int value)
{
    return QByteArray(1, char((value >> 8) & 0xFF)) + char(value & 0xFF);
}

QByteArray bigEndian32(quint32 value)
{
    return bigEndian16(int(value >> 16)) + bigEndian16(int(value & 0xFFFF));
}

QByteArray littleEndian16(int value)
{
    return QByteArray(1, char(value & 0xFF)) + char((value >> 8) & 0xFF);
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()));
    return bigEndian32(quint32(data.size())) + typed + bigEndian32(quint32(crc));
}

} // namespace

QByteArray manyScanJpeg(QSize size, int scans, int strayBytes, quint32 seed)
{
    QRandomGenerator random(seed);
    // The markers before the first scan, each of which but the first may get
    // a stray byte before it: right after the start of the file, bytes are no JPEG.
    QList<QByteArray> header = {
        // One quantisation table of 1s.
        QByteArray("\xFF\xDB\x00\x43\x00", 5) + QByteArray(64, '\x01'),
        // Progressive, 8 bits, one component (id 1, 1 x 1, table 0).
        QByteArray("\xFF\xC2\x00\x0B\x08", 5) + bigEndian16(size.height()) + bigEndian16(size.width())
            + QByteArray("\x01\x01\x11\x00", 4),
        // A DC table whose only code ("0") is size 0, an AC table whose only one is the end of block.
        QByteArray("\xFF\xC4\x00\x26", 4) + QByteArray("\x00\x01", 2) + QByteArray(15, '\0') + QByteArray(1, '\0')
            + QByteArray("\x10\x01", 2) + QByteArray(15, '\0') + QByteArray(1, '\0'),
    };
    QList<int> strays(header.size() + 1, 0);
    for (int i = 0; i < strayBytes; ++i)
        ++strays[i == 0 ? 2 : int(random.bounded(qsizetype(1), qsizetype(strays.size())))];
    QByteArray file("\xFF\xD8", 2);
    for (qsizetype i = 0; i < header.size(); ++i)
        file += QByteArray(strays[i], '\0') + header[i];
    file += QByteArray(strays.last(), '\0');
    for (int scan = 0; scan < scans; ++scan) {
        // DC first scans and AC first scans in turn: each is a pass over every block.
        const bool dc = scan % 2 == 0;
        file += QByteArray("\xFF\xDA\x00\x08\x01\x01\x00", 7) + (dc ? QByteArray("\x00\x00\x00", 3) : QByteArray("\x01\x3F\x00", 3));
        const int dataBytes = 1 + int(random.bounded(2));
        for (int i = 0; i < dataBytes; ++i)
            file += char(random.bounded(0xFF));
    }
    file += QByteArray("\xFF\xD9", 2);
    return file;
}

QByteArray manyFrameGif(QSize screen, int frames, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray file = "GIF89a" + littleEndian16(screen.width()) + littleEndian16(screen.height());
    // A global table of two colours: black and white.
    file += QByteArray("\x80\x00\x00", 3) + QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
    for (int i = 0; i < frames; ++i) {
        // Kept in place, shown for 10 ms.
        file += QByteArray("\x21\xF9\x04\x04\x01\x00\x00\x00", 8);
        const int x = int(random.bounded(std::max(screen.width(), 1)));
        const int y = int(random.bounded(std::max(screen.height(), 1)));
        file += ',' + littleEndian16(x) + littleEndian16(y) + littleEndian16(1) + littleEndian16(1) + '\0';
        // LZW: clear, colour 1, end, in 3-bit codes.
        file += QByteArray("\x02\x02\x4C\x01\x00", 5);
    }
    file += ';';
    return file;
}

QByteArray inflatingPng(QSize size, int bitDepth, quint32 seed)
{
    QRandomGenerator random(seed);
    const int bytesPerPixel = 4 * bitDepth / 8;
    const qsizetype rowBytes = 1 + qsizetype(size.width()) * bytesPerPixel;
    // A few pixels of colour, by row.
    QHash<int, QList<int>> coloured;
    for (int i = 0; i < 8; ++i)
        coloured[int(random.bounded(size.height()))].append(int(random.bounded(size.width())));

    z_stream stream = {};
    // Runs of zeros alone: as tight as the default strategy, and quick.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, Z_RLE);
    QByteArray deflated;
    QByteArray out(256 * 1024, Qt::Uninitialized);
    const auto drain = [&](int flush) {
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            deflated.append(out.constData(), out.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    };
    const QByteArray blank(rowBytes, '\0');
    for (int y = 0; y < size.height(); ++y) {
        QByteArray row = blank;
        for (const int x : coloured.value(y))
            std::fill_n(row.data() + 1 + qsizetype(x) * bytesPerPixel, bytesPerPixel, char(random.bounded(1, 256)));
        stream.next_in = reinterpret_cast<Bytef *>(row.data());
        stream.avail_in = uInt(row.size());
        drain(Z_NO_FLUSH);
    }
    drain(Z_FINISH);
    deflateEnd(&stream);

    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    file += pngChunk("IHDR", bigEndian32(quint32(size.width())) + bigEndian32(quint32(size.height())) + char(bitDepth)
                                 + QByteArray("\x06\x00\x00\x00", 4));
    constexpr qsizetype idatBytes = 64 * 1024;
    for (qsizetype at = 0; at < deflated.size(); at += idatBytes)
        file += pngChunk("IDAT", deflated.mid(at, idatBytes));
    file += pngChunk("IEND", {});
    return file;
}

namespace {

// The photo the photo pictures hold, a row at a time as RGB bytes: a hue
// sweep across, darker down, and grain. `row(y, bytes)` takes each row.
template <typename Row>
void photoRows(QSize size, quint32 seed, Row row)
{
    QRandomGenerator random(seed);
    const int hue = int(random.bounded(360));
    QList<QRgb> columns;
    for (int x = 0; x < size.width(); ++x)
        columns.append(QColor::fromHsv((hue + x * 60 / size.width()) % 360, 120, 220).rgb());
    quint32 grain = random.generate();
    QByteArray bytes(qsizetype(size.width()) * 3, Qt::Uninitialized);
    for (int y = 0; y < size.height(); ++y) {
        auto *out = reinterpret_cast<uchar *>(bytes.data());
        const int shade = y * 100 / size.height();
        for (int x = 0; x < size.width(); ++x) {
            grain = grain * 1103515245 + 12345;
            const int offset = int((grain >> 16) % 9) - 4 - shade;
            const QRgb column = columns[x];
            *out++ = uchar(std::clamp(qRed(column) + offset, 0, 255));
            *out++ = uchar(std::clamp(qGreen(column) + offset, 0, 255));
            *out++ = uchar(std::clamp(qBlue(column) + offset, 0, 255));
        }
        row(y, bytes);
    }
}

QByteArray littleEndian32(quint32 value)
{
    return littleEndian16(int(value & 0xFFFF)) + littleEndian16(int(value >> 16));
}

} // namespace

QByteArray photoJpeg(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB888);
    photoRows(size, seed, [&image](int y, const QByteArray &row) {
        std::copy_n(row.constData(), row.size(), reinterpret_cast<char *>(image.scanLine(y)));
    });
    return TestImages::jpeg(image, 85);
}

QByteArray photoPng(QSize size, quint32 seed)
{
    z_stream stream = {};
    // Huffman codes alone over rows filtered by their left neighbour: a
    // 48-megapixel photo is made in a second or two.
    deflateInit2(&stream, 1, Z_DEFLATED, 15, 9, Z_HUFFMAN_ONLY);
    QByteArray deflated;
    QByteArray out(1024 * 1024, Qt::Uninitialized);
    const auto drain = [&](int flush) {
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            deflated.append(out.constData(), out.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    };
    QByteArray filtered(1 + qsizetype(size.width()) * 3, Qt::Uninitialized);
    photoRows(size, seed, [&](int, const QByteArray &row) {
        filtered[0] = 1;
        for (qsizetype i = 0; i < row.size(); ++i)
            filtered[1 + i] = char(uchar(row[i]) - (i >= 3 ? uchar(row[i - 3]) : 0));
        stream.next_in = reinterpret_cast<Bytef *>(filtered.data());
        stream.avail_in = uInt(filtered.size());
        drain(Z_NO_FLUSH);
    });
    drain(Z_FINISH);
    deflateEnd(&stream);

    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    file += pngChunk("IHDR", bigEndian32(quint32(size.width())) + bigEndian32(quint32(size.height()))
                                 + QByteArray("\x08\x02\x00\x00\x00", 5));
    constexpr qsizetype idatBytes = 1024 * 1024;
    for (qsizetype at = 0; at < deflated.size(); at += idatBytes)
        file += pngChunk("IDAT", deflated.mid(at, idatBytes));
    file += pngChunk("IEND", {});
    return file;
}

QByteArray photoTiff(QSize size, quint32 seed)
{
    const quint32 dataBytes = quint32(size.width()) * quint32(size.height()) * 3;
    // The header, the samples' sizes, the pixels in one strip, then the directory.
    QByteArray file = QByteArray("II*\0", 4) + littleEndian32(quint32(8 + 6 + dataBytes));
    file += littleEndian16(8) + littleEndian16(8) + littleEndian16(8);
    file.reserve(qsizetype(8 + 6) + dataBytes + 2 + 10 * 12 + 4);
    photoRows(size, seed, [&file](int, const QByteArray &row) { file += row; });
    const auto entry = [](int tag, int type, quint32 count, quint32 value) {
        return littleEndian16(tag) + littleEndian16(type) + littleEndian32(count)
            + (type == 3 && count == 1 ? littleEndian16(int(value)) + littleEndian16(0) : littleEndian32(value));
    };
    file += littleEndian16(10);
    file += entry(256, 4, 1, quint32(size.width()));
    file += entry(257, 4, 1, quint32(size.height()));
    file += entry(258, 3, 3, 8); // bits per sample, at offset 8
    file += entry(259, 3, 1, 1); // no compression
    file += entry(262, 3, 1, 2); // RGB
    file += entry(273, 4, 1, 14); // the strip
    file += entry(277, 3, 1, 3);
    file += entry(278, 4, 1, quint32(size.height()));
    file += entry(279, 4, 1, dataBytes);
    file += entry(284, 3, 1, 1); // samples interleaved
    file += littleEndian32(0);
    return file;
}

QByteArray make(Kind kind, quint32 seed)
{
    switch (kind) {
    case Kind::StrayByteScansJpeg:
        return manyScanJpeg(QSize(7000, 7000), 1000, 1, seed);
    case Kind::ManyFrameGif:
        return manyFrameGif(QSize(7000, 7000), 10000, seed);
    case Kind::InflatingPng:
        return inflatingPng(QSize(7000, 7000), 8, seed);
    case Kind::InflatingPng16:
        return inflatingPng(QSize(7000, 7000), 16, seed);
    case Kind::LargePhoto:
        return photoJpeg(QSize(4000, 3000), seed);
    case Kind::ControlPhoto:
        return photoJpeg(QSize(640, 480), seed);
    }
    return {};
}

const char *name(Kind kind)
{
    switch (kind) {
    case Kind::StrayByteScansJpeg:
        return "stray-byte 1000-scan jpeg";
    case Kind::ManyFrameGif:
        return "10000-frame gif";
    case Kind::InflatingPng:
        return "inflating png";
    case Kind::InflatingPng16:
        return "inflating 16-bit png";
    case Kind::LargePhoto:
        return "12 MP photo";
    case Kind::ControlPhoto:
        return "control photo";
    }
    return "";
}

} // namespace HostilePictures
