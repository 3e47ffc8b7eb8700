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

// What one read keeps where a jump out of the library leaves it.
struct Reading {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uchar *data = nullptr;
    size_t size = 0;
    size_t at = 0;
    QImage image;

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

} // namespace

std::optional<Header> header(const QByteArray &file)
{
    const std::unique_ptr<Reading> reading = open(file);
    if (!reading)
        return std::nullopt;
    return headerOf(layoutOf(reading->png, reading->info));
}

Result<QImage, Check> read(const QByteArray &file, ImageDecoding::Work &work)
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
    if (QImageReader::allocationLimit() > 0
        && qint64(stated.size.width()) * stated.size.height() * 4 > qint64(QImageReader::allocationLimit()) * 1024 * 1024)
        return Check::TooManyPixels;
    if (stated.inflatedBytes > work.bound)
        return Check::TooCostly;

    const int colourType = png_get_color_type(png, info);
    const bool transparent = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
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
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    reading->image = QImage(stated.size, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (reading->image.isNull() || png_get_rowbytes(png, info) != size_t(reading->image.bytesPerLine()))
        return Check::NoPicture;
    png_charp profileName = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileBytes = 0;
    if (png_get_iCCP(png, info, &profileName, &compression, &profile, &profileBytes))
        reading->image.setColorSpace(QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char *>(profile), profileBytes)));
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < stated.size.height(); ++y) {
            const qint64 row = inflatedRow(layout, pass, png_uint_32(y));
            if (work.done + row > work.bound)
                return Check::TooCostly;
            work.done += row;
            png_read_row(png, reading->image.scanLine(y), nullptr);
        }
    }
    // Whatever follows the picture's data is never read.
    return reading->image;
}

} // namespace PngDecoder
