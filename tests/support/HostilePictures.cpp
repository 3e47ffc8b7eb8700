/*
 * Generates picture files in memory, from tiny files that describe huge pictures to ordinary
 * photos, screenshots and drawings. The JPEG scans, GIFs, PNG chunks and TIFF directories are laid
 * out byte by byte through the small helpers at the top, while the other pictures are painted into
 * a QImage and encoded by TestImages. The photo makers draw their pixels from photoRows(), and
 * make() picks a maker and its size for each kind. Random choices come from a generator seeded by
 * the caller, so the same seed repeats them.
 */
#include "HostilePictures.h"

#include "TestImages.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRandomGenerator>

#include <zlib.h>

#include <algorithm>

namespace HostilePictures {

namespace {

QByteArray bigEndian16(int value)
{
    // Starting from a QByteArray makes + append; two plain chars would be added as numbers. 7000
    // is 0x1B58 and becomes the bytes 1B 58.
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

QByteArray littleEndian32(quint32 value)
{
    return littleEndian16(int(value & 0xFFFF)) + littleEndian16(int(value >> 16));
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    // The checksum covers the type and the data, but the length written before them counts the
    // data alone. An empty chunk such as IEND therefore has length 0 and still a checksum.
    const QByteArray typed = QByteArray(type, 4) + data;
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()));
    return bigEndian32(quint32(data.size())) + typed + bigEndian32(quint32(crc));
}

// Rows deflated as they are made, so a picture of many megapixels is never
// held whole before it is compressed.
class StreamedDeflate {
public:
    StreamedDeflate(int level, int strategy, qsizetype bufferBytes) : m_out(bufferBytes, Qt::Uninitialized)
    {
        // A window of 15 bits also selects the zlib header and trailer, which PNG image data must
        // have; 9 is the highest memory level.
        deflateInit2(&m_stream, level, Z_DEFLATED, 15, 9, strategy);
    }
    ~StreamedDeflate() { deflateEnd(&m_stream); }

    // The input is consumed before this returns, so the caller may reuse its buffer for the next
    // row.
    void add(const char *bytes, qsizetype size)
    {
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes));
        m_stream.avail_in = uInt(size);
        drain(Z_NO_FLUSH);
    }

    // Ends the stream and moves the result out, so it is called once, after the last add().
    QByteArray finish()
    {
        drain(Z_FINISH);
        return std::move(m_deflated);
    }

private:
    void drain(int flush)
    {
        // A full output buffer means deflate may have more to give, so the loop goes on until some
        // space is left over. By then the input has been taken in too.
        do {
            m_stream.next_out = reinterpret_cast<Bytef *>(m_out.data());
            m_stream.avail_out = uInt(m_out.size());
            deflate(&m_stream, flush);
            m_deflated.append(m_out.constData(), m_out.size() - qsizetype(m_stream.avail_out));
        } while (m_stream.avail_out == 0);
    }

    z_stream m_stream = {};
    QByteArray m_out;
    QByteArray m_deflated;
};

// A PNG of the given header, `chunks` after it (a palette, its
// transparency) and deflated rows, its data in chunks of idatBytes.
QByteArray pngFile(const QByteArray &header, const QByteArray &deflated, qsizetype idatBytes, const QByteArray &chunks = {})
{
    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    file += pngChunk("IHDR", header);
    file += chunks;
    // The last chunk takes whatever remains. The chunk boundaries mean nothing to the data: a
    // reader joins the chunks into one zlib stream.
    for (qsizetype at = 0; at < deflated.size(); at += idatBytes)
        file += pngChunk("IDAT", deflated.mid(at, idatBytes));
    file += pngChunk("IEND", {});
    return file;
}

struct TiffEntry {
    int tag;
    int type;
    quint32 count;
    // The value itself where it fits in four bytes, else where the values lie.
    quint32 value;
};
constexpr int tiffShort = 3;
constexpr int tiffLong = 4;

// A little-endian TIFF directory of these entries, the last.
QByteArray tiffDirectory(const QList<TiffEntry> &entries)
{
    // A directory is a two-byte count, twelve bytes an entry and the four-byte offset of the next
    // directory, where 0 means none. Entries are written in the order given, so callers must list
    // them by ascending tag as TIFF requires.
    QByteArray directory = littleEndian16(int(entries.size()));
    // Writing the value as four bytes suits a single short as well: in little-endian order, 8
    // becomes 08 00 00 00 and a reader finds it in the first two bytes.
    for (const TiffEntry &entry : entries)
        directory += littleEndian16(entry.tag) + littleEndian16(entry.type) + littleEndian32(entry.count) + littleEndian32(entry.value);
    return directory + littleEndian32(0);
}

} // namespace

// Makes a small file that costs a decoder much work. A scan takes 11 or 12 bytes here, so 1000
// scans add at most 12,000 bytes, yet each applies to the whole picture.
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
    // One count for the gap before each of the three segments, and one for the gap before the
    // first scan. Index 0 stays 0.
    QList<int> strays(header.size() + 1, 0);
    // The first stray byte goes before the Huffman tables, at index 2, and further ones fall at
    // random in gaps 1 to 3. A call with one stray byte thus has it in the same place for any
    // seed.
    for (int i = 0; i < strayBytes; ++i)
        ++strays[i == 0 ? 2 : int(random.bounded(qsizetype(1), qsizetype(strays.size())))];
    QByteArray file("\xFF\xD8", 2);
    for (qsizetype i = 0; i < header.size(); ++i)
        file += QByteArray(strays[i], '\0') + header[i];
    file += QByteArray(strays.last(), '\0');
    for (int scan = 0; scan < scans; ++scan) {
        // DC first scans and AC first scans in turn: each is a pass over every block.
        const bool dc = scan % 2 == 0;
        // The last three bytes choose the coefficients: 0 to 0 is the DC value alone, 1 to 63
        // (0x3F) are the AC values. A progressive scan may not mix the two.
        file += QByteArray("\xFF\xDA\x00\x08\x01\x01\x00", 7) + (dc ? QByteArray("\x00\x00\x00", 3) : QByteArray("\x01\x3F\x00", 3));
        const int dataBytes = 1 + int(random.bounded(2));
        // bounded(0xFF) stops at 254, so the scan data never holds an FF byte, which would begin a
        // marker.
        for (int i = 0; i < dataBytes; ++i)
            file += char(random.bounded(0xFF));
    }
    file += QByteArray("\xFF\xD9", 2);
    return file;
}

// Every frame is a single pixel on a screen of the given size. A frame takes 23 bytes, so 10000 of
// them make a file of about 230 KB, whatever the screen's size.
QByteArray manyFrameGif(QSize screen, int frames, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray file = "GIF89a" + littleEndian16(screen.width()) + littleEndian16(screen.height());
    // A global table of two colours: black and white.
    file += QByteArray("\x80\x00\x00", 3) + QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
    for (int i = 0; i < frames; ++i) {
        // Kept in place, shown for 10 ms.
        file += QByteArray("\x21\xF9\x04\x04\x01\x00\x00\x00", 8);
        // bounded() needs a range of at least 1, hence the max for an empty screen. The pixel
        // always starts inside a screen that isn't empty.
        const int x = int(random.bounded(std::max(screen.width(), 1)));
        const int y = int(random.bounded(std::max(screen.height(), 1)));
        file += ',' + littleEndian16(x) + littleEndian16(y) + littleEndian16(1) + littleEndian16(1) + '\0';
        // LZW: clear, colour 1, end, in 3-bit codes.
        file += QByteArray("\x02\x02\x4C\x01\x00", 5);
    }
    file += ';';
    return file;
}

QByteArray inflatingPng(QSize size, int bitDepth, quint32 seed, qint64 pastRows)
{
    QRandomGenerator random(seed);
    // Four channels, red, green, blue and alpha: 4 bytes a pixel at 8 bits, 8 at 16. A row 7000
    // wide then takes 28,001 bytes at 8 bits, the extra one being its filter type.
    const int bytesPerPixel = 4 * bitDepth / 8;
    const qsizetype rowBytes = 1 + qsizetype(size.width()) * bytesPerPixel;
    // A few pixels of colour, by row.
    QHash<int, QList<int>> coloured;
    // Two picks may share a row, which is why a row keeps a list. The size must not be empty, as
    // bounded() needs a positive range.
    for (int i = 0; i < 8; ++i)
        coloured[int(random.bounded(size.height()))].append(int(random.bounded(size.width())));

    // Runs of zeros alone: as tight as the default strategy, and quick.
    StreamedDeflate deflater(Z_BEST_COMPRESSION, Z_RLE, 256 * 1024);
    const QByteArray blank(rowBytes, '\0');
    for (int y = 0; y < size.height(); ++y) {
        QByteArray row = blank;
        // The 1 skips the filter byte, which stays 0 for no filter. One random value from 1 to 255
        // fills all the pixel's bytes, so a chosen pixel is never blank.
        for (const int x : coloured.value(y))
            std::fill_n(row.data() + 1 + qsizetype(x) * bytesPerPixel, bytesPerPixel, char(random.bounded(1, 256)));
        deflater.add(row.constData(), row.size());
    }
    const QByteArray zeros(64 * 1024, '\0');
    // These zeros continue the same stream after the last row, beyond what the header's size
    // accounts for. For 100,000 bytes it adds 65,536 and then 34,464.
    for (qint64 left = pastRows; left > 0; left -= zeros.size())
        deflater.add(zeros.constData(), std::min<qint64>(left, zeros.size()));
    // The header ends in colour type 6 (RGB with alpha), then the standard compression and filter
    // methods and no interlacing.
    return pngFile(bigEndian32(quint32(size.width())) + bigEndian32(quint32(size.height())) + char(bitDepth)
                       + QByteArray("\x06\x00\x00\x00", 4),
                   deflater.finish(), 64 * 1024);
}

QByteArray indexedPng(QSize size, int bitDepth, bool palette, bool transparency, quint32 seed)
{
    QRandomGenerator random(seed);
    const int count = 1 << bitDepth;
    // Rounded up to whole bytes: 10 pixels of 1 bit need 2 bytes. The filter byte is added
    // separately.
    const qsizetype rowBytes = (qsizetype(size.width()) * bitDepth + 7) / 8;
    QByteArray rows;
    const int shift = int(random.bounded(count));
    for (int y = 0; y < size.height(); ++y) {
        QByteArray row(1 + rowBytes, '\0');
        for (int x = 0; x < size.width(); ++x) {
            const int number = (x / 3 + y / 2 + shift) % count;
            const qsizetype bit = qsizetype(x) * bitDepth;
            // Pixels are packed from the high bits down. At 2 bits, pixel 5 starts at bit 10, so
            // it goes in byte 1 of the data shifted left by 8 - 2 - 2 = 4. This works for depths
            // 1, 2, 4 and 8, where no pixel straddles two bytes.
            row[1 + bit / 8] = char(uchar(row[1 + bit / 8]) | (number << (8 - bitDepth - bit % 8)));
        }
        rows += row;
    }
    QByteArray chunks;
    if (palette) {
        QByteArray colours;
        for (int i = 0; i < count; ++i)
            colours += char(random.bounded(256)) + QByteArray(1, char(random.bounded(256))) + char(random.bounded(256));
        // The palette must come before its transparency, and both before the image data.
        chunks += pngChunk("PLTE", colours);
        // With a palette, the chunk holds one alpha per entry: the first colour is opaque, the
        // second about half so, and entries past the list count as opaque.
        if (transparency)
            chunks += pngChunk("tRNS", QByteArray("\xFF\x80", 2));
    } else if (transparency) {
        // Without a palette, the chunk names one grey level as transparent, here 1, in 16 bits
        // whatever the depth.
        chunks += pngChunk("tRNS", bigEndian16(1));
    }
    uLongf deflatedSize = compressBound(uLong(rows.size()));
    QByteArray deflated(qsizetype(deflatedSize), Qt::Uninitialized);
    // deflatedSize goes in as the buffer's worst-case size and comes out as the bytes really
    // written, which the truncation below relies on.
    compress2(reinterpret_cast<Bytef *>(deflated.data()), &deflatedSize, reinterpret_cast<const Bytef *>(rows.constData()),
              uLong(rows.size()), Z_BEST_SPEED);
    deflated.truncate(qsizetype(deflatedSize));
    return pngFile(bigEndian32(quint32(size.width())) + bigEndian32(quint32(size.height())) + char(bitDepth)
                       + char(palette ? 3 : 0) + QByteArray(3, '\0'),
                   deflated, deflated.size(), chunks);
}

QByteArray solidGif(QSize size, QRgb colour)
{
    QByteArray file = "GIF89a" + littleEndian16(size.width()) + littleEndian16(size.height());
    // A global table of two colours: `colour` and black.
    file += QByteArray("\x80\x00\x00", 3) + char(qRed(colour)) + char(qGreen(colour)) + char(qBlue(colour))
        + QByteArray(3, '\0');
    file += ',' + littleEndian16(0) + littleEndian16(0) + littleEndian16(size.width()) + littleEndian16(size.height()) + '\0';
    // LZW of 2-bit colours in 3-bit codes: a clear code (4) before every two
    // pixels of colour 0 keeps the table, and the codes, that small.
    QByteArray codes;
    quint32 bits = 0;
    int held = 0;
    // Codes are packed from the low bits up, with unfinished bits carried over in `bits`. Two
    // pixels give the codes 4, 0, 0, 5, which are 12 bits and come out as 04 and, after the final
    // flush, 0A.
    const auto put = [&](int code) {
        bits |= quint32(code) << held;
        held += 3;
        while (held >= 8) {
            codes += char(bits & 0xFF);
            bits >>= 8;
            held -= 8;
        }
    };
    // Counted in 64 bits, since width times height can exceed an int.
    const qint64 pixels = qint64(size.width()) * size.height();
    for (qint64 i = 0; i < pixels; i += 2) {
        put(4);
        put(0);
        // An odd number of pixels leaves the last clear code with one pixel after it.
        if (i + 1 < pixels)
            put(0);
    }
    put(5);
    if (held > 0)
        codes += char(bits & 0xFF);
    // The minimum code size, 2, is what makes 4 the clear code and 5 the end code.
    file += '\x02';
    // A sub-block's length is one byte, so it holds at most 255 bytes; the zero-length block
    // written afterwards ends the data.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        file += char(block.size()) + block;
    }
    file += QByteArray("\x00;", 2);
    return file;
}

QByteArray greyTiff(QSize size, int compression, int rowsPerStrip, const QList<QByteArray> &strips)
{
    // Rounded up, so 100 rows in strips of 30 make 4 strips, the last one short. rowsPerStrip must
    // not be 0.
    const int stripCount = (size.height() + rowsPerStrip - 1) / rowsPerStrip;
    // The directory's offset isn't known yet, so four zero bytes hold its place until it is
    // patched in below.
    QByteArray file = QByteArray("II*\0", 4) + littleEndian32(0);
    QList<quint32> offsets;
    QList<quint32> counts;
    for (const QByteArray &strip : strips) {
        offsets.append(quint32(file.size()));
        counts.append(quint32(strip.size()));
        file += strip;
    }
    // Strips that weren't given point at the first one's bytes again, so a small file can describe
    // a very tall picture. `strips` must therefore hold at least one.
    while (offsets.size() < stripCount) {
        offsets.append(offsets.first());
        counts.append(counts.first());
    }
    const auto array = [&](const QList<quint32> &values) {
        const quint32 at = quint32(file.size());
        for (const quint32 value : values)
            file += littleEndian32(value);
        return at;
    };
    // A single offset or count fits in the directory entry itself; several are written out as an
    // array and the entry holds its position. Both arrays must be in the file before the
    // directory's position is taken.
    const quint32 offsetsAt = stripCount > 1 ? array(offsets) : offsets.first();
    const quint32 countsAt = stripCount > 1 ? array(counts) : counts.first();
    // TIFF wants a directory to begin at an even offset.
    if (file.size() % 2)
        file += '\0';
    const quint32 directory = quint32(file.size());
    file.replace(4, 4, littleEndian32(directory));
    file += tiffDirectory({
        {256, tiffLong, 1, quint32(size.width())}, {257, tiffLong, 1, quint32(size.height())},
        {258, tiffShort, 1, 8}, {259, tiffShort, 1, quint32(compression)},
        // Black is zero.
        {262, tiffShort, 1, 1}, {273, tiffLong, quint32(stripCount), offsetsAt},
        {277, tiffShort, 1, 1}, {278, tiffLong, 1, quint32(rowsPerStrip)},
        {279, tiffLong, quint32(stripCount), countsAt},
    });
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
    // The sweep covers 60 degrees from a random starting hue and wraps at 360. Colours are worked
    // out once per column, since rows differ only in the offset added below.
    for (int x = 0; x < size.width(); ++x)
        columns.append(QColor::fromHsv((hue + x * 60 / size.width()) % 360, 120, 220).rgb());
    quint32 grain = random.generate();
    QByteArray bytes(qsizetype(size.width()) * 3, Qt::Uninitialized);
    for (int y = 0; y < size.height(); ++y) {
        auto *out = reinterpret_cast<uchar *>(bytes.data());
        const int shade = y * 100 / size.height();
        for (int x = 0; x < size.width(); ++x) {
            // A cheap generator that relies on unsigned wrap-around. The noise is taken from bit
            // 16 up, because the low bits of such a sequence repeat after few steps.
            grain = grain * 1103515245 + 12345;
            // Grain from -4 to 4, less a shade that grows from 0 at the top to at most 99. All
            // three channels get the same offset, so the grain changes brightness; the clamps stop
            // dark channels wrapping round to bright.
            const int offset = int((grain >> 16) % 9) - 4 - shade;
            const QRgb column = columns[x];
            *out++ = uchar(std::clamp(qRed(column) + offset, 0, 255));
            *out++ = uchar(std::clamp(qGreen(column) + offset, 0, 255));
            *out++ = uchar(std::clamp(qBlue(column) + offset, 0, 255));
        }
        // The same buffer is refilled for the next row, so the callback must take the bytes it
        // needs before it returns.
        row(y, bytes);
    }
}

} // namespace

QByteArray photoJpeg(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB888);
    photoRows(size, seed, [&image](int y, const QByteArray &row) {
        // Copied line by line because a QImage pads its lines to four bytes: 641 pixels are 1923
        // bytes in a line of 1924.
        std::copy_n(row.constData(), row.size(), reinterpret_cast<char *>(image.scanLine(y)));
    });
    return TestImages::jpeg(image, 85);
}

QByteArray photoPng(QSize size, quint32 seed)
{
    // Huffman codes alone over rows filtered by their left neighbour: a
    // 48-megapixel photo is made in a second or two.
    StreamedDeflate deflater(1, Z_HUFFMAN_ONLY, 1024 * 1024);
    QByteArray filtered(1 + qsizetype(size.width()) * 3, Qt::Uninitialized);
    photoRows(size, seed, [&](int, const QByteArray &row) {
        // Filter type 1 means each byte is stored as its difference from the same channel one
        // pixel to the left, three bytes back. The first pixel has no neighbour and is kept as it
        // is. Differences wrap at 256, so 10 after 12 is stored as 254.
        filtered[0] = 1;
        for (qsizetype i = 0; i < row.size(); ++i)
            filtered[1 + i] = char(uchar(row[i]) - (i >= 3 ? uchar(row[i - 3]) : 0));
        deflater.add(filtered.constData(), filtered.size());
    });
    return pngFile(bigEndian32(quint32(size.width())) + bigEndian32(quint32(size.height()))
                       + QByteArray("\x08\x02\x00\x00\x00", 5),
                   deflater.finish(), 1024 * 1024);
}

QByteArray photoTiff(QSize size, quint32 seed)
{
    // TIFF offsets are 32 bits wide, so the pixels and what surrounds them must stay below 4 GiB.
    // A 4000 x 3000 photo takes 36,000,000 bytes.
    const quint32 dataBytes = quint32(size.width()) * quint32(size.height()) * 3;
    // The header, the samples' sizes, the pixels in one strip, then the directory.
    QByteArray file = QByteArray("II*\0", 4) + littleEndian32(quint32(8 + 6 + dataBytes));
    file += littleEndian16(8) + littleEndian16(8) + littleEndian16(8);
    // Room for the whole file at once, the last terms being the directory with its ten entries, so
    // that appending rows needn't move the pixels already written.
    file.reserve(qsizetype(8 + 6) + dataBytes + 2 + 10 * 12 + 4);
    photoRows(size, seed, [&file](int, const QByteArray &row) { file += row; });
    file += tiffDirectory({
        {256, tiffLong, 1, quint32(size.width())},
        {257, tiffLong, 1, quint32(size.height())},
        {258, tiffShort, 3, 8}, // bits per sample, at offset 8
        {259, tiffShort, 1, 1}, // no compression
        {262, tiffShort, 1, 2}, // RGB
        {273, tiffLong, 1, 14}, // the strip
        {277, tiffShort, 1, 3},
        {278, tiffLong, 1, quint32(size.height())},
        {279, tiffLong, 1, dataBytes},
        {284, tiffShort, 1, 1}, // samples interleaved
    });
    return file;
}

QByteArray smoothSkyJpeg(QSize size, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_RGB32);
    // A shade of blue that lightens towards the horizon and a little across.
    const int warmth = int(random.bounded(20));
    quint32 grain = random.generate();
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Runs from 0 at the top to at most 119. With the other terms at their extremes red stays
        // within 68 to 219, green within 128 to 221 and blue within 209 to 245, so the clamps only
        // matter if these constants change.
        const int down = y * 120 / size.height();
        for (int x = 0; x < size.width(); ++x) {
            grain = grain * 1103515245 + 12345;
            const int noise = int((grain >> 16) % 5) - 2;
            const int across = x * 10 / size.width();
            line[x] = qRgb(std::clamp(70 + warmth + down + across + noise, 0, 255),
                           std::clamp(130 + down * 3 / 4 + noise, 0, 255),
                           std::clamp(220 + down / 5 - across + noise, 0, 255));
        }
    }
    return TestImages::jpeg(image, 75, true);
}

QByteArray plainScreenPng(QSize size, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(38, 70, 110));
    // The measure for title bars, line spacing and the bottom bar: 108 pixels at a height of 4320,
    // and at least 1 for small pictures.
    const int unit = std::max(size.height() / 40, 1);
    for (int i = 0; i < 3; ++i) {
        // Starting in the left half and top third at half the picture's size, a window never
        // crosses the picture's edge. Later windows may cover earlier ones.
        const QRect window(int(random.bounded(size.width() / 2)), int(random.bounded(size.height() / 3)),
                           size.width() / 2, size.height() / 2);
        painter.fillRect(window, QColor(246, 246, 246));
        painter.fillRect(QRect(window.topLeft(), QSize(window.width(), unit)), QColor(222, 222, 222));
        for (int line = 0; line < 20; ++line) {
            // From a quarter to just under three quarters of the window's width: 960 to 2879
            // pixels in a window of 3840.
            const int length = window.width() / 4 + int(random.bounded(window.width() / 2));
            painter.fillRect(QRect(window.left() + 2 * unit, window.top() + (3 + line) * unit, length, unit / 4),
                             QColor(60, 60, 60));
        }
    }
    painter.fillRect(QRect(0, size.height() - unit, size.width(), unit), QColor(30, 30, 30));
    // Painting must be over before the image is handed on for encoding.
    painter.end();
    return TestImages::encoded(image);
}

QByteArray lineDrawingPng(QSize size, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_Mono);
    // Index 0 is white and index 1 black, so fill(0) clears to white and the pen's Qt::color1
    // draws in black.
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::color1, std::max(size.width() / 700, 1)));
    const QPoint centre(size.width() / 2, size.height() / 2);
    // The largest ring keeps inside the picture: at 7000 x 7000 its radii are 3230 and 2800,
    // against 3500 to the edge.
    for (int ring = 1; ring <= 12; ++ring)
        painter.drawEllipse(centre, ring * size.width() / 26, ring * size.height() / 30);
    for (int line = 0; line < 8; ++line)
        painter.drawLine(0, int(random.bounded(size.height())), size.width() - 1, int(random.bounded(size.height())));
    painter.end();
    return TestImages::encoded(image);
}

QByteArray make(Kind kind, quint32 seed)
{
    // With no default case, compilers can warn when a new kind is left out; a value outside the
    // enum falls through to an empty result.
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
    case Kind::SmoothSky24:
        return smoothSkyJpeg(QSize(6000, 4000), seed);
    case Kind::SmoothSky48:
        return smoothSkyJpeg(QSize(8000, 6000), seed);
    case Kind::PlainScreen8K:
        return plainScreenPng(QSize(7680, 4320), seed);
    case Kind::LineDrawingPng:
        return lineDrawingPng(QSize(7000, 7000), seed);
    }
    return {};
}

const char *name(Kind kind)
{
    // The names are string literals, so the pointer stays valid for the whole run and is not to be
    // freed.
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
    case Kind::SmoothSky24:
        return "24 MP progressive sky";
    case Kind::SmoothSky48:
        return "48 MP progressive sky";
    case Kind::PlainScreen8K:
        return "plain 8K screenshot";
    case Kind::LineDrawingPng:
        return "1-bit palette drawing";
    }
    return "";
}

} // namespace HostilePictures
