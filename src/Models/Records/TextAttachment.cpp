/*
 * Stores a shared attachment in a character format and reads it back. The pointer property and the
 * object type are written and cleared together, because fromFormat() accepts an attachment only
 * when both are present and agree.
 */
#include "TextAttachment.h"

#include "Utilities/Formatting/TextFormatProperties.h"

QTextCharFormat TextAttachment::objectFormat(const TextAttachmentPtr &attachment, QTextCharFormat base)
{
    setAttachment(base, attachment);
    return base;
}

TextAttachmentPtr TextAttachment::fromFormat(const QTextFormat &format)
{
    const QVariant value = format.property(TextFormatProperties::Attachment);
    // The exact type check keeps a foreign value under this property from being converted.
    if (!value.isValid() || value.metaType() != QMetaType::fromType<TextAttachmentPtr>())
        return nullptr;
    // Text typed after an object character inherits its properties but not
    // its object type; such text is no attachment.
    TextAttachmentPtr attachment = value.value<TextAttachmentPtr>();
    if (!attachment || format.objectType() != attachment->objectType())
        return nullptr;
    return attachment;
}

void TextAttachment::setAttachment(QTextCharFormat &format, const TextAttachmentPtr &attachment)
{
    // A null attachment removes both properties, so an object type already in the format does not
    // outlive its attachment.
    if (!attachment) {
        clearAttachment(format);
        return;
    }
    format.setObjectType(attachment->objectType());
    format.setProperty(TextFormatProperties::Attachment, QVariant::fromValue(attachment));
}

void TextAttachment::clearAttachment(QTextCharFormat &format)
{
    format.clearProperty(TextFormatProperties::Attachment);
    format.clearProperty(QTextFormat::ObjectType);
}
