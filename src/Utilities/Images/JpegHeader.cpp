#include "JpegHeader.h"

#include <cstring>

namespace JpegHeader {

namespace {

quint32 bigEndian16(const uchar *at)
{
    return (quint32(at[0]) << 8) | at[1];
}

bool startsWith(const uchar *segment, qsizetype size, const char *prefix, qsizetype length)
{
    return size >= length && std::memcmp(segment, prefix, size_t(length)) == 0;
}

} // namespace

std::optional<int> exifOrientation(const uchar *tiff, qsizetype size)
{
    if (size < 8)
        return std::nullopt;
    bool little = false;
    if (std::memcmp(tiff, "II*\0", 4) == 0)
        little = true;
    else if (std::memcmp(tiff, "MM\0*", 4) != 0)
        return std::nullopt;
    const auto u16 = [&](qsizetype at) { return little ? quint32(tiff[at]) | quint32(tiff[at + 1]) << 8 : bigEndian16(tiff + at); };
    const auto u32 = [&](qsizetype at) {
        return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
    };
    const qint64 directory = u32(4);
    if (directory + 2 > size)
        return std::nullopt;
    const qint64 entries = u16(directory);
    if (directory + 2 + 12 * entries > size)
        return std::nullopt;
    for (qint64 i = 0; i < entries; ++i) {
        const qint64 entry = directory + 2 + 12 * i;
        if (u16(entry) != 0x0112)
            continue;
        constexpr quint32 shortType = 3;
        if (u16(entry + 2) != shortType || u32(entry + 4) != 1)
            return std::nullopt;
        return int(u16(entry + 8));
    }
    return 1;
}

std::optional<Frame> plainFrame(const QByteArray &file)
{
    const auto *bytes = reinterpret_cast<const uchar *>(file.constData());
    const qsizetype size = file.size();
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[size - 2] != 0xFF || bytes[size - 1] != 0xD9)
        return std::nullopt;
    std::optional<Frame> frame;
    QByteArray componentIDs;
    bool jfif = false;
    bool exif = false;
    std::optional<int> adobeTransform;
    for (qsizetype at = 2;;) {
        if (at >= size || bytes[at] != 0xFF)
            return std::nullopt;
        while (at < size && bytes[at] == 0xFF)
            ++at;
        if (at + 3 > size)
            return std::nullopt;
        const uchar marker = bytes[at++];
        // Before the first scan only segments with a length belong.
        if (marker < 0xC0 || (marker >= 0xD0 && marker <= 0xD9))
            return std::nullopt;
        const qsizetype length = bigEndian16(bytes + at);
        if (length < 2 || at + length > size)
            return std::nullopt;
        const uchar *segment = bytes + at + 2;
        const qsizetype segmentSize = length - 2;
        at += length;
        if (marker == 0xDA)
            break;
        const bool startOfFrame = marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            // Baseline, extended sequential or progressive, Huffman-coded:
            // lossless, hierarchical and arithmetic-coded files are not.
            if (frame || marker > 0xC2 || segmentSize < 6)
                return std::nullopt;
            const int components = segment[5];
            if (segment[0] != 8 || segmentSize != 6 + 3 * qsizetype(components))
                return std::nullopt;
            frame = Frame{QSize(int(bigEndian16(segment + 3)), int(bigEndian16(segment + 1))), components};
            for (int i = 0; i < components; ++i)
                componentIDs.append(char(segment[6 + 3 * i]));
        } else if (marker == 0xE0 && startsWith(segment, segmentSize, "JFIF\0", 5)) {
            jfif = true;
        } else if (marker == 0xE1 && startsWith(segment, segmentSize, "Exif\0\0", 6)) {
            // Readers differ over which of several counts.
            if (exif || exifOrientation(segment + 6, segmentSize - 6) != 1)
                return std::nullopt;
            exif = true;
        } else if (marker == 0xEE && startsWith(segment, segmentSize, "Adobe", 5) && segmentSize >= 12) {
            adobeTransform = segment[11];
        }
    }
    // A height of 0 is given later, after the first scan.
    if (!frame || frame->size.isEmpty())
        return std::nullopt;
    if (frame->components == 3) {
        // Qt's reader takes a JFIF file as YCbCr whatever an Adobe marker
        // says; a PDF reader follows the Adobe marker. Without either, both
        // take components named R, G, B as RGB.
        const bool ycbcr = adobeTransform ? *adobeTransform == 1 : (jfif || componentIDs != "RGB");
        if (!ycbcr)
            return std::nullopt;
    } else if (frame->components != 1) {
        return std::nullopt;
    }
    return frame;
}

} // namespace JpegHeader
