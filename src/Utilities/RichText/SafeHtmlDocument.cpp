#include "SafeHtmlDocument.h"

#include "HtmlStructureGuard.h"
#include "Utilities/Images/ImageDecoding.h"
#include "Utilities/Images/PictureIntake.h"

#include "Models/Records/QuillNoteImageAttachment.h"
#include "Utilities/Formatting/AnchorNames.h"
#include "Utilities/Formatting/TextRuns.h"

#include <QImage>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace {

// Qt's reader colours a link its page leaves uncoloured with the palette's
// link colour, the theme's, which the note would then keep. A rule below the
// page's own gives such links a colour no page writes instead, taken off
// once read: a link keeps only a colour its page gave it, and the editor
// shows the rest in the link colour of the moment.
const QColor unnamedLinkColor(1, 2, 3, 7);

bool hasUnnamedLinkColor(const QTextFormat &format)
{
    return format.isCharFormat() && format.hasProperty(QTextFormat::ForegroundBrush)
        && format.toCharFormat().foreground() == QBrush(unnamedLinkColor);
}

// Qt's reader keeps the names of anchors as a list, which Qt's format hash
// does not tell apart: every later copy or insertion of the text compares
// each such format with all the others (see AnchorNames).
bool hasListedAnchorNames(const QTextFormat &format)
{
    return format.property(QTextFormat::AnchorName).userType() == QMetaType::QStringList;
}

} // namespace

bool SafeHtmlDocument::setBoundedHtml(const QString &html)
{
    const std::optional<QString> bounded = HtmlStructureGuard::bounded(html);
    if (!bounded)
        return false;
    setDefaultStyleSheet(QStringLiteral("a[href] { color: rgba(%1, %2, %3, %4) }")
                             .arg(unnamedLinkColor.red())
                             .arg(unnamedLinkColor.green())
                             .arg(unnamedLinkColor.blue())
                             .arg(unnamedLinkColor.alpha()));
    setHtml(*bounded);
    // Most pages have neither links nor anchors: their text is not walked.
    const QList<QTextFormat> formats = allFormats();
    if (std::any_of(formats.cbegin(), formats.cend(),
                    [](const QTextFormat &format) { return hasUnnamedLinkColor(format) || hasListedAnchorNames(format); })) {
        // In an edit block a cursor does not place itself on the laid-out line
        // at each move, which in a long paragraph of many runs is quadratic.
        QTextCursor edit(this);
        edit.beginEditBlock();
        TextRuns::transform(this, 0, characterCount() - 1, [](const QTextCharFormat &format) {
            QTextCharFormat kept = format;
            if (hasUnnamedLinkColor(kept))
                kept.clearForeground();
            if (hasListedAnchorNames(kept))
                AnchorNames::set(kept, kept.anchorNames());
            return kept;
        });
        edit.endEditBlock();
    }
    return true;
}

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

bool SafeHtmlDocument::isDataUrl(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0;
}

bool SafeHtmlDocument::isDataUrlTooLarge(const QUrl &url)
{
    if (!isDataUrl(url))
        return false;
    const QString body = url.path(QUrl::FullyEncoded);
    const qsizetype comma = body.indexOf(QLatin1Char(','));
    const qsizetype payload = comma < 0 ? 0 : body.size() - comma - 1;
    // Base64 gives three bytes for four characters.
    const bool base64 = comma >= 0 && QStringView(body).left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive);
    return (base64 ? payload / 4 * 3 : payload) > maxDataUrlBytes;
}

std::optional<QByteArray> SafeHtmlDocument::dataUrlBytes(const QUrl &url)
{
    if (!isDataUrl(url))
        return std::nullopt;
    const QString body = url.path(QUrl::FullyEncoded);
    const qsizetype comma = body.indexOf(QLatin1Char(','));
    if (comma < 0 || body.size() - comma - 1 > maxDataUrlBytes * 2)
        return std::nullopt;
    const QString header = body.left(comma);
    const QByteArray payload = body.mid(comma + 1).toLatin1();
    if (header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)) {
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

void SafeHtmlDocument::adoptInlineImages()
{
    struct Picture {
        int position;
        QTextImageFormat format;
    };
    QList<Picture> pictures;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            for (int i = 0; i < fragment.length(); ++i)
                pictures.append({fragment.position() + i, fragment.charFormat().toImageFormat()});
        }
    }
    QTextCursor cursor(this);
    cursor.beginEditBlock();
    for (auto picture = pictures.crbegin(); picture != pictures.crend(); ++picture) {
        cursor.setPosition(picture->position);
        cursor.setPosition(picture->position + 1, QTextCursor::KeepAnchor);
        // A picture from elsewhere was never to be read; one the page held
        // and a note does not take is told as left out.
        const QUrl source(picture->format.name());
        if (!isDataUrl(source)) {
            cursor.removeSelectedText();
            continue;
        }
        const std::optional<QByteArray> bytes = dataUrlBytes(source);
        const Result<QByteArray, PictureIntake::Refusal> kept = bytes
            ? PictureIntake::keptBytes(*bytes)
            : Result<QByteArray, PictureIntake::Refusal>(isDataUrlTooLarge(source) ? PictureIntake::Refusal::TooLarge
                                                                                   : PictureIntake::Refusal::NotAPicture);
        if (!kept) {
            PictureIntake::noteLeftOut(*this, kept.error());
            cursor.removeSelectedText();
            continue;
        }
        std::optional<QSizeF> size;
        if (picture->format.width() > 0 && picture->format.height() > 0)
            size = QSizeF(picture->format.width(), picture->format.height());
        QTextCharFormat base = picture->format;
        for (int property : {int(QTextFormat::ImageName), int(QTextFormat::ImageWidth), int(QTextFormat::ImageHeight),
                             int(QTextFormat::ImageQuality), int(QTextFormat::ImageTitle), int(QTextFormat::ImageAltText)})
            base.clearProperty(property);
        const auto attachment = std::make_shared<QuillNoteImageAttachment>(*kept, size);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), TextAttachment::objectFormat(attachment, base));
    }
    cursor.endEditBlock();
}
