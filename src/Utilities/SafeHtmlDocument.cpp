/*
 * Answers a document's resource requests from data URLs alone. loadResource() hands every request
 * to safeResource(), which decodes images out of the bytes that dataUrlBytes() extracts and gives
 * an empty value for everything else.
 */
#include "SafeHtmlDocument.h"

#include "ImageDecoding.h"

#include <QImage>

QVariant SafeHtmlDocument::loadResource(int type, const QUrl &name)
{
    return safeResource(type, name);
}

QVariant SafeHtmlDocument::safeResource(int type, const QUrl &name)
{
    // A non-null value stops QTextDocument from falling back to files and data URLs itself.
    if (type != QTextDocument::ImageResource)
        return QVariant(QString());
    if (const std::optional<QByteArray> bytes = dataUrlBytes(name)) {
        if (const std::optional<QImage> image = ImageDecoding::decode(*bytes))
            return *image;
    }
    return QImage();
}

std::optional<QByteArray> SafeHtmlDocument::dataUrlBytes(const QUrl &url)
{
    if (url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString body = url.path(QUrl::FullyEncoded);
    const qsizetype comma = body.indexOf(QLatin1Char(','));
    // A cheap bound on the encoded text before anything is decoded; the exact limit is checked on
    // the decoded bytes below. Base64 needs about 4 characters for 3 bytes and fits well within
    // the doubling, while a payload written wholly as %XX takes 3 per byte and is refused above
    // two thirds of the limit.
    if (comma < 0 || body.size() - comma - 1 > maxDataUrlBytes * 2)
        return std::nullopt;
    const QString header = body.left(comma);
    const QByteArray payload = body.mid(comma + 1).toLatin1();
    if (header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)) {
        // Percent escapes are undone first, since "+", "/" and "=" may arrive as %2B, %2F and %3D.
        // One invalid character refuses the whole payload.
        auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromPercentEncoding(payload),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() > maxDataUrlBytes)
            return std::nullopt;
        return decoded.decoded;
    }
    QByteArray bytes = QByteArray::fromPercentEncoding(payload);
    if (bytes.size() > maxDataUrlBytes)
        return std::nullopt;
    return bytes;
}
