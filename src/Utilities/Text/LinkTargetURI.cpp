/*
 * Percent-encodes a link target byte by byte over its UTF-8 form, returning it untouched when
 * every byte may stay. "%" is kept, so existing escapes are not encoded twice.
 */
#include "LinkTargetURI.h"

#include <QByteArray>

#include <algorithm>

namespace LinkTargetURI {

namespace {

bool keptAsIs(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F)
        return false;
    static constexpr char notInURIs[] = "<>\"{}|\\^`";
    // The - 1 leaves the literal's terminating NUL out of the search.
    return std::find(std::begin(notInURIs), std::end(notInURIs) - 1, c) == std::end(notInURIs) - 1;
}

} // namespace

QString fromIRI(const QString &target)
{
    const QByteArray utf8 = target.toUtf8();
    if (std::all_of(utf8.cbegin(), utf8.cend(), keptAsIs))
        return target;
    static constexpr char hex[] = "0123456789ABCDEF";
    QString uri;
    uri.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (keptAsIs(c)) {
            uri += QLatin1Char(c);
            continue;
        }
        // char may be signed, and a negative value would index outside hex. "é" is C3 A9 and
        // becomes "%C3%A9".
        const auto byte = static_cast<unsigned char>(c);
        uri += QLatin1Char('%');
        uri += QLatin1Char(hex[byte >> 4]);
        uri += QLatin1Char(hex[byte & 0xF]);
    }
    return uri;
}

} // namespace LinkTargetURI
