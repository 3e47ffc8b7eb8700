#pragma once

#include "Models/NoteRecord.h"

#include "Platform/Result.h"

#include <QString>

#include <memory>
#include <optional>

namespace Poppler {
class Document;
}

// The PDF files of PDF notes, kept in a project's data folder / "assets" / "pdfs".
namespace PDFAssetStore {

// The note's PDF: its asset file when a project is given and the file exists,
// else its inline bytes. None when neither is there or what is there is no
// readable PDF. An asset id is only used when it is a UUID and names a file
// inside the asset folder. Changes nothing on disk.
std::unique_ptr<Poppler::Document> document(const NoteRecord &note, const std::optional<QString> &projectRootURL);

// Copies an asset's PDF under a new asset id for the note `noteID` and
// returns that id. The sidecar, when one reads, is copied too with the new
// note id, asset id and update time; a missing or unreadable sidecar leaves
// the copy without one. Fails when the asset id is no UUID, the PDF is
// missing or the copy fails.
Result<QString> duplicatePDFAsset(const QString &assetID, const QString &projectRootURL, const QUuid &noteID);

} // namespace PDFAssetStore
