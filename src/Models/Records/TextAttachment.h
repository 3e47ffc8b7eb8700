#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QRectF>
#include <QString>
#include <QTextCharFormat>
#include <QVariantMap>

#include <memory>
#include <optional>

class TextAttachment;
using TextAttachmentPtr = std::shared_ptr<TextAttachment>;

// A file the attachment stands for when the text is written out as files.
struct TextAttachmentFileWrapper {
    QString preferredFilename;
    QByteArray contents;

    friend bool operator==(const TextAttachmentFileWrapper &, const TextAttachmentFileWrapper &) = default;
};

// An object embedded in note text at one U+FFFC character. The character's
// format carries the live object (shared, so edits such as a resize change
// it in place for every copy of the format) and the object type that picks
// its drawing handler. QTextCursor hands the custom properties of an object
// character on to text typed after it (only the object type is dropped), so
// an editor clears Attachment and ChartBlockData from its typing format.
class TextAttachment {
public:
    virtual ~TextAttachment() = default;

    // TextFormatProperties::ImageObject or ChartObject.
    virtual int objectType() const = 0;
    // The coder keys and values this attachment archives itself as.
    virtual QVariantMap encode() const = 0;

    // The attachment's file contents; a chart renders them on demand.
    virtual QByteArray contents() const { return m_contents; }
    QString fileType() const { return m_fileType; }
    QRectF bounds() const { return m_bounds; }
    const std::optional<TextAttachmentFileWrapper> &fileWrapper() const { return m_fileWrapper; }
    void setFileWrapper(std::optional<TextAttachmentFileWrapper> wrapper) { m_fileWrapper = std::move(wrapper); }

    // The format of an object character showing `attachment`, on top of `base`.
    static QTextCharFormat objectFormat(const TextAttachmentPtr &attachment, QTextCharFormat base = {});
    // The attachment a format carries, or null; the object type must match.
    static TextAttachmentPtr fromFormat(const QTextFormat &format);
    static void setAttachment(QTextCharFormat &format, const TextAttachmentPtr &attachment);
    static void clearAttachment(QTextCharFormat &format);

protected:
    TextAttachment() = default;
    TextAttachment(const TextAttachment &) = default;

    void setContents(const QByteArray &contents) { m_contents = contents; }
    void setFileType(const QString &type) { m_fileType = type; }
    void setBounds(const QRectF &bounds) { m_bounds = bounds; }

private:
    QByteArray m_contents;
    QString m_fileType;
    QRectF m_bounds;
    std::optional<TextAttachmentFileWrapper> m_fileWrapper;
};

Q_DECLARE_METATYPE(TextAttachmentPtr)
