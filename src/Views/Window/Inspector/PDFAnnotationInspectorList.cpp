/*
 * Prepares PDF annotation summaries for display: puts them in order, narrows them by type, colour
 * and page, names them and parses their colour text. listing() is the full path: it sorts first,
 * gathers the filter choices from the sorted list, and then filters that same list, so both
 * results share one order. Type tests and names go through normalizedType(), so differently
 * written types are treated alike. The functions share no state and work on their arguments alone.
 */
#include "PDFAnnotationInspectorList.h"

#include <QSet>

#include <algorithm>

namespace PDFAnnotationInspectorList {

QList<PDFAnnotationSummary> sorted(QList<PDFAnnotationSummary> summaries)
{
    std::stable_sort(summaries.begin(), summaries.end(), [](const PDFAnnotationSummary &a, const PDFAnnotationSummary &b) {
        if (a.pageIndex != b.pageIndex)
            return a.pageIndex < b.pageIndex;
        return QString::compare(a.type, b.type, Qt::CaseSensitive) < 0;
    });
    return summaries;
}

QString normalizedType(const QString &type)
{
    // A type such as "/Free Text" becomes "freetext", the form that the comparisons below expect.
    QString result = type;
    result.remove(QLatin1Char('/'));
    result.remove(QLatin1Char(' '));
    return result.toLower();
}

bool matchesType(const PDFAnnotationSummary &summary, PDFAnnotationInspectorFilter filter)
{
    const QString type = normalizedType(summary.type);
    switch (filter) {
    case PDFAnnotationInspectorFilter::all:
        return true;
    case PDFAnnotationInspectorFilter::highlights:
        return type == QLatin1String("highlight");
    case PDFAnnotationInspectorFilter::comments:
        return type == QLatin1String("text") || type == QLatin1String("freetext");
    case PDFAnnotationInspectorFilter::markup:
        return type == QLatin1String("underline") || type == QLatin1String("strikeout");
    case PDFAnnotationInspectorFilter::ink:
        return type == QLatin1String("ink");
    }
    // Reached only by a filter value without a case above; it matches nothing.
    return false;
}

QString displayName(const PDFAnnotationSummary &summary)
{
    const QString type = normalizedType(summary.type);
    if (type == QLatin1String("highlight"))
        return QStringLiteral("Highlight");
    if (type == QLatin1String("underline"))
        return QStringLiteral("Underline");
    if (type == QLatin1String("strikeout"))
        return QStringLiteral("Strikeout");
    if (type == QLatin1String("text") || type == QLatin1String("freetext"))
        return QStringLiteral("Comment");
    if (type == QLatin1String("ink"))
        return QStringLiteral("Ink");
    // Word by word: the first letter upper case, the rest lower case.
    QString result = summary.type.toLower();
    // The raw type is used here, so slashes and spaces survive and start new words: "/poly LINE"
    // gives "/Poly Line". A digit counts as part of a word, so "3d" stays "3d".
    bool atWordStart = true;
    for (QChar &character : result) {
        if (character.isLetterOrNumber()) {
            if (atWordStart)
                character = character.toUpper();
            atWordStart = false;
        } else {
            atWordStart = true;
        }
    }
    return result;
}

std::optional<QColor> colorFromHex(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString digits = *text;
    while (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    while (digits.endsWith(QLatin1Char('#')))
        digits.chop(1);
    if (digits.size() != 6)
        return std::nullopt;
    for (QChar character : digits) {
        const char16_t code = character.unicode();
        // Checked by hand because toUInt() in base 16 also takes a "0x" prefix: "0x12AB" has six
        // characters and would pass as a number.
        const bool hex = (code >= u'0' && code <= u'9') || (code >= u'a' && code <= u'f') || (code >= u'A' && code <= u'F');
        if (!hex)
            return std::nullopt;
    }
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // "FF8000" gives 255, 128 and 0.
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

Listing listing(QList<PDFAnnotationSummary> summaries, PDFAnnotationInspectorFilter typeFilter,
                const QString &colorFilter, const QString &pageFilter)
{
    Listing result;
    result.all = sorted(std::move(summaries));
    QSet<QString> colors;
    QSet<qint64> pages;
    // Choices come from the whole list, before filtering, so picking one filter does not shrink
    // the others' choices.
    for (const PDFAnnotationSummary &summary : std::as_const(result.all)) {
        if (summary.colorHex)
            colors.insert(*summary.colorHex);
        pages.insert(summary.pageIndex);
    }
    result.colorOptions = QStringList(colors.cbegin(), colors.cend());
    result.pageOptions = QList<qint64>(pages.cbegin(), pages.cend());
    std::sort(result.colorOptions.begin(), result.colorOptions.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    std::sort(result.pageOptions.begin(), result.pageOptions.end());

    bool ok = false;
    // Compared with pageIndex as it stands, with no offset. With pages 0 and 3, "3" selects page
    // 3, while "7" or "All" selects none and leaves the pages unfiltered.
    const qint64 page = pageFilter.toLongLong(&ok, 10);
    if (ok && result.pageOptions.contains(page))
        result.selectedPage = page;

    const bool allColors = colorFilter == QLatin1String("All");
    for (const PDFAnnotationSummary &summary : std::as_const(result.all)) {
        if (!matchesType(summary, typeFilter))
            continue;
        // An annotation without a colour differs from any text, so it passes only under "All".
        if (!allColors && summary.colorHex != colorFilter)
            continue;
        if (result.selectedPage && summary.pageIndex != *result.selectedPage)
            continue;
        result.filtered.append(summary);
    }
    return result;
}

} // namespace PDFAnnotationInspectorList
