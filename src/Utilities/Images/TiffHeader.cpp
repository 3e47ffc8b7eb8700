/*
 * Works out, without decoding, how many strips or tiles a TIFF's first picture has, where they lie
 * and how many bytes they decode to. firstEntries checks the header and maps tags to their
 * entries; firstDirectory looks tags up in that map, refuses what does not read or add up, and
 * fills a Layout. segment then turns one index of that Layout into a byte range. The Layout holds
 * positions rather than a pointer, so segment must be given the same bytes the Layout came from.
 */
#include "TiffHeader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace TiffHeader {

namespace {

enum Tag : quint32 {
    imageWidth = 256,
    imageLength = 257,
    bitsPerSample = 258,
    compressionTag = 259,
    stripOffsets = 273,
    samplesPerPixel = 277,
    rowsPerStrip = 278,
    stripByteCounts = 279,
    planarConfiguration = 284,
    tileWidth = 322,
    tileLength = 323,
    tileOffsets = 324,
    tileByteCounts = 325,
};

// Any other field type gets width 0 in numbersAt, so its entry counts as unreadable.
enum Type : quint32 { byteType = 1, shortType = 3, longType = 4 };

// Tag in 2 bytes, type in 2, count in 4, then 4 for the value or its offset; the offsets 2, 4 and
// 8 in numbersAt rest on this.
constexpr qsizetype entryBytes = 12;

// Stops at the greatest qint64 instead of wrapping round to a small or negative number, which
// would make a huge picture look cheap.
qint64 saturatingProduct(std::initializer_list<qint64> factors)
{
    qint64 product = 1;
    for (const qint64 factor : factors) {
        if (__builtin_mul_overflow(product, factor, &product))
            return std::numeric_limits<qint64>::max();
    }
    return product;
}

// The numbers an entry holds, unsigned bytes, shorts or longs, where they lie within the structure.
std::optional<Numbers> numbersAt(const Reader &read, qsizetype entry)
{
    const quint32 type = read.u16(entry + 2);
    const int width = type == byteType ? 1 : type == shortType ? 2 : type == longType ? 4 : 0;
    const qint64 count = read.u32(entry + 4);
    if (width == 0 || count == 0)
        return std::nullopt;
    const qint64 bytes = count * width;
    // Up to 4 bytes lie in the entry itself: two shorts are read at entry + 8, while three need 6
    // bytes, so the field there holds their offset instead.
    const qsizetype at = bytes <= 4 ? entry + 8 : qsizetype(read.u32(entry + 8));
    // The first test keeps read.size - at from going negative in the second.
    if (at > read.size || bytes > read.size - at)
        return std::nullopt;
    return Numbers{at, count, width};
}

// Checks no bounds: the index must be below the count, and the numbers must come from numbersAt
// over the same bytes.
quint32 number(const Reader &read, const Numbers &numbers, qint64 index)
{
    const qsizetype at = numbers.at + qsizetype(index) * numbers.width;
    return numbers.width == 1 ? read.bytes[at] : numbers.width == 2 ? read.u16(at) : read.u32(at);
}

std::optional<Compression> compressionOf(quint32 scheme)
{
    switch (scheme) {
    case 1: // none
    case 2: // CCITT modified Huffman
    case 3: // CCITT group 3
    case 4: // CCITT group 4
    case 5: // LZW
    case 8: // Deflate
    case 32946: // Deflate, as first numbered
    case 32773: // PackBits
    case 34925: // LZMA
    case 50000: // Zstandard
        return Compression::Stated;
    case 7:
        return Compression::Jpeg;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<Directory> firstEntries(const uchar *bytes, qsizetype size)
{
    // The byte order mark and the directory's offset take 4 bytes each, and both are read below.
    if (size < 8)
        return std::nullopt;
    const bool little = std::memcmp(bytes, "II*\0", 4) == 0;
    if (!little && std::memcmp(bytes, "MM\0*", 4) != 0)
        return std::nullopt;
    Directory found{{bytes, size, little}, {}};
    const Reader &read = found.read;
    const qsizetype directory = read.u32(4);
    if (directory > read.size - 2)
        return std::nullopt;
    const qint64 entries = read.u16(directory);
    // Ten entries in a directory at offset 8 need 8 + 2 + 120 = 130 bytes. Past this test, every
    // entry can be read whole.
    if (directory + 2 + entries * entryBytes > read.size)
        return std::nullopt;
    // Walked backwards because insert replaces the value already there: the first entry of a
    // repeated tag goes in last and stays.
    for (qint64 i = entries - 1; i >= 0; --i)
        found.entryOf.insert(read.u16(directory + 2 + i * entryBytes), directory + 2 + i * entryBytes);
    return found;
}

std::optional<Layout> firstDirectory(const QByteArray &file)
{
    const std::optional<Directory> directory = firstEntries(reinterpret_cast<const uchar *>(file.constData()), file.size());
    if (!directory)
        return std::nullopt;
    const Reader &read = directory->read;
    const QHash<quint32, qsizetype> &entryOf = directory->entryOf;
    const auto numbers = [&](Tag tag) -> std::optional<Numbers> {
        const auto found = entryOf.constFind(tag);
        return found == entryOf.cend() ? std::nullopt : numbersAt(read, *found);
    };
    // A single number, the default where the tag is absent; none where it does not read.
    const auto single = [&](Tag tag, quint32 fallback) -> std::optional<quint32> {
        if (!entryOf.contains(tag))
            return fallback;
        const std::optional<Numbers> found = numbers(tag);
        return found ? std::optional<quint32>(number(read, *found, 0)) : std::nullopt;
    };

    // A picture has no default size, so an absent width or height becomes 0 and is refused below
    // like a stated 0.
    const std::optional<quint32> width = single(imageWidth, 0);
    const std::optional<quint32> height = single(imageLength, 0);
    const std::optional<quint32> scheme = single(compressionTag, 1);
    const std::optional<quint32> samples = single(samplesPerPixel, 1);
    const std::optional<quint32> planar = single(planarConfiguration, 1);
    if (!width || !height || !scheme || !samples || !planar || *width == 0 || *height == 0 || *samples == 0
        || *width > quint32(std::numeric_limits<int>::max()) || *height > quint32(std::numeric_limits<int>::max()))
        return std::nullopt;
    const std::optional<Compression> compression = compressionOf(*scheme);
    if (!compression)
        return std::nullopt;
    // Each sample at the most bits any is stated to have.
    qint64 bits = 1;
    if (entryOf.contains(bitsPerSample)) {
        const std::optional<Numbers> stated = numbers(bitsPerSample);
        if (!stated)
            return std::nullopt;
        // Samples of 5, 6 and 5 bits count as 6 each, 18 bits a pixel. The loop ends at the
        // shorter of the array and the sample count, so it never reads past the array.
        for (qint64 i = 0; i < std::min<qint64>(stated->count, *samples); ++i)
            bits = std::max<qint64>(bits, number(read, *stated, i));
    }
    const bool separate = *planar == 2;
    // Separate planes each have a full set of strips or tiles with one sample a pixel: three
    // samples give 3 planes and 1 sample in a row.
    const qint64 planes = separate ? *samples : 1;
    const qint64 samplesInRow = separate ? 1 : *samples;
    const auto rowBytes = [&](qint64 pixels) {
        const qint64 rowBits = saturatingProduct({pixels, samplesInRow, bits});
        // Rounds up, so 10 pixels of one bit take 2 bytes. Adding 7 before dividing could overflow
        // a saturated rowBits.
        return rowBits / 8 + (rowBits % 8 != 0);
    };

    Layout layout;
    layout.size = QSize(int(*width), int(*height));
    layout.compression = *compression;
    layout.littleEndian = read.little;
    const bool tiled = entryOf.contains(tileWidth) || entryOf.contains(tileLength);
    std::optional<Numbers> offsets;
    if (tiled) {
        const std::optional<quint32> across = single(tileWidth, 0);
        const std::optional<quint32> down = single(tileLength, 0);
        if (!across || !down || *across == 0 || *down == 0 || *across > quint32(std::numeric_limits<int>::max())
            || *down > quint32(std::numeric_limits<int>::max()))
            return std::nullopt;
        layout.tile = QSize(int(*across), int(*down));
        // Rounded up both ways: 1000 x 600 in tiles of 256 x 256 is 4 across and 3 down, 12 for
        // each plane.
        layout.segmentCount = saturatingProduct({(qint64(*width) + *across - 1) / *across,
                                                 (qint64(*height) + *down - 1) / *down, planes});
        layout.decodedBytes = saturatingProduct({layout.segmentCount, rowBytes(*across), *down});
        offsets = numbers(tileOffsets);
        layout.byteCounts = numbers(tileByteCounts);
    } else {
        // Without the tag the whole picture is one strip, as the minimum below brings the default
        // down to the height.
        const std::optional<quint32> rows = single(rowsPerStrip, std::numeric_limits<quint32>::max());
        if (!rows || *rows == 0)
            return std::nullopt;
        const qint64 stripRows = std::min<qint64>(*rows, *height);
        layout.segmentCount = saturatingProduct({(qint64(*height) + stripRows - 1) / stripRows, planes});
        // The last strip of each plane holds only the rows left.
        layout.decodedBytes = saturatingProduct({planes, rowBytes(*width), *height});
        offsets = numbers(stripOffsets);
        layout.byteCounts = numbers(stripByteCounts);
    }
    // segment indexes the offsets unchecked, so there must be one for every strip or tile.
    if (!offsets || offsets->count < layout.segmentCount)
        return std::nullopt;
    // Too short an array is dropped whole, so segment never reads past its end and treats the
    // counts as not stated.
    if (layout.byteCounts && layout.byteCounts->count < layout.segmentCount)
        layout.byteCounts.reset();
    layout.offsets = *offsets;
    return layout;
}

Segment segment(const QByteArray &file, const Layout &layout, qint64 index)
{
    const Reader read{reinterpret_cast<const uchar *>(file.constData()), file.size(), layout.littleEndian};
    const qsizetype offset = number(read, layout.offsets, index);
    // An offset at or past the end gives an empty segment, and keeps rest above 0 below.
    if (offset >= read.size)
        return {offset, 0};
    const qsizetype rest = read.size - offset;
    const qsizetype stated = layout.byteCounts ? qsizetype(number(read, *layout.byteCounts, index)) : 0;
    // A count of 0, or none, has the library read on to the end of the file.
    return {offset, stated == 0 ? rest : std::min(stated, rest)};
}

} // namespace TiffHeader
