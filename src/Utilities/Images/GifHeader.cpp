#include "GifHeader.h"

#include <algorithm>

namespace GifHeader {

namespace {

int littleEndian16(const uchar *at)
{
    return at[0] | (at[1] << 8);
}

constexpr qsizetype headerBytes = 6;
constexpr qsizetype screenDescriptorBytes = 7;
constexpr qsizetype frameDescriptorBytes = 9;

// The size of a colour table that `flags` announce, in bytes.
qsizetype colourTableBytes(uchar flags)
{
    return (flags & 0x80) ? 3 * (qsizetype(2) << (flags & 0x07)) : 0;
}

// Past a run of data sub-blocks starting at `at`; the file's end when it ends first.
qsizetype skipSubBlocks(const uchar *bytes, qsizetype size, qsizetype at)
{
    while (at < size) {
        const uchar length = bytes[at++];
        if (length == 0)
            return at;
        at += length;
    }
    return size;
}

} // namespace

std::optional<Sizes> sizes(const QByteArray &file)
{
    const auto *bytes = reinterpret_cast<const uchar *>(file.constData());
    const qsizetype size = file.size();
    if (size < headerBytes + screenDescriptorBytes)
        return std::nullopt;
    const uchar *screen = bytes + headerBytes;
    const int screenWidth = littleEndian16(screen);
    const int screenHeight = littleEndian16(screen + 2);
    std::optional<Sizes> found;
    // Each step passes at least one byte, so the walk is as long as the file.
    qsizetype at = headerBytes + screenDescriptorBytes + colourTableBytes(screen[4]);
    while (at < size) {
        const uchar introducer = bytes[at++];
        if (introducer == 0x21) {
            // An extension: its label, then sub-blocks.
            at = skipSubBlocks(bytes, size, at + 1);
        } else if (introducer == 0x2C) {
            if (at + frameDescriptorBytes > size)
                break;
            const uchar *frame = bytes + at;
            const int right = littleEndian16(frame) + littleEndian16(frame + 4);
            const int bottom = littleEndian16(frame + 2) + littleEndian16(frame + 6);
            if (!found) {
                // Qt's reader takes the screen, or the first frame's extent on a side the screen leaves at 0.
                const QSize picture(screenWidth > 0 ? screenWidth : right, screenHeight > 0 ? screenHeight : bottom);
                found = Sizes{picture, qint64(picture.width()) * picture.height()};
            }
            found->mostPixels = std::max(found->mostPixels, qint64(right) * bottom);
            at += frameDescriptorBytes + colourTableBytes(frame[8]);
            // The LZW code size, then the frame's data.
            at = skipSubBlocks(bytes, size, at + 1);
        } else {
            // The trailer, or bytes a reader stops at.
            break;
        }
    }
    return found;
}

} // namespace GifHeader
