#include "JpegDecoder.h"

#include "JpegHeader.h"

#include <QImageReader>
#include <QTransform>

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>
// After the library's own header, which it needs.
#include <jerror.h>

namespace JpegDecoder {

namespace {

using ImageDecoding::Check;

// The library reports a failure by calling error_exit, which must not
// return: it jumps back to read().
struct Failure : jpeg_error_mgr {
    std::jmp_buf jump;
};

// Called by the library as it reads each scan's start and each row of
// coefficients: where a scan is past a bound, the decode stops before it.
struct Meter : jpeg_progress_mgr {
    ImageDecoding::Work *work = nullptr;
    std::jmp_buf *jump = nullptr;
    std::optional<Check> stop;
    // The coefficients held for the whole picture, counted with the first scan.
    qint64 held = 0;
};

[[noreturn]] void failed(j_common_ptr info)
{
    std::longjmp(static_cast<Failure *>(info->err)->jump, 1);
}

// Damaged data the library reads past is no finding of ours to print.
void quiet(j_common_ptr) {}

// The coefficients the scan the library just started decodes: every block
// of each component it holds.
qint64 scanWork(j_decompress_ptr info)
{
    qint64 blocks = 0;
    for (int i = 0; i < info->comps_in_scan; ++i)
        blocks += qint64(info->cur_comp_info[i]->width_in_blocks) * info->cur_comp_info[i]->height_in_blocks;
    return blocks * DCTSIZE2;
}

void countScans(j_decompress_ptr info)
{
    auto *meter = static_cast<Meter *>(info->progress);
    ImageDecoding::Work &work = *meter->work;
    while (work.scans < info->input_scan_number) {
        const qint64 next = scanWork(info) + (work.scans == 0 ? meter->held : 0);
        if (work.scans + 1 > ImageDecoding::maxJpegScans)
            meter->stop = Check::TooManyScans;
        else if (work.done + next > work.bound)
            meter->stop = Check::TooCostly;
        if (meter->stop)
            std::longjmp(*meter->jump, 1);
        ++work.scans;
        work.done += next;
    }
}

void monitor(j_common_ptr info)
{
    countScans(reinterpret_cast<j_decompress_ptr>(info));
}

// The EXIF orientation of the first EXIF block, 1 when there is none.
int orientation(j_decompress_ptr info)
{
    for (jpeg_saved_marker_ptr marker = info->marker_list; marker; marker = marker->next) {
        constexpr int exifHeader = 6;
        if (marker->marker != JPEG_APP0 + 1 || marker->data_length < exifHeader
            || std::memcmp(marker->data, "Exif\0\0", exifHeader) != 0)
            continue;
        return JpegHeader::exifOrientation(marker->data + exifHeader, marker->data_length - exifHeader).value_or(1);
    }
    return 1;
}

// As Qt's reader turns a picture for its EXIF orientation.
QImage turned(const QImage &image, int orientation)
{
    const QTransform quarter = QTransform().rotate(90);
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5:
        return image.mirrored(false, true).transformed(quarter);
    case 6:
        return image.transformed(quarter);
    case 7:
        return image.mirrored(true, false).transformed(quarter);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

// The smallest eighth the library scales by that still covers `atLeast`.
unsigned scaleEighths(j_decompress_ptr info, const QSize &atLeast)
{
    if (!atLeast.isValid())
        return 8;
    for (unsigned eighths = 1; eighths < 8; ++eighths) {
        const qint64 width = (qint64(info->image_width) * eighths + 7) / 8;
        const qint64 height = (qint64(info->image_height) * eighths + 7) / 8;
        if (width >= atLeast.width() && height >= atLeast.height())
            return eighths;
    }
    return 8;
}

// What one read keeps where a jump out of the library leaves it.
struct Reading {
    jpeg_decompress_struct info = {};
    Failure failure;
    Meter meter;
    QImage image;
    QByteArray cmykRow;
    bool created = false;

    ~Reading()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

} // namespace

Result<QImage, Check> read(const QByteArray &file, const QSize &atLeast, ImageDecoding::Work &work)
{
    const auto reading = std::make_unique<Reading>();
    jpeg_decompress_struct &info = reading->info;
    info.err = jpeg_std_error(&reading->failure);
    reading->failure.error_exit = failed;
    reading->failure.output_message = quiet;
    reading->meter.progress_monitor = monitor;
    reading->meter.work = &work;
    reading->meter.jump = &reading->failure.jump;
    if (setjmp(reading->failure.jump)) {
        if (reading->meter.stop)
            return *reading->meter.stop;
        // The library reads the samples its build was made for (8 bits) and says so of any other.
        return reading->failure.msg_code == JERR_BAD_PRECISION ? Check::SampleDepth : Check::NoPicture;
    }
    jpeg_create_decompress(&info);
    reading->created = true;
    // What the library itself holds (a progressive picture's coefficients)
    // is within what a reader may allocate.
    info.mem->max_memory_to_use = long(QImageReader::allocationLimit()) * 1024 * 1024;
    info.progress = &reading->meter;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(file.constData()), static_cast<unsigned long>(file.size()));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return Check::NoPicture;
    // A file of several scans has the library hold, and clear, a coefficient
    // for every one of the picture's: counted first, before it is allocated.
    if (info.progressive_mode || info.comps_in_scan < info.num_components) {
        qint64 blocks = 0;
        for (int i = 0; i < info.num_components; ++i)
            blocks += qint64(info.comp_info[i].width_in_blocks) * info.comp_info[i].height_in_blocks;
        reading->meter.held = blocks * DCTSIZE2;
    }
    // The first scan is counted before any of it is decoded, the others as the library meets them.
    countScans(&info);
    const int turn = orientation(&info);

    QImage::Format format = QImage::Format_RGB32;
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        info.out_color_space = JCS_GRAYSCALE;
        format = QImage::Format_Grayscale8;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        info.out_color_space = JCS_CMYK;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        info.out_color_space = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
        break;
    default:
        return Check::NoPicture;
    }
    info.scale_num = scaleEighths(&info, JpegHeader::turnedSideways(turn) ? atLeast.transposed() : atLeast);
    info.scale_denom = 8;
    jpeg_calc_output_dimensions(&info);
    const qint64 imageBytes = qint64(info.output_width) * info.output_height * (format == QImage::Format_Grayscale8 ? 1 : 4);
    if (QImageReader::allocationLimit() > 0 && imageBytes > qint64(QImageReader::allocationLimit()) * 1024 * 1024)
        return Check::TooManyPixels;
    // Where the file holds several scans, the library reads them all here.
    jpeg_start_decompress(&info);
    reading->image = QImage(int(info.output_width), int(info.output_height), format);
    if (reading->image.isNull())
        return Check::NoPicture;
    const bool cmyk = info.out_color_space == JCS_CMYK;
    if (cmyk)
        reading->cmykRow.resize(qsizetype(info.output_width) * 4);
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        JSAMPROW row = cmyk ? reinterpret_cast<JSAMPROW>(reading->cmykRow.data()) : reading->image.scanLine(y);
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return Check::NoPicture;
        if (cmyk) {
            // Stored as Adobe applications store it, every sample inverted.
            auto *out = reinterpret_cast<QRgb *>(reading->image.scanLine(y));
            const auto *in = reinterpret_cast<const uchar *>(reading->cmykRow.constData());
            for (JDIMENSION x = 0; x < info.output_width; ++x, in += 4) {
                const int k = in[3];
                out[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
            }
        }
    }
    // Whatever follows the picture's last row is never read.
    return turned(reading->image, turn);
}

} // namespace JpegDecoder
