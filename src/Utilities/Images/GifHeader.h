#pragma once

#include <QByteArray>
#include <QSize>

#include <optional>

// A GIF file's sizes, read from its blocks without decoding. A GIF states
// a logical screen and then a size for every frame; Qt's reader takes the
// picture at the screen's size (the first frame's extent where the screen
// states none), whatever its own header query says, so the frames alone
// never tell what a decode allocates.
namespace GifHeader {

struct Sizes {
    // What Qt's reader gives for the first frame.
    QSize picture;
    // The most pixels any size the file states covers: the picture and the
    // extent of every frame.
    qint64 mostPixels = 0;
};

// None when the file holds no whole frame descriptor.
std::optional<Sizes> sizes(const QByteArray &file);

} // namespace GifHeader
