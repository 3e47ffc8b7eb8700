// Image bytes from imports, drops, pastes and stored notes, as the app
// decodes them: the size is read first, then the picture at full size and
// scaled for display. Nothing may crash, hang or leak, and nothing is
// decoded that its header did not size within the pixel budget.
#include "FuzzSupport.h"

#include "Utilities/Images/ImageDecoding.h"

#include <QBuffer>
#include <QImageReader>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzInput(data, size);
    // Bytes none of Qt's image readers recognises never reach a decoder.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    if (QImageReader::imageFormat(&buffer).isEmpty())
        return -1;
    const QSize declared = ImageDecoding::size(bytes);
    const int decodes = ImageDecoding::decodeCount();
    if (const auto image = ImageDecoding::decode(bytes))
        (void)ImageDecoding::pngData(*image);
    if (const auto shown = ImageDecoding::decodeForDisplay(bytes, 256))
        FUZZ_CHECK(shown->width() <= 256 && shown->height() <= 256);
    // Nothing is decoded before its header has given a size within the budget.
    if (!declared.isValid() || qint64(declared.width()) * declared.height() > ImageDecoding::maxPixels)
        FUZZ_CHECK(ImageDecoding::decodeCount() == decodes);
    return 0;
}
