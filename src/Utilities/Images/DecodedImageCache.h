#pragma once

#include <QByteArray>
#include <QImage>

// Decoded pictures for drawing, so a repaint never decodes bytes again (a
// decode of a large PNG takes tens of milliseconds) and, at the size a picture
// is shown, never scales it again either. Each distinct set of
// bytes gets a key (`newKey()`); whoever holds the bytes takes a new key when
// they change. Entries are dropped least recently used first once the cache
// passes its memory budget; bytes that are no image are remembered as such.
namespace DecodedImageCache {

// Pictures larger than this on a side are decoded scaled down to it for display.
constexpr int maxDisplaySide = 4096;
constexpr qint64 budgetBytes = 256LL * 1024 * 1024;
constexpr qint64 scaledBudgetBytes = 64LL * 1024 * 1024;

quint64 newKey();
// The picture for `key`, decoding `bytes` on first use; null when they are no
// image or declare more pixels than ImageDecoding allows.
QImage image(quint64 key, const QByteArray &bytes);
// The same picture at `pixelSize`, for drawing on screen: scaled from a decode
// already made at least as large, else decoded at that size (a large picture
// is never decoded whole for it). One size is kept per key.
QImage scaledImage(quint64 key, const QByteArray &bytes, const QSize &pixelSize);
// How many decodes have run; for tests that check a repaint decodes nothing.
int decodeCount();

} // namespace DecodedImageCache
