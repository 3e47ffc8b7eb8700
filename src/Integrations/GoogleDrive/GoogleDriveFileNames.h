#pragma once

#include <QString>

// The file names of Drive transfers. A Drive name is outside input: as a
// local file name it must stay one harmless path component.
namespace GoogleDriveFileNames {

// Bytes a file name may take on the local file system.
inline constexpr int maximumNameBytes = 255;

// Trimmed, control characters removed, split at "/", ":" and "\" with the
// empty pieces dropped and the rest joined with "-", leading dots removed;
// the fallback when nothing is left.
QString sanitizedFileName(const QString &name, const QString &fallback);
// The extension for an exact MIME type: pdf, md, txt, html, rtf, else "bin".
QString preferredPathExtension(const QString &mimeType);
// The local name of a downloaded Drive file: sanitised (fallback "Drive
// Import"), with the MIME type's extension when it holds no full stop, and
// cut to maximumNameBytes keeping its extension.
QString importFileName(const QString &driveName, const QString &mimeType);
// "name Copy.ext", or "name Copy" without an extension.
QString copyFileName(const QString &fileName);

} // namespace GoogleDriveFileNames
