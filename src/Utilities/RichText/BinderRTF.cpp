/*
 * Reads plain text out of RTF titles and replaces their text while keeping the look. plainString()
 * runs the reader into a sink that gathers characters without building a document. retitled()
 * needs the formats too, so it builds a QTextDocument, replaces its content and encodes it as RTF
 * again.
 */
#include "BinderRTF.h"

#include "Utilities/RichText/QuillsteadRTF.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"
#include "Utilities/RichText/Rtf/RtfReader.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {

// Collects characters only: paragraphs and cells end in a newline, line
// breaks are U+2028 and pictures the object replacement character.
class PlainTextSink final : public RtfContentSink {
public:
    QString result;

    void text(const QString &run, const RtfCharState &) override { result += run; }
    void paragraphBreak(const RtfParagraphState &, const RtfCharState &) override { result += u'\n'; }
    void lineBreak(const RtfCharState &) override { result += QChar(QChar::LineSeparator); }
    void picture(const RtfPicture &picture, const RtfCharState &) override
    {
        if (!picture.tooLarge)
            result += QChar(QChar::ObjectReplacementCharacter);
    }
    void cellEnd(const RtfParagraphState &, const RtfCharState &) override { result += u'\n'; }
    // Adds nothing, as cellEnd() has already put a newline after the row's last cell.
    void rowEnd(const QList<RtfTableCell> &) override {}
    void finish(const RtfParagraphState &, const RtfCharState &) override {}
};

} // namespace

namespace BinderRTF {

std::optional<QString> plainString(const QByteArray &rtf)
{
    PlainTextSink sink;
    // A failed read drops whatever text the sink had gathered by then.
    if (!RtfReader::read(rtf, sink))
        return std::nullopt;
    // Line breaks inside the title stay. A title of one picture stays too, as U+FFFC is not white
    // space.
    QString trimmed = sink.result.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> plainString(const std::optional<QByteArray> &rtf)
{
    if (!rtf)
        return std::nullopt;
    return plainString(*rtf);
}

std::optional<QByteArray> retitled(const std::optional<QByteArray> &rtf, const QString &text)
{
    if (!rtf)
        return std::nullopt;
    const std::unique_ptr<QTextDocument> document = RtfDocumentReader::read(*rtf);
    if (!document || document->isEmpty())
        return std::nullopt;
    QTextCursor cursor(document.get());
    // charFormat() describes the character before the cursor, so position 1 gives the first one's;
    // the isEmpty() check ensures that this position exists. It has to be read before insertText()
    // replaces the selection.
    cursor.setPosition(1);
    const QTextCharFormat first = cursor.charFormat();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text, first);
    return QuillsteadRTF::data(*document);
}

} // namespace BinderRTF
