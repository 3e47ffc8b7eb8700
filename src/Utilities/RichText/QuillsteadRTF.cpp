#include "QuillsteadRTF.h"

#include "Utilities/RichText/Rtf/RtfWriter.h"

namespace QuillsteadRTF {

std::optional<QByteArray> data(const QTextDocument &text, const std::optional<QColor> &documentBackgroundColor)
{
    if (text.isEmpty())
        return std::nullopt;
    // QColor has no colour spaces: converting to sRGB keeps the component
    // values, which the writer takes from toRgb().
    const QColor background = documentBackgroundColor ? documentBackgroundColor->toRgb() : QColor();
    return RtfWriter::write(text, background);
}

} // namespace QuillsteadRTF
