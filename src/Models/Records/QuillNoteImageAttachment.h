#pragma once

#include "QuillNoteImageWrapMode.h"
#include "TextAttachment.h"

#include "Utilities/Images/DecodedImageCache.h"

#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QUuid>

class QImage;

// A picture in note text. The bytes are kept exactly as given; a picture
// whose bytes do not decode shows as a blank image of its rendered size.
class QuillNoteImageAttachment final : public TextAttachment {
public:
    // Without a suggested size the picture shows at its default display size.
    explicit QuillNoteImageAttachment(const QByteArray &imageData, std::optional<QSizeF> suggestedSize = std::nullopt);

    // A separate object with the same fields, to swap into the text as one
    // undoable change; it shares the decoded picture until its bytes change.
    std::shared_ptr<QuillNoteImageAttachment> copy() const;

    // From the coder keys of encode(); missing or mistyped keys take their defaults.
    static std::shared_ptr<QuillNoteImageAttachment> decode(const QVariantMap &coder);
    QVariantMap encode() const override;
    int objectType() const override;

    QUuid attachmentID() const { return m_attachmentID; }
    QSizeF originalSize() const { return m_originalSize; }
    QSizeF renderedSize() const { return m_renderedSize; }
    bool aspectRatioLocked() const { return m_aspectRatioLocked; }
    QByteArray imageData() const { return m_imageData; }
    QuillNoteImageWrapMode wrapMode() const { return m_wrapMode; }
    QPointF floatingOffset() const { return m_floatingOffset; }

    // Callers run prepareForDisplay() after changing fields.
    void setAttachmentID(const QUuid &id) { m_attachmentID = id; }
    void setOriginalSize(const QSizeF &size) { m_originalSize = size; }
    void setRenderedSize(const QSizeF &size) { m_renderedSize = size; }
    void setAspectRatioLocked(bool locked) { m_aspectRatioLocked = locked; }
    void setImageData(const QByteArray &data);
    void setWrapMode(QuillNoteImageWrapMode mode) { m_wrapMode = mode; }
    void setFloatingOffset(const QPointF &offset) { m_floatingOffset = offset; }

    // Contents, "public.png", bounds for the wrap mode and a file wrapper
    // when there is none yet.
    void prepareForDisplay();
    // The decoded picture at its natural size (scaled down when huge), decoded
    // once and kept while the bytes stay; null when the bytes are no image,
    // or while a large picture decodes beside the main thread.
    QImage displayImage(DecodedImageCache::Decode decode = DecodedImageCache::Decode::Here) const;
    // The same scaled to `pixelSize`, kept while the bytes and the size stay.
    QImage displayImage(const QSize &pixelSize, DecodedImageCache::Decode decode = DecodedImageCache::Decode::Here) const;

    // "image-<UPPER-UUID>.png" holding the bytes, whatever they are; new on every call.
    TextAttachmentFileWrapper makeFileWrapper() const;

    // 320 x 180 for an empty size, wider than 440 scaled down to 440 wide.
    static QSizeF defaultDisplaySize(const QSizeF &natural);

    static constexpr auto coderAttachmentID = "attachmentID";
    static constexpr auto coderOriginalSize = "originalSize";
    static constexpr auto coderRenderedSize = "renderedSize";
    static constexpr auto coderAspectRatioLocked = "aspectRatioLocked";
    static constexpr auto coderImageData = "imageData";
    static constexpr auto coderWrapMode = "wrapMode";
    static constexpr auto coderFloatingOffset = "floatingOffset";

private:
    QuillNoteImageAttachment();
    QuillNoteImageAttachment(const QuillNoteImageAttachment &) = default;

    QUuid m_attachmentID;
    QSizeF m_originalSize;
    QSizeF m_renderedSize;
    bool m_aspectRatioLocked = true;
    QByteArray m_imageData;
    QuillNoteImageWrapMode m_wrapMode = QuillNoteImageWrapMode::inlineWithText;
    QPointF m_floatingOffset;
    // Names the bytes in DecodedImageCache.
    quint64 m_imageKey = 0;
};
