// Image bytes from imports, drops, pastes and stored notes, as the app
// decodes them: the size is read first, then the picture at full size and
// scaled for display. Nothing may crash, hang or leak, no reader may give
// more pixels than the budget, no decode may work past the bound a picture
// of its size has (a TIFF's strips and their JPEG scans counted too), and a
// picture decodes at the size its header check gave.
#include "FuzzSupport.h"

#include "Utilities/Images/ImageDecoding.h"

namespace {

// The decoder stopped within its bound, counted in its own units, and that
// bound is the one its picture's size gives, whatever the decoder took.
bool withinBound(const ImageDecoding::Work &work, const QSize &declared)
{
    return work.done <= work.bound && work.done <= ImageDecoding::workBound(declared)
        && work.scans <= ImageDecoding::maxJpegScans;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzInput(data, size);
    const int decodes = ImageDecoding::decodeCount();
    const ImageDecoding::Check check = ImageDecoding::check(bytes);
    const QSize declared = ImageDecoding::size(bytes);
    const Result<QImage, ImageDecoding::Check> image = ImageDecoding::read(bytes);
    if (ImageDecoding::decodeCount() != decodes)
        FUZZ_CHECK(withinBound(ImageDecoding::lastWork(), declared));
    if (image) {
        FUZZ_CHECK(check == ImageDecoding::Check::Fits);
        // Turned by its EXIF orientation, a JPEG keeps its pixels.
        FUZZ_CHECK(qint64(image->width()) * image->height() == qint64(declared.width()) * declared.height());
        (void)ImageDecoding::pngData(*image);
    } else {
        // What the header refused, the decode refuses for the same reason.
        FUZZ_CHECK(check == ImageDecoding::Check::Fits || image.error() == check);
    }
    if (const auto shown = ImageDecoding::decodeForDisplay(bytes, 256))
        FUZZ_CHECK(shown->width() <= 256 && shown->height() <= 256);
    FUZZ_CHECK(withinBound(ImageDecoding::lastWork(), declared));
    if (const auto drawn = ImageDecoding::decodeAtSize(bytes, QSize(40, 30)))
        FUZZ_CHECK(drawn->size() == QSize(40, 30));
    FUZZ_CHECK(withinBound(ImageDecoding::lastWork(), declared));
    // Nothing is read that its header check refused, and no reader gave
    // more pixels than the budget, whatever its header said.
    if (check != ImageDecoding::Check::Fits)
        FUZZ_CHECK(ImageDecoding::decodeCount() == decodes);
    FUZZ_CHECK(ImageDecoding::largestDecodedPixels() <= ImageDecoding::maxPixels);
    // Bytes of no format a note takes never reach a reader: as a seed they are misfiled.
    return ImageDecoding::format(bytes) ? 0 : -1;
}
