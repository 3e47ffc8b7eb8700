#pragma once

#include "DrawnTextRecorder.h"

class QpdfMemoryDocument;

// Qt's PDF writer encodes each image it is handed afresh: a JPEG photo comes
// out as a second JPEG of its decoded pixels, larger than the photo and not
// its bytes.
namespace PDFJpegPassThrough {

// Puts into the PDF Qt wrote while `drawn` was painted each photo's own JPEG
// file in place of the image Qt wrote for it, where the image was drawn from
// the whole file (DrawnTextRecorder::PictureFile), Qt kept every pixel of it
// (the image is as large as the file's frame) and the file shows as Qt
// showed it (JpegHeader::plainFrame). Images are matched by the order each
// page places them in: a page that places other images than were drawn on it
// is left as it is. False when nothing changed, or a change failed.
bool putOwnFiles(QpdfMemoryDocument &document, const DrawnPicturePages &drawn);

} // namespace PDFJpegPassThrough
