#include "JpegHeader.h"

#include "TiffHeader.h"

#include <QList>

#include <algorithm>
#include <cstring>
#include <optional>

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

// A frame as the library lays it out: each component's blocks cover its
// share of the picture by its sampling factors.
struct FrameLayout {
    struct Component {
        uchar id = 0;
        qint64 blocks = 0;
    };
    // The size its header gives, as the library reads it.
    QSize size;
    bool progressive = false;
    QList<Component> components;
    qint64 mostBlocks = 0;
    qint64 allBlocks = 0;
};

FrameLayout frameLayout(const uchar *segment, int components, bool progressive)
{
    const int height = int(bigEndian16(segment + 1));
    const int width = int(bigEndian16(segment + 3));
    int maxH = 1;
    int maxV = 1;
    for (int i = 0; i < components; ++i) {
        maxH = std::max(maxH, segment[7 + 3 * i] >> 4);
        maxV = std::max(maxV, segment[7 + 3 * i] & 0x0F);
    }
    FrameLayout frame;
    frame.size = QSize(width, height);
    frame.progressive = progressive;
    for (int i = 0; i < components; ++i) {
        // Factors past the largest are refused by the library; never fewer blocks than it lays out.
        const int h = std::max(segment[7 + 3 * i] >> 4, 1);
        const int v = std::max(segment[7 + 3 * i] & 0x0F, 1);
        const qint64 across = (qint64(width) * h + maxH * 8 - 1) / (maxH * 8);
        const qint64 down = (qint64(height) * v + maxV * 8 - 1) / (maxV * 8);
        frame.components.append({segment[6 + 3 * i], across * down});
        frame.mostBlocks = std::max(frame.mostBlocks, across * down);
        frame.allBlocks += across * down;
    }
    return frame;
}

constexpr qint64 coefficientsPerBlock = 64;

} // namespace

Scans scans(const uchar *bytes, qsizetype size, int mostScans)
{
    Scans found;
    // The library refuses a stream that does not start with its start marker.
    if (size < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return found;
    std::optional<FrameLayout> frame;
    bool exifSeen = false;
    for (qsizetype at = 2; at < size;) {
        // The next marker: past anything to a 0xFF and past fill bytes to a
        // code. A 0 after 0xFF is a scan's own data.
        const auto *ff = static_cast<const uchar *>(std::memchr(bytes + at, 0xFF, size_t(size - at)));
        if (!ff)
            break;
        at = ff - bytes + 1;
        while (at < size && bytes[at] == 0xFF)
            ++at;
        if (at >= size)
            break;
        const uchar code = bytes[at++];
        // Restart markers, and codes a scan's resynchronisation passes over.
        if (code < 0xC0 || (code >= 0xD0 && code <= 0xD7))
            continue;
        // A second start, or the end: nothing after it is read.
        if (code == 0xD8 || code == 0xD9)
            break;
        const bool tables = code == 0xC4 || code == 0xCC || code == 0xDB || code == 0xDD;
        const bool passed = tables || code == 0xDC || (code >= 0xE0 && code <= 0xEF) || code == 0xFE;
        const bool startOfFrame = code <= 0xCF && !tables && code != 0xC8;
        // Any other marker the library refuses outright.
        if (!passed && !startOfFrame && code != 0xDA)
            break;
        if (at + 2 > size)
            break;
        const qsizetype length = bigEndian16(bytes + at);
        if (length < 2) {
            // The library takes a comment or application segment this short
            // as empty, and refuses any other.
            at += 2;
            continue;
        }
        const uchar *segment = bytes + at + 2;
        const qsizetype segmentSize = length - 2;
        // Past the stream's end the library reads only an end marker.
        if (at + length > size)
            break;
        at += length;
        if (startOfFrame) {
            if (frame || segmentSize < 6 || segmentSize != 6 + 3 * qsizetype(segment[5]))
                break;
            const bool progressive = code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
            frame = frameLayout(segment, segment[5], progressive);
        } else if (code == 0xE1 && !exifSeen && found.count == 0 && startsWith(segment, segmentSize, "Exif\0\0", 6)) {
            exifSeen = true;
            found.orientation = exifOrientation(segment + 6, segmentSize - 6).value_or(1);
        } else if (code == 0xDA) {
            if (!frame || segmentSize < 1)
                break;
            const int inScan = segment[0];
            if (inScan < 1 || inScan > 4 || segmentSize != 4 + 2 * qsizetype(inScan))
                break;
            // Each component named once; one named again or not at all is
            // taken as the largest, whichever the library picks.
            qint64 blocks = 0;
            QList<uchar> named;
            for (int i = 0; i < inScan; ++i) {
                const uchar id = segment[1 + 2 * i];
                const auto component = std::find_if(frame->components.cbegin(), frame->components.cend(),
                                                     [id](const FrameLayout::Component &c) { return c.id == id; });
                blocks += component == frame->components.cend() || named.contains(id) ? frame->mostBlocks : component->blocks;
                named.append(id);
            }
            const bool severalScans = frame->progressive || inScan < frame->components.size();
            // The library's header read ends at the first scan.
            if (found.count == 0)
                found.size = frame->size;
            if (++found.count == 1 && severalScans)
                found.coefficients += frame->allBlocks * coefficientsPerBlock;
            found.coefficients += blocks * coefficientsPerBlock;
            if (!severalScans || found.count > mostScans)
                break;
        }
    }
    return found;
}

Scans scans(const QByteArray &file, int mostScans)
{
    return scans(reinterpret_cast<const uchar *>(file.constData()), file.size(), mostScans);
}

std::optional<int> exifOrientation(const uchar *tiff, qsizetype size)
{
    const std::optional<TiffHeader::Directory> directory = TiffHeader::firstEntries(tiff, size);
    if (!directory)
        return std::nullopt;
    const auto entry = directory->entryOf.constFind(0x0112);
    if (entry == directory->entryOf.cend())
        return 1;
    const TiffHeader::Reader &read = directory->read;
    constexpr quint32 shortType = 3;
    if (read.u16(*entry + 2) != shortType || read.u32(*entry + 4) != 1)
        return std::nullopt;
    return int(read.u16(*entry + 8));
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

bool turnedSideways(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

} // namespace JpegHeader
