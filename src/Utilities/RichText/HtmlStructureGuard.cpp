#include "HtmlStructureGuard.h"

#include "Models/Tables/TableEngine.h"
#include "Utilities/Text/TextMetricLimits.h"

#include <QSet>

#include <vector>

namespace HtmlStructureGuard {

namespace {

// How far down the open elements a closing tag looks for its match; a stray
// closer past that is dropped, which keeps each tag's work constant.
constexpr std::size_t closingSearchWindow = 512;

bool isVoid(const QString &name)
{
    static const QSet<QString> names = {u"area"_qs,  u"base"_qs,  u"basefont"_qs, u"br"_qs,    u"col"_qs,
                                        u"embed"_qs, u"frame"_qs, u"hr"_qs,       u"img"_qs,   u"input"_qs,
                                        u"link"_qs,  u"meta"_qs,  u"param"_qs,    u"source"_qs, u"track"_qs,
                                        u"wbr"_qs};
    return names.contains(name);
}

bool isRawText(const QString &name)
{
    return name == u"script"_qs || name == u"style"_qs || name == u"title"_qs || name == u"textarea"_qs;
}

bool isTablePart(const QString &name)
{
    static const QSet<QString> names = {u"table"_qs, u"tr"_qs,      u"td"_qs,      u"th"_qs,  u"thead"_qs,
                                        u"tbody"_qs, u"tfoot"_qs,   u"caption"_qs, u"col"_qs, u"colgroup"_qs};
    return names.contains(name);
}

bool isSection(const QString &name) { return name == u"thead"_qs || name == u"tbody"_qs || name == u"tfoot"_qs; }
bool isCell(const QString &name) { return name == u"td"_qs || name == u"th"_qs; }

bool closesParagraph(const QString &name)
{
    static const QSet<QString> names = {u"p"_qs,  u"div"_qs, u"ul"_qs, u"ol"_qs,  u"li"_qs, u"table"_qs,
                                        u"h1"_qs, u"h2"_qs,  u"h3"_qs, u"h4"_qs,  u"h5"_qs, u"h6"_qs,
                                        u"pre"_qs, u"blockquote"_qs, u"dl"_qs, u"dt"_qs, u"dd"_qs, u"hr"_qs,
                                        u"address"_qs, u"center"_qs, u"form"_qs};
    return names.contains(name);
}

// Whether opening `name` ends the open `top` without its closing tag, as
// HTML allows for paragraphs, list items and table parts.
bool closesOnOpen(const QString &top, const QString &name)
{
    if (top == u"p"_qs)
        return closesParagraph(name);
    if (top == u"li"_qs)
        return name == u"li"_qs;
    if (top == u"dt"_qs || top == u"dd"_qs)
        return name == u"dt"_qs || name == u"dd"_qs;
    if (isCell(top))
        return isCell(name) || name == u"tr"_qs || isSection(name);
    if (top == u"tr"_qs)
        return name == u"tr"_qs || isSection(name);
    if (isSection(top))
        return isSection(name);
    if (top == u"option"_qs)
        return name == u"option"_qs;
    return false;
}

// The '>' that ends a tag whose name ends at `from`; a quote only opens
// after '=', so a stray apostrophe does not swallow the rest. -1 if none.
qsizetype tagEnd(const QString &html, qsizetype from)
{
    QChar quote;
    QChar previous;
    for (qsizetype i = from; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'>')
            return i;
        if ((c == u'"' || c == u'\'') && previous == u'=')
            quote = c;
        if (!c.isSpace())
            previous = c;
    }
    return -1;
}

bool isNameCharacter(QChar c) { return c.isLetterOrNumber() || c == u'-' || c == u':' || c == u'_'; }

qsizetype skipSpace(QStringView tag, qsizetype from, qsizetype end)
{
    while (from < end && tag.at(from).isSpace())
        ++from;
    return from;
}

// Where a word of a tag's attributes ends, read as Qt's HTML parser reads it:
// quoted (a single quote escaped by a backslash), or up to white space, '<',
// '=', '>' or "/>". A quote left open runs to `end`.
qsizetype wordEnd(QStringView tag, qsizetype from, qsizetype end)
{
    if (from >= end)
        return end;
    const QChar quote = tag.at(from);
    if (quote == u'"' || quote == u'\'') {
        for (qsizetype i = from + 1; i < end; ++i) {
            if (tag.at(i) == quote && (quote == u'"' || tag.at(i - 1) != u'\\'))
                return i + 1;
        }
        return end;
    }
    qsizetype i = from;
    while (i < end) {
        const QChar c = tag.at(i);
        if (c == u'<' || c == u'=' || c.isSpace() || (c == u'/' && i + 1 < tag.size() && tag.at(i + 1) == u'>'))
            break;
        ++i;
    }
    return i;
}

// Whether Qt may take an anchor's name from the attribute `key` of `element`:
// "id" on any element, "name" on a link, and a key it reads otherwise than as
// written (quoted, or holding an entity).
bool mayNameAnchor(const QString &element, QStringView key)
{
    if (key.startsWith(u'"') || key.startsWith(u'\'') || key.contains(u'&'))
        return true;
    return key.compare(u"id", Qt::CaseInsensitive) == 0
        || (element == u"a"_qs && key.compare(u"name", Qt::CaseInsensitive) == 0);
}

class Rewriter {
public:
    explicit Rewriter(const QString &html) : m_html(html) { m_out.reserve(html.size()); }

    QString run()
    {
        const QStringView view(m_html);
        const qsizetype n = m_html.size();
        qsizetype i = 0;
        while (i < n) {
            const qsizetype lt = m_html.indexOf(u'<', i);
            if (lt < 0) {
                m_out += view.mid(i);
                break;
            }
            m_out += view.mid(i, lt - i);
            i = lt;
            if (view.mid(lt, 4) == u"<!--") {
                const qsizetype close = m_html.indexOf(u"-->"_qs, lt + 4);
                const qsizetype end = close < 0 ? n : close + 3;
                m_out += view.mid(lt, end - lt);
                i = end;
                continue;
            }
            if (lt + 1 < n && (m_html.at(lt + 1) == u'!' || m_html.at(lt + 1) == u'?')) {
                const qsizetype gt = m_html.indexOf(u'>', lt);
                const qsizetype end = gt < 0 ? n : gt + 1;
                m_out += view.mid(lt, end - lt);
                i = end;
                continue;
            }
            const bool closing = lt + 1 < n && m_html.at(lt + 1) == u'/';
            const qsizetype nameStart = lt + 1 + (closing ? 1 : 0);
            qsizetype nameEnd = nameStart;
            while (nameEnd < n && isNameCharacter(m_html.at(nameEnd)))
                ++nameEnd;
            if (nameEnd == nameStart || !m_html.at(nameStart).isLetter()) {
                m_out += u'<';
                i = lt + 1;
                continue;
            }
            const qsizetype gt = tagEnd(m_html, nameEnd);
            if (gt < 0) {
                m_out += view.mid(lt);
                break;
            }
            const QString name = m_html.mid(nameStart, nameEnd - nameStart).toLower();
            const QStringView tag = view.mid(lt, gt + 1 - lt);
            i = gt + 1;
            if (closing) {
                close(name, tag);
                continue;
            }
            const bool selfClosing = m_html.at(gt - 1) == u'/';
            open(name, tag);
            if (isRawText(name) && !selfClosing) {
                // Raw text runs to its own closing tag, whatever it holds.
                qsizetype end = i;
                while ((end = m_html.indexOf(u"</"_qs, end)) >= 0
                       && view.mid(end + 2, name.size()).compare(name, Qt::CaseInsensitive) != 0)
                    end += 2;
                if (end < 0)
                    end = n;
                m_out += view.mid(i, end - i);
                i = end;
            }
        }
        return std::move(m_out);
    }

private:
    struct OpenElement {
        QString name;
        bool emitted = false;   // its tag is in the output
        bool flattened = false; // a part of a table turned into text
        int depth = 0;          // emitted elements open here and above it
        int tables = 0;         // emitted tables open here and above it
        bool inFlattened = false;
        int table = -1;         // where the innermost emitted table open here is
    };

    // Whether `name` opens a row once the tables so far hold the cells a
    // note's table holds, or a cell past twice as many (of a row that never ends).
    bool startsPastTableCells(const QString &name) const
    {
        if (m_open.empty() || m_open.back().inFlattened || m_open.back().table < 0)
            return false;
        return (name == u"tr"_qs && m_cells >= TableEngine::maximumNewTableCells)
            || (isCell(name) && m_cells >= 2 * TableEngine::maximumNewTableCells);
    }

    // Ends the innermost table in the output; the rest of it follows as text,
    // as a table nested too deep does.
    void endTableEarly()
    {
        const auto table = std::size_t(m_open.back().table);
        for (std::size_t k = m_open.size(); k > table; --k) {
            OpenElement &element = m_open[k - 1];
            if (element.emitted)
                m_out += u"</"_qs + element.name + u'>';
            element.emitted = false;
            element.flattened = true;
            element.inFlattened = true;
        }
    }

    // The tag, with the attributes that may name an anchor left out once the
    // anchor bound is reached; a quoted name, which Qt may read on past the
    // tag's end, is left out with everything after it.
    void appendTag(const QString &element, QStringView tag)
    {
        const qsizetype end = tag.size() - 1;
        qsizetype copied = 0;
        bool names = false;
        for (qsizetype at = skipSpace(tag, 1 + element.size(), end); at < end && tag.at(at) != u'/';
             at = skipSpace(tag, at, end)) {
            const qsizetype keyEnd = wordEnd(tag, at, end);
            const QStringView key = tag.mid(at, keyEnd - at);
            if (key.isEmpty())
                break;
            qsizetype valueEnd = keyEnd;
            if (const qsizetype equals = skipSpace(tag, keyEnd, end); equals < end && tag.at(equals) == u'=')
                valueEnd = wordEnd(tag, skipSpace(tag, equals + 1, end), end);
            if (mayNameAnchor(element, key)) {
                if (m_anchors < maximumAnchors) {
                    names = true;
                } else {
                    m_out += tag.mid(copied, at - copied);
                    copied = key.front() == u'"' || key.front() == u'\'' ? end : valueEnd;
                }
            }
            at = valueEnd;
        }
        if (names)
            ++m_anchors;
        m_out += tag.mid(copied);
    }

    void open(const QString &name, QStringView tag)
    {
        while (!m_open.empty() && closesOnOpen(m_open.back().name, name))
            pop(false, {});
        if (startsPastTableCells(name))
            endTableEarly();
        OpenElement element;
        element.name = name;
        if (!m_open.empty()) {
            element.depth = m_open.back().depth;
            element.tables = m_open.back().tables;
            element.inFlattened = m_open.back().inFlattened;
            element.table = m_open.back().table;
        }
        // "<div/>" counts as open: whether the import closes it at once is
        // not for the bound to assume.
        const bool isVoidElement = isVoid(name);
        const bool flattensTable = name == u"table"_qs
            && (element.inFlattened || element.tables >= TextMetricLimits::maximumTableNesting
                || m_cells >= TableEngine::maximumNewTableCells);
        if (flattensTable || (element.inFlattened && isTablePart(name))) {
            element.flattened = true;
            element.inFlattened = true;
        } else if (isVoidElement || element.depth < maximumElementDepth) {
            appendTag(name, tag);
            element.emitted = true;
            ++element.depth;
            if (name == u"table"_qs) {
                ++element.tables;
                element.table = int(m_open.size());
            } else if (isCell(name) && element.table >= 0 && m_open[std::size_t(element.table)].emitted) {
                ++m_cells;
            }
        }
        if (!isVoidElement)
            m_open.push_back(std::move(element));
    }

    void close(const QString &name, QStringView tag)
    {
        std::size_t searched = 0;
        for (std::size_t k = m_open.size(); k > 0 && searched < closingSearchWindow; --k, ++searched) {
            if (m_open[k - 1].name != name)
                continue;
            while (m_open.size() > k)
                pop(false, {});
            pop(true, tag);
            return;
        }
        // A closer with nothing to close: Qt ignores it as well, unless the
        // search stopped short, where leaving it out keeps its work bounded.
        if (m_open.size() < closingSearchWindow && !isVoid(name))
            m_out += tag;
    }

    void pop(bool explicitly, QStringView tag)
    {
        const OpenElement element = std::move(m_open.back());
        m_open.pop_back();
        if (element.emitted) {
            if (explicitly)
                m_out += tag;
        } else if (element.flattened) {
            if (isCell(element.name))
                m_out += u' ';
            // A paragraph a row: rows joined by line breaks would make
            // paragraphs of tens of thousands of rows, each laid out at once.
            else if (element.name == u"tr"_qs || element.name == u"table"_qs)
                m_out += u"<p>"_qs;
        }
    }

    const QString &m_html;
    QString m_out;
    std::vector<OpenElement> m_open;
    int m_anchors = 0;
    // The cells of all the tables emitted so far: the layout of each table
    // costs as its cells do, whichever table they are in.
    int m_cells = 0;
};

} // namespace

std::optional<QString> bounded(const QString &html)
{
    if (html.size() > maximumLength)
        return std::nullopt;
    return Rewriter(html).run();
}

} // namespace HtmlStructureGuard
