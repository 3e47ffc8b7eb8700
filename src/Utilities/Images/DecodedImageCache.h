#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>

// Decoded pictures for drawing, so a repaint never decodes bytes again (a
// decode of a large PNG takes tens of milliseconds) and, at the size a picture
// is shown, never scales it again either. Bytes are named by a key made
// from them (`keyOf()`), and what is kept for a key is given only for the
// very bytes it was decoded from: the same picture read again (a note opened
// again) finds what was decoded for it while that is kept. Entries, with the
// bytes they hold, are dropped least recently used first once the cache
// passes its memory budget; bytes that are no image are remembered as such.
//
// A screen never waits for a large picture: it is decoded beside the main
// thread, one picture at a time, and the screen draws it once arrivals()
// says it is ready. Paper (export, print) waits for it. Main thread, but
// for keyOf(), and image() and scaledImage(), which off it decode every time
// and keep nothing (a page exported or printed beside the main thread).
namespace DecodedImageCache {

// Pictures larger than this on a side are decoded scaled down to it for display.
constexpr int maxDisplaySide = 4096;
constexpr qint64 budgetBytes = 256LL * 1024 * 1024;
constexpr qint64 scaledBudgetBytes = 64LL * 1024 * 1024;
// A picture of more pixels takes longer to decode than a frame lasts.
constexpr qint64 promptDecodePixels = 2'000'000;

// Whether the caller waits for a large picture to decode.
enum class Decode {
    Here,
    // A large picture not decoded yet gives a null image (or a quick scaling
    // of one decoded at another size) and is decoded beside the main thread.
    BesideWhenLarge,
};

// The key of these bytes; whoever holds the bytes takes it again when they change.
quint64 keyOf(const QByteArray &bytes);
// The picture for `key`, decoding `bytes` on first use; null when they are no
// image or are past ImageDecoding's limits.
QImage image(quint64 key, const QByteArray &bytes, Decode decode = Decode::Here);
// The same picture at `pixelSize`, for drawing on screen: scaled from a decode
// already made at least as large, else decoded at that size (a large picture
// is never decoded whole for it). One size is kept per key.
QImage scaledImage(quint64 key, const QByteArray &bytes, const QSize &pixelSize, Decode decode = Decode::Here);
// How many decodes have started, here or beside the main thread; for tests
// that check a repaint decodes nothing.
int decodeCount();

// Tells the main thread's painters when a picture decoded beside it is ready.
class Arrivals final : public QObject {
    Q_OBJECT
signals:
    void pictureReady();
};
Arrivals &arrivals();

} // namespace DecodedImageCache
