#include "BinderRTF.h"

#include "Utilities/RichText/Rtf/RtfReader.h"

namespace {

// Collects characters only: paragraphs and cells end in a newline, line
// breaks are U+2028 and pictures the object replacement character.
class PlainTextSink final : public RtfContentSink {
public:
    QString result;

    void text(const QString &run, const RtfCharState &) override { result += run; }
    void paragraphBreak(const RtfParagraphState &, const RtfCharState &) override { result += u'\n'; }
    void lineBreak(const RtfCharState &) override { result += QChar(QChar::LineSeparator); }
    void picture(const RtfPicture &, const RtfCharState &) override { result += QChar(QChar::ObjectReplacementCharacter); }
    void cellEnd(const RtfParagraphState &, const RtfCharState &) override { result += u'\n'; }
    void rowEnd(const QList<RtfTableCell> &) override {}
    void finish(const RtfParagraphState &, const RtfCharState &) override {}
};

} // namespace

namespace BinderRTF {

std::optional<QString> plainString(const QByteArray &rtf)
{
    PlainTextSink sink;
    if (!RtfReader::read(rtf, sink))
        return std::nullopt;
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

} // namespace BinderRTF
