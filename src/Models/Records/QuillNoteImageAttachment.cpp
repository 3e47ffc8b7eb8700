/*
 * Builds a picture attachment from raw bytes or from an archived map, and archives it again. The
 * public constructor and decode() both settle the original size first, derive the rendered size
 * from it when none is given, and finish in prepareForDisplay(), which turns the fields into
 * contents, file type and bounds for the text. Both displayImage() overloads find the decoded
 * picture through m_imageKey, so whatever replaces m_imageData takes the key again.
 */
#include "QuillNoteImageAttachment.h"

#include "Platform/JsonCodec.h"
#include "Utilities/Images/ImageDecoding.h"
#include "Utilities/Formatting/TextFormatProperties.h"

#include <QImage>

#include <cmath>

namespace {

const QString pngType = QStringLiteral("public.png");

QString key(const char *name) { return QString::fromLatin1(name); }

// Compares the stored type exactly, so QVariant gets no chance to convert: the string "true" under
// a bool key gives nullopt. A missing key does too, since its invalid variant has no type.
template <typename T>
std::optional<T> typedValue(const QVariantMap &coder, const char *name)
{
    const QVariant value = coder.value(key(name));
    if (value.metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    return value.value<T>();
}

// Archives come from outside: a size that is not finite and non-negative counts as missing.
QSizeF usableSize(std::optional<QSizeF> size)
{
    // NaN compares false with everything, so the sign tests alone would let it through. One bad
    // side drops both: 300 x -1 becomes 0 x 0, which decode() then fills in.
    if (!size || !std::isfinite(size->width()) || !std::isfinite(size->height()) || size->width() < 0 || size->height() < 0)
        return QSizeF(0, 0);
    return *size;
}

} // namespace

// m_imageData is declared before m_imageKey, so it is already constructed, and empty, when the key
// is taken. The id stays null until decode() sets it.
QuillNoteImageAttachment::QuillNoteImageAttachment()
    : m_imageKey(DecodedImageCache::keyOf(m_imageData))
{
}

QuillNoteImageAttachment::QuillNoteImageAttachment(const QByteArray &imageData, std::optional<QSizeF> suggestedSize)
    : m_attachmentID(QUuid::createUuid())
    , m_imageData(imageData)
    , m_imageKey(DecodedImageCache::keyOf(imageData))
{
    // Bytes without a readable size count as 320 x 200. A suggested size is taken as given, with
    // no limit applied; without one, an 880 x 600 picture is rendered at 440 x 300.
    const QSize natural = ImageDecoding::size(imageData);
    m_originalSize = natural.isValid() ? QSizeF(natural) : QSizeF(320, 200);
    m_renderedSize = suggestedSize ? *suggestedSize : defaultDisplaySize(m_originalSize);
    prepareForDisplay();
}

std::shared_ptr<QuillNoteImageAttachment> QuillNoteImageAttachment::copy() const
{
    // The copy constructor is private, which std::make_shared could not reach. The copy keeps the
    // attachment id and the image key.
    return std::shared_ptr<QuillNoteImageAttachment>(new QuillNoteImageAttachment(*this));
}

void QuillNoteImageAttachment::setImageData(const QByteArray &data)
{
    m_imageData = data;
    // Without a new key, displayImage() would go on asking the cache for the old bytes. The base
    // class contents follow only at the next prepareForDisplay().
    m_imageKey = DecodedImageCache::keyOf(data);
}

QImage QuillNoteImageAttachment::displayImage(DecodedImageCache::Decode decode) const
{
    return DecodedImageCache::image(m_imageKey, m_imageData, decode);
}

QImage QuillNoteImageAttachment::displayImage(const QSize &pixelSize, DecodedImageCache::Decode decode) const
{
    return DecodedImageCache::scaledImage(m_imageKey, m_imageData, pixelSize, decode);
}

std::shared_ptr<QuillNoteImageAttachment> QuillNoteImageAttachment::decode(const QVariantMap &coder)
{
    std::shared_ptr<QuillNoteImageAttachment> attachment(new QuillNoteImageAttachment());
    // value_or() covers a missing or mistyped id; the check after it covers an archived id that is
    // itself null.
    attachment->m_attachmentID = typedValue<QUuid>(coder, coderAttachmentID).value_or(QUuid::createUuid());
    if (attachment->m_attachmentID.isNull())
        attachment->m_attachmentID = QUuid::createUuid();
    attachment->m_originalSize = usableSize(typedValue<QSizeF>(coder, coderOriginalSize));
    attachment->m_renderedSize = usableSize(typedValue<QSizeF>(coder, coderRenderedSize));
    // Only a missing key gives the locked default; a value of another kind reads as unlocked.
    if (coder.contains(key(coderAspectRatioLocked)))
        attachment->m_aspectRatioLocked = typedValue<bool>(coder, coderAspectRatioLocked).value_or(false);
    attachment->m_imageData = typedValue<QByteArray>(coder, coderImageData).value_or(QByteArray());
    // The private constructor took the key of empty data, so it has to be taken again for the
    // archived bytes.
    attachment->m_imageKey = DecodedImageCache::keyOf(attachment->m_imageData);
    attachment->m_wrapMode = QuillNoteImageWrapModes::fromStoredText(typedValue<QString>(coder, coderWrapMode).value_or(QString()))
                                 .value_or(QuillNoteImageWrapMode::inlineWithText);
    const QPointF offset = typedValue<QPointF>(coder, coderFloatingOffset).value_or(QPointF());
    // One non-finite coordinate drops the whole offset, which then stays at 0, 0.
    if (std::isfinite(offset.x()) && std::isfinite(offset.y()))
        attachment->m_floatingOffset = offset;

    const auto isZero = [](const QSizeF &size) { return size.width() == 0 && size.height() == 0; };
    // The original size comes first because the rendered size may be derived from it. With both
    // missing and unreadable bytes, the original stays 0 x 0 and the rendered size becomes 320 x
    // 180; with a readable 100 x 50 picture, both become 100 x 50.
    if (isZero(attachment->m_originalSize)) {
        const QSize natural = ImageDecoding::size(attachment->m_imageData);
        attachment->m_originalSize = natural.isValid() ? QSizeF(natural) : attachment->m_renderedSize;
    }
    if (isZero(attachment->m_renderedSize))
        attachment->m_renderedSize = defaultDisplaySize(attachment->m_originalSize);
    attachment->prepareForDisplay();
    return attachment;
}

QVariantMap QuillNoteImageAttachment::encode() const
{
    // Each value must keep the exact type that decode() asks for under its key, because
    // typedValue() refuses a convertible one; a size stored as QSize would read as missing.
    return {
        {key(coderAttachmentID), QVariant::fromValue(m_attachmentID)},
        {key(coderOriginalSize), QVariant::fromValue(m_originalSize)},
        {key(coderRenderedSize), QVariant::fromValue(m_renderedSize)},
        {key(coderAspectRatioLocked), m_aspectRatioLocked},
        {key(coderImageData), m_imageData},
        {key(coderWrapMode), QuillNoteImageWrapModes::storedText(m_wrapMode)},
        {key(coderFloatingOffset), QVariant::fromValue(m_floatingOffset)},
    };
}

int QuillNoteImageAttachment::objectType() const { return TextFormatProperties::ImageObject; }

void QuillNoteImageAttachment::prepareForDisplay()
{
    setContents(m_imageData);
    setFileType(pngType);
    // The bounds depend on both wrap mode and rendered size, so a change to either takes effect
    // here.
    setBounds(QuillNoteImageWrapModes::isFloating(m_wrapMode) ? QRectF(0, 0, 1, 1) : QRectF(QPointF(0, 0), m_renderedSize));
    if (!fileWrapper())
        setFileWrapper(makeFileWrapper());
}

TextAttachmentFileWrapper QuillNoteImageAttachment::makeFileWrapper() const
{
    return {QStringLiteral("image-%1.png").arg(JsonCodec::uuidString(m_attachmentID)), m_imageData};
}

QSizeF QuillNoteImageAttachment::defaultDisplaySize(const QSizeF &natural)
{
    const double w = natural.width();
    const double h = natural.height();
    // Written as negated comparisons so that NaN also ends up at the fallback size.
    if (!(w > 0) || !(h > 0))
        return {320, 180};
    if (w > 440) {
        // 880 x 600 gives k = 0.5 and 440 x 300. For 4400 x 3, k = 0.1 and the height of 0.3
        // rounds to 0, which is raised to 1. Height alone is not limited: 400 x 5000 comes back
        // unchanged.
        const double k = 440 / w;
        // A picture far wider than it is high keeps a point of height.
        return {std::round(w * k), std::max(1.0, std::round(h * k))};
    }
    return natural;
}
