#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;

// Images imported into the binder icon folder as custom icons. Each import
// writes a new "<UUID>.png" (never overwriting, never deleting a file); a
// file that is not a readable image within the decoding limits is refused.
// Safe to call off the main thread.
namespace CustomIconImport {

// The open panel's filter: PNG, JPEG, TIFF, GIF, then any image.
QStringList openPanelNameFilters();

// The new file's name in the icon folder, or absent (silently) when the file
// is not an image or cannot be converted or written.
std::optional<QString> importImageFile(const QString &filePath);

// The local file the first URL of a drop names; remote URLs are refused.
std::optional<QString> droppedLocalFile(const QMimeData *mime);

} // namespace CustomIconImport
