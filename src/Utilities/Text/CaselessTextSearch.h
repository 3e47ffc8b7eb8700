#pragma once

#include <QList>
#include <QString>

// Substring search that ignores letter case and treats canonically
// equivalent text as equal ("e" + U+0301 matches "é"), without splitting a
// user-perceived character: "cafe" is not found in "café". Ranges are
// UTF-16 positions in the original text.
namespace CaselessTextSearch {

enum class Folding {
    // The full lower-case mapping of both sides.
    lowerCase,
    // Unicode case folding of both sides.
    caseFolding,
};

struct Range {
    qsizetype position = 0;
    qsizetype length = 0;
    bool operator==(const Range &other) const = default;
};

// A query folded once, for looking through many texts: folding a long query
// again for every text would cost more than the texts themselves.
class PreparedQuery {
public:
    PreparedQuery(const QString &query, Folding folding);

private:
    friend QList<Range> matches(const QString &text, const PreparedQuery &query, bool firstOnly);
    Folding m_folding;
    QString m_needle;
    bool m_plainAscii;
};

// Non-overlapping matches from the start; a search goes on after the end of
// the previous match. An empty query matches nothing.
QList<Range> matches(const QString &text, const QString &query, Folding folding, bool firstOnly = false);
QList<Range> matches(const QString &text, const PreparedQuery &query, bool firstOnly = false);
bool contains(const QString &text, const QString &query, Folding folding);
bool contains(const QString &text, const PreparedQuery &query);

} // namespace CaselessTextSearch
