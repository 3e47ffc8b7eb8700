// Image bytes from imports, drops, pastes and stored notes, as the app
// decodes them: the size is read first, then the picture at full size and
// scaled for display. Nothing may crash, hang or leak.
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
    (void)declared;
    if (const auto image = ImageDecoding::decode(bytes))
        (void)ImageDecoding::pngData(*image);
    if (const auto shown = ImageDecoding::decodeForDisplay(bytes, 256))
        FUZZ_CHECK(shown->width() <= 256 && shown->height() <= 256);
    return 0;
}
