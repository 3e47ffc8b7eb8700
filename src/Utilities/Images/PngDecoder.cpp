#include "PngDecoder.h"

#include <QColorSpace>
#include <QImageReader>

#include <csetjmp>
#include <memory>

#include <png.h>

namespace PngDecoder {

namespace {

using ImageDecoding::Check;

// Ancillary chunks an iCCP profile aside, compressed text could inflate to
// megabytes each; none of them is shown.
constexpr png_byte skippedChunks[] = {'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0, 't', 'E', 'X', 't', 0,
                                      's', 'P', 'L', 'T', 0};
// The most an ancillary chunk (an ICC profile) may take in memory.
constexpr png_alloc_size_t maxChunkBytes = 4 * 1024 * 1024;

// The rows of a picture averaged into a smaller one as they come, so that
// the picture is never held whole.
class RowScaler {
public:
    RowScaler(const QSize &from, const QSize &to, bool transparent)
        : m_from(from)
        , m_image(to, transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)
        , m_transparent(transparent)
        , m_columns(from.width())
        , m_sums(qsizetype(to.width()) * 4, 0)
        , m_counts(to.width(), 0)
    {
        for (int x = 0; x < from.width(); ++x) {
            m_columns[x] = int(qint64(x) * to.width() / from.width());
            ++m_counts[m_columns[x]];
        }
    }

    bool isNull() const { return m_image.isNull(); }

    // Row `y` of the picture, in order.
    void add(int y, const QRgb *row)
    {
        const int target = int(qint64(y) * m_image.height() / m_from.height());
        if (target != m_row)
            flush();
        m_row = target;
        ++m_rows;
        for (int x = 0; x < m_from.width(); ++x) {
            const QRgb pixel = m_transparent ? qPremultiply(row[x]) : row[x];
            quint64 *sum = m_sums.data() + qsizetype(m_columns[x]) * 4;
            sum[0] += qRed(pixel);
            sum[1] += qGreen(pixel);
            sum[2] += qBlue(pixel);
            sum[3] += qAlpha(pixel);
        }
    }

    QImage finished()
    {
        flush();
        return m_image;
    }

private:
    void flush()
    {
        if (m_rows == 0)
            return;
        auto *out = reinterpret_cast<QRgb *>(m_image.scanLine(m_row));
        for (int x = 0; x < m_image.width(); ++x) {
            quint64 *sum = m_sums.data() + qsizetype(x) * 4;
            const quint64 count = quint64(m_counts[x]) * quint64(m_rows);
            out[x] = qRgba(int(sum[0] / count), int(sum[1] / count), int(sum[2] / count), int(sum[3] / count));
            std::fill_n(sum, 4, 0);
        }
        m_rows = 0;
    }

    QSize m_from;
    QImage m_image;
    bool m_transparent = false;
    QList<int> m_columns;
    QList<quint64> m_sums;
    QList<int> m_counts;
    int m_row = 0;
    int m_rows = 0;
};

// What one read keeps where a jump out of the library leaves it: nothing
// that owns memory lives on the stack between the jump's two ends.
struct Reading {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uchar *data = nullptr;
    size_t size = 0;
    size_t at = 0;
    QImage image;
    std::optional<QList<QRgb>> table;
    std::optional<RowScaler> scaler;
    // A row of colour numbers, for a picture read smaller.
    QByteArray numbers;

    ~Reading() { png_destroy_read_struct(&png, &info, nullptr); }
};

void readBytes(png_structp png, png_bytep into, size_t length)
{
    auto *reading = static_cast<Reading *>(png_get_io_ptr(png));
    if (length > reading->size - reading->at)
        png_error(png, "truncated");
    std::memcpy(into, reading->data + reading->at, length);
    reading->at += length;
}

[[noreturn]] void failed(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Damaged data the library reads past is no finding of ours to print.
void quiet(png_structp, png_const_charp) {}

// A reader over the file that has read its header, or null.
std::unique_ptr<Reading> open(const QByteArray &file)
{
    auto reading = std::make_unique<Reading>();
    reading->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failed, quiet);
    if (!reading->png)
        return nullptr;
    reading->info = png_create_info_struct(reading->png);
    if (!reading->info)
        return nullptr;
    reading->data = reinterpret_cast<const uchar *>(file.constData());
    reading->size = size_t(file.size());
    if (setjmp(png_jmpbuf(reading->png)))
        return nullptr;
    png_set_read_fn(reading->png, reading.get(), readBytes);
    png_set_keep_unknown_chunks(reading->png, PNG_HANDLE_CHUNK_NEVER, skippedChunks, int(sizeof skippedChunks / 5));
    png_set_chunk_malloc_max(reading->png, maxChunkBytes);
    png_read_info(reading->png, reading->info);
    return reading;
}

// The rows of the picture's data as stored, before any transformation.
struct Layout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    unsigned bitsPerPixel = 0;
    int passes = 1;
};

Layout layoutOf(png_structp png, png_infop info)
{
    return {png_get_image_width(png, info), png_get_image_height(png, info),
            unsigned(png_get_channels(png, info)) * png_get_bit_depth(png, info),
            png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7 ? PNG_INTERLACE_ADAM7_PASSES : 1};
}

qint64 rowBytes(unsigned bitsPerPixel, png_uint_32 columns)
{
    return (qint64(columns) * bitsPerPixel + 7) / 8;
}

// The bytes row `y` of `pass` inflates to, 0 for a row the pass does not hold.
qint64 inflatedRow(const Layout &layout, int pass, png_uint_32 y)
{
    if (layout.passes == 1)
        return 1 + rowBytes(layout.bitsPerPixel, layout.width);
    if (!PNG_ROW_IN_INTERLACE_PASS(y, pass))
        return 0;
    const png_uint_32 columns = PNG_PASS_COLS(layout.width, pass);
    return columns == 0 ? 0 : 1 + rowBytes(layout.bitsPerPixel, columns);
}

Header headerOf(const Layout &layout)
{
    qint64 inflated = 0;
    for (int pass = 0; pass < layout.passes; ++pass) {
        for (png_uint_32 y = 0; y < layout.height; ++y)
            inflated += inflatedRow(layout, pass, y);
    }
    return {QSize(int(std::min<png_uint_32>(layout.width, INT_MAX)), int(std::min<png_uint_32>(layout.height, INT_MAX))),
            inflated};
}


// The colours of a picture stored as colour numbers, a palette's or grey
// levels of 8 bits or fewer, its transparency in them; numbers past the
// palette are black, as the library takes them. None for any other picture.
std::optional<QList<QRgb>> colourTable(png_structp png, png_infop info)
{
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if ((colourType != PNG_COLOR_TYPE_PALETTE && colourType != PNG_COLOR_TYPE_GRAY) || bitDepth > 8)
        return std::nullopt;
    const int count = 1 << bitDepth;
    QList<QRgb> table(count, qRgb(0, 0, 0));
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p transparentGrey = nullptr;
    const bool transparency = png_get_tRNS(png, info, &alphas, &alphaCount, &transparentGrey) != 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int paletteCount = 0;
        if (!png_get_PLTE(png, info, &palette, &paletteCount))
            return std::nullopt;
        for (int i = 0; i < std::min(paletteCount, count); ++i) {
            const int alpha = transparency && alphas && i < alphaCount ? alphas[i] : 255;
            table[i] = qRgba(palette[i].red, palette[i].green, palette[i].blue, alpha);
        }
        return table;
    }
    for (int i = 0; i < count; ++i) {
        const int level = i * 255 / (count - 1);
        const bool clear = transparency && transparentGrey && transparentGrey->gray == i;
        table[i] = qRgba(level, level, level, clear ? 0 : 255);
    }
    return table;
}

} // namespace

std::optional<Header> header(const QByteArray &file)
{
    const std::unique_ptr<Reading> reading = open(file);
    if (!reading)
        return std::nullopt;
    return headerOf(layoutOf(reading->png, reading->info));
}

Result<QImage, Check> read(const QByteArray &file, const QSize &scaledTo, ImageDecoding::Work &work)
{
    const std::unique_ptr<Reading> reading = open(file);
    if (!reading)
        return Check::NoPicture;
    png_structp png = reading->png;
    png_infop info = reading->info;
    if (setjmp(png_jmpbuf(png)))
        return Check::NoPicture;
    const Layout layout = layoutOf(png, info);
    const Header stated = headerOf(layout);
    if (stated.size.isEmpty())
        return Check::NoPicture;
    if (qint64(stated.size.width()) * stated.size.height() > ImageDecoding::maxPixels)
        return Check::TooManyPixels;
    // Read smaller as it is read, row by row, where the rows come in order.
    const bool scaled = scaledTo.isValid() && !scaledTo.isEmpty() && layout.passes == 1
        && scaledTo.width() <= stated.size.width() && scaledTo.height() <= stated.size.height() && scaledTo != stated.size;
    const QSize allocated = scaled ? scaledTo : stated.size;
    if (QImageReader::allocationLimit() > 0
        && qint64(allocated.width()) * allocated.height() * 4 > qint64(QImageReader::allocationLimit()) * 1024 * 1024)
        return Check::TooManyPixels;
    if (stated.inflatedBytes > work.bound)
        return Check::TooCostly;

    const int colourType = png_get_color_type(png, info);
    const bool transparent = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    reading->table = colourTable(png, info);
    const std::optional<QList<QRgb>> &table = reading->table;
    // One bit a pixel is kept as the file packs it; other numbers a byte each.
    const bool mono = table && png_get_bit_depth(png, info) == 1 && !scaled;
    if (table) {
        if (!mono)
            png_set_packing(png);
    } else {
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            png_set_bgr(png);
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        } else {
            png_set_swap_alpha(png);
            png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
        }
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const QImage::Format colours = transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    QImage::Format format = colours;
    if (mono)
        format = QImage::Format_Mono;
    else if (table && !scaled)
        format = colourType == PNG_COLOR_TYPE_GRAY && !transparent && table->size() == 256 ? QImage::Format_Grayscale8
                                                                                           : QImage::Format_Indexed8;
    reading->image = QImage(scaled ? QSize(stated.size.width(), 1) : stated.size, scaled ? colours : format);
    if (reading->image.isNull())
        return Check::NoPicture;
    if (table && !scaled && format != QImage::Format_Grayscale8)
        reading->image.setColorTable(*table);
    // The library writes a row as long as it reads: never past the picture's own row.
    if (table ? rowBytes > size_t(stated.size.width()) || rowBytes > size_t(reading->image.bytesPerLine())
              : rowBytes != size_t(reading->image.bytesPerLine()))
        return Check::NoPicture;
    std::optional<RowScaler> &scaler = reading->scaler;
    QByteArray &numbers = reading->numbers;
    if (scaled) {
        scaler.emplace(stated.size, scaledTo, transparent);
        if (scaler->isNull())
            return Check::NoPicture;
        if (table)
            numbers.resize(qsizetype(rowBytes));
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < stated.size.height(); ++y) {
            const qint64 row = inflatedRow(layout, pass, png_uint_32(y));
            if (work.done + row > work.bound)
                return Check::TooCostly;
            work.done += row;
            if (!numbers.isEmpty()) {
                png_read_row(png, reinterpret_cast<png_bytep>(numbers.data()), nullptr);
                auto *colour = reinterpret_cast<QRgb *>(reading->image.scanLine(0));
                for (qsizetype x = 0; x < numbers.size(); ++x)
                    colour[x] = table->at(uchar(numbers[x]));
            } else {
                png_read_row(png, reading->image.scanLine(scaled ? 0 : y), nullptr);
            }
            if (scaler)
                scaler->add(y, reinterpret_cast<const QRgb *>(reading->image.constScanLine(0)));
        }
    }
    if (scaler)
        reading->image = scaler->finished();
    png_charp profileName = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileBytes = 0;
    if (png_get_iCCP(png, info, &profileName, &compression, &profile, &profileBytes))
        reading->image.setColorSpace(QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char *>(profile), profileBytes)));
    // Whatever follows the picture's data is never read.
    return reading->image;
}

} // namespace PngDecoder
