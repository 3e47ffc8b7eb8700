/*
 * Recognises a note link by checking scheme, then host, then the first path piece, and gives
 * nothing as soon as one does not fit.
 */
#include "InternalNoteLink.h"

#include "Platform/JsonCodec.h"

#include <QUrl>

namespace InternalNoteLink {

std::optional<QUuid> noteID(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("quillstead") && scheme != QLatin1String("quillbook"))
        return std::nullopt;
    if (url.host().toLower() != QLatin1String("note"))
        return std::nullopt;
    // The path starts with a slash, so without SkipEmptyParts the first piece would be empty
    // instead of the UUID.
    const QStringList pieces = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return JsonCodec::parseUuid(pieces.first());
}

} // namespace InternalNoteLink
