/*
 * Parses the title's RTF into a temporary document and reads the text colour from its first
 * character.
 */
#include "BinderTitleColor.h"

#include "Utilities/RichText/Rtf/RtfDocumentReader.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

QColor binderTitleColor(const std::optional<QByteArray> &titleRTF, const QColor &labelColor)
{
    if (!titleRTF)
        return labelColor;
    const std::unique_ptr<QTextDocument> document = RtfDocumentReader::read(*titleRTF);
    if (!document || document->isEmpty())
        return labelColor;
    QTextCursor cursor(document.get());
    cursor.setPosition(0);
    // charFormat() describes the character before the cursor's position, so position 1 yields the
    // first one. The isEmpty() check above guarantees that position exists.
    cursor.setPosition(1, QTextCursor::KeepAnchor);
    const QTextCharFormat format = cursor.charFormat();
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return labelColor;
    const QColor color = format.foreground().color();
    return color.isValid() ? color : labelColor;
}
