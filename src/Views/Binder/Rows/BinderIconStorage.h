#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The folder of imported icon images that "image:" icons name.
namespace BinderIconStorage {

// "BinderIcons" in the user's application data folder, created on first use;
// when that cannot be found, below the user's private temporary folder, never
// the shared one. A failure to create it is ignored.
QString iconDirectory();

// Whether an "image:" payload can name a file of the icon folder at all: one
// path component, not "." or "..", whether or not the file exists.
bool isIconFileName(const QString &fileName);
// The file an "image:" payload names: a single path component that resolves
// (links followed) to a file inside the icon folder. Anything else is absent.
std::optional<QString> resolvedImagePath(const QString &fileName);
// The decoded icon image, or absent when the name is refused, the file is
// missing, larger than a sane icon file or not an image.
std::optional<QImage> loadImage(const QString &fileName);

// Images drawn as icons are at most this many pixels a side.
constexpr int drawnImageSide = 128;
// The icon image as loadImage gives it, scaled down to drawnImageSide, kept
// by path and modification time so lists painted again and again read each
// file once. Main thread only.
std::optional<QImage> cachedImage(const QString &fileName);

} // namespace BinderIconStorage
