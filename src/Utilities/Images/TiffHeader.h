#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSize>

#include <optional>

// A TIFF structure's first directory (a file's, or an EXIF block's), and for
// a file the picture Qt's reader shows, read without decoding: its size, how
// its data is compressed, and the strips or tiles the TIFF library decodes
// for it, each on its own and each no further than its stated size.
namespace TiffHeader {

// A TIFF structure (a file, or an EXIF block from its header on), its
// numbers read in the byte order its header names.
struct Reader {
    const uchar *bytes = nullptr;
    qsizetype size = 0;
    bool little = true;

    quint32 u16(qsizetype at) const
    {
        return little ? quint32(bytes[at]) | quint32(bytes[at + 1]) << 8 : quint32(bytes[at]) << 8 | bytes[at + 1];
    }
    quint32 u32(qsizetype at) const { return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2); }
};

// A structure's first directory: where each tag's entry lies, the first of
// any tag given twice, as the TIFF library takes it.
struct Directory {
    Reader read;
    QHash<quint32, qsizetype> entryOf;
};
// None where the header, or the directory it points to, is not within the bytes.
std::optional<Directory> firstEntries(const uchar *bytes, qsizetype size);

// Compressions whose decoders stop at each strip's or tile's stated size
// (none, CCITT fax, LZW, PackBits, Deflate, LZMA, Zstandard), and JPEG, whose
// strips are JPEG streams of their own. Any other (old-style JPEG among them)
// is no form a note takes.
enum class Compression { Stated, Jpeg };

struct Segment {
    qsizetype offset = 0;
    // The bytes the TIFF library reads for it, within the file.
    qsizetype size = 0;
};

// Where a directory's array of numbers (offsets or byte counts) lies.
struct Numbers {
    qsizetype at = 0;
    qint64 count = 0;
    // 2 or 4.
    int width = 4;
};

struct Layout {
    QSize size;
    // A tile's size; empty for a picture in strips.
    QSize tile;
    Compression compression = Compression::Stated;
    // The bytes the TIFF library decodes the strips or tiles into, every
    // tile whole however far it reaches past the picture (saturating).
    qint64 decodedBytes = 0;
    // The strips or tiles the library reads, each with its own decoder.
    qint64 segmentCount = 0;
    bool littleEndian = true;
    Numbers offsets;
    // None where the file states no byte counts: the library reads on to the file's end.
    std::optional<Numbers> byteCounts;
};

// None for a file whose first directory does not read, or that holds a
// picture in a form whose decoding cannot be told from it.
std::optional<Layout> firstDirectory(const QByteArray &file);
// Strip or tile `index` (below the layout's segmentCount) of that file.
Segment segment(const QByteArray &file, const Layout &layout, qint64 index);

} // namespace TiffHeader
