/*
 * Reads back from a position to the nearest white space or object character, trims punctuation
 * from both ends, and tries what is left as a web address, then as a mail address.
 */
#include "AutomaticLinkDetection.h"

#include <QRegularExpression>

namespace AutomaticLinkDetection {

namespace {

bool isOpening(QChar c)
{
    return QStringView(u"([{<\"'\u00ab\u201c\u2018").contains(c);
}

bool isTrailing(QChar c)
{
    return QStringView(u".,;:!?)]}>\"'\u00bb\u201d\u2019").contains(c);
}

} // namespace

// Only a single character qualifies, so longer inserted text never does. Full stops, commas and
// colons are absent, though isTrailing() has them, because an address may go on after them.
bool endsAddress(QStringView text)
{
    if (text.size() != 1)
        return false;
    const QChar c = text.at(0);
    return c.isSpace() || c == QChar::ParagraphSeparator || c == QChar::LineSeparator
        || QStringView(u")]}>\"'\u00bb\u201d\u2019").contains(c);
}

std::optional<DetectedLink> addressEndingAt(QStringView text, int end)
{
    end = std::clamp(end, 0, int(text.size()));
    int start = end;
    while (start > 0 && !text.at(start - 1).isSpace() && text.at(start - 1) != QChar::ObjectReplacementCharacter)
        --start;
    while (start < end && isOpening(text.at(start)))
        ++start;
    while (end > start && isTrailing(text.at(end - 1)))
        --end;
    const QStringView candidate = text.mid(start, end - start);
    if (candidate.isEmpty())
        return std::nullopt;
    const QString address = candidate.toString();
    static const QRegularExpression web(QStringLiteral("^(https?://[^\\s/?#]+\\S*|www\\.[^\\s./?#]+\\.[^\\s/?#]+\\S*)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression mail(QStringLiteral("^[^\\s@:/()<>]+@[^\\s@./()<>]+(\\.[^\\s@./()<>]+)+$"));
    if (web.match(address).hasMatch()) {
        // Only the href gains the scheme; start and length still cover the text as typed.
        const bool schemeless = address.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
        return DetectedLink{start, int(candidate.size()), schemeless ? QStringLiteral("https://") + address : address};
    }
    if (mail.match(address).hasMatch())
        return DetectedLink{start, int(candidate.size()), QStringLiteral("mailto:") + address};
    return std::nullopt;
}

} // namespace AutomaticLinkDetection
