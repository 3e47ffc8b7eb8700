#pragma once

#include <QLatin1String>
#include <QString>

#include <optional>

// Where the files of a PDF asset live. Asset ids come from stored records,
// so a path is only built from a UUID and only given out while it stays
// inside the asset folder.
namespace PDFAssetPaths {

inline constexpr QLatin1String pdfExtension(".pdf");
inline constexpr QLatin1String sidecarExtension(".quillpdf.json");
// The largest PDF read into memory, from a project or from elsewhere.
inline constexpr qint64 maxPDFBytes = 512LL * 1024 * 1024;

// <data folder>/assets/pdfs
QString folder(const QString &projectRootURL);
// <folder>/<asset id><extension>, whether or not the file exists. None when
// the id is not a UUID, or when something at that path (a link, possibly
// dangling) leads out of the folder.
std::optional<QString> file(const QString &projectRootURL, const QString &assetID, QLatin1String extension);

} // namespace PDFAssetPaths
