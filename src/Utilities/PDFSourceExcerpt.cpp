/*
 * Builds an excerpt's link: note id in the path, page and any annotation id in the query.
 */
#include "PDFSourceExcerpt.h"

#include "Platform/JsonCodec.h"

QString PDFSourceExcerpt::sourceURLString() const
{
    QString link = QStringLiteral("quillstead://pdf/") + JsonCodec::uuidString(pdfNoteID) + QStringLiteral("?page=")
        + QString::number(pageIndex);
    if (annotationID)
        link += QStringLiteral("&annotation=") + *annotationID;
    return link;
}
