/*
 * Reads and writes links to a page of a PDF note. first() cuts a candidate out of running text and
 * hands it to fromURLString, which is strict about scheme, host and path but lenient about the
 * query. linkText writes only one of the two schemes read.
 */
#include "PDFSourceLink.h"

#include "Platform/JsonCodec.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <climits>

namespace {

// The first of repeated keys wins: "page=2&page=5" gives 2. A key with an empty value is present,
// not absent.
std::optional<QString> firstQueryValue(const QUrlQuery &query, const QString &name)
{
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

int pageFrom(const std::optional<QString> &value)
{
    // toLongLong alone would also take a number with spaces around it.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!value || !decimal.match(*value).hasMatch())
        return 0;
    bool ok = false;
    const qlonglong page = value->toLongLong(&ok);
    if (!ok || page < 0)
        return 0;
    // "99999999999" fits 64 bits and is capped at INT_MAX; a number too long for 64 bits has
    // already become page 0.
    return int(std::min<qlonglong>(page, INT_MAX));
}

} // namespace

std::optional<PDFSourceLink> PDFSourceLink::fromURLString(const QString &urlString)
{
    const QUrl url(urlString, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("quillstead") && scheme != QLatin1String("quillbook"))
        return std::nullopt;
    // QUrl lower-cases hosts, so the host's own spelling is read from the text.
    const qsizetype authorityStart = urlString.indexOf(QLatin1String("://"));
    if (authorityStart < 0)
        return std::nullopt;
    const QString afterScheme = urlString.mid(authorityStart + 3);
    const auto authorityEnd = std::find_if(afterScheme.cbegin(), afterScheme.cend(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#');
    });
    // Cuts user info and port away: "me@pdf:80" becomes "pdf:80", then "pdf".
    QString authority = afterScheme.left(authorityEnd - afterScheme.cbegin());
    authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    if (const qsizetype port = authority.indexOf(QLatin1Char(':')); port >= 0)
        authority.truncate(port);
    if (authority != QLatin1String("pdf"))
        return std::nullopt;

    QString path = url.path();
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // QUuid::fromString also reads a UUID in braces and returns a null id for bad text, so the
    // form is settled before it is called.
    static const QRegularExpression uuidForm(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!uuidForm.match(path).hasMatch())
        return std::nullopt;

    const QUrlQuery query(url);
    PDFSourceLink link;
    link.pdfNoteID = QUuid::fromString(path);
    link.pageIndex = pageFrom(firstQueryValue(query, QStringLiteral("page")));
    if (const std::optional<QString> annotation = firstQueryValue(query, QStringLiteral("annotation"))) {
        const QString trimmed = annotation->trimmed();
        if (!trimmed.isEmpty())
            link.annotationID = trimmed;
    }
    return link;
}

QStringList PDFSourceLink::prefixes()
{
    // These must name the same schemes as the pattern in first().
    return {QStringLiteral("quillstead://pdf/"), QStringLiteral("quillbook://pdf/")};
}

std::optional<PDFSourceLink> PDFSourceLink::first(const QString &text)
{
    // The "?" is required here, so a link without a query is not found in text, although
    // fromURLString reads one. The 36 characters are only counted; where the hyphens stand is
    // checked there.
    static const QRegularExpression pattern(QStringLiteral("(quillstead|quillbook)://pdf/[A-Fa-f0-9\\-]{36}\\?[^ \\n\\r\\t]+"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return fromURLString(match.captured(0));
}

QString PDFSourceLink::linkText(const QUuid &pdfNoteID, qint64 pageIndex, const std::optional<QString> &annotationID)
{
    QString link = QStringLiteral("quillstead://pdf/") + JsonCodec::uuidString(pdfNoteID) + QStringLiteral("?page=")
        + QString::number(pageIndex);
    // "a b&c" is written as "a%20b%26c". Unencoded, the space would end the match in first() and
    // the "&" would end the value.
    if (annotationID)
        link += QStringLiteral("&annotation=") + QString::fromLatin1(QUrl::toPercentEncoding(*annotationID));
    return link;
}
