#include "PDFTextLayer.h"

#include "QpdfMemoryDocument.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace PDFTextLayer {

namespace {

// Blocks whose characters are other forms of characters elsewhere (CJK
// radicals and compatibility ideographs, presentation forms); text typed by
// people hardly ever holds them, but a font's map may name a glyph by them.
bool isLookAlike(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFB00 && c <= 0xFDFF)
        || (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x2F800 && c <= 0x2FA1F);
}

QString fromUtf16Hex(QByteArrayView hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex.toByteArray());
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1]))));
    return text;
}

QByteArray toUtf16Hex(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes.toHex().toUpper();
}

QString reversed(const QString &text)
{
    QList<uint> codes = text.toUcs4();
    std::reverse(codes.begin(), codes.end());
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codes.constData()), codes.size());
}

// The characters a look-alike stands for, where Unicode says so.
// Right-to-left glyphs are read back in the order they show: readers turn
// each run around, so a ligature of several such letters ("لا") names them
// in that order too.
QString plainForm(const QString &text)
{
    // A font's space is its tab too, and the tab comes first in its map.
    if (text == u"\t")
        return QStringLiteral(" ");
    const QList<uint> codes = text.toUcs4();
    if (std::none_of(codes.cbegin(), codes.cend(), isLookAlike))
        return text;
    const QString plain = text.normalized(QString::NormalizationForm_KC);
    const QChar::Direction direction = plain.isEmpty() ? QChar::DirL : QChar::direction(plain.toUcs4().constFirst());
    return direction == QChar::DirR || direction == QChar::DirAL ? reversed(plain) : plain;
}

// Any space reads as a space: a no-break space shares the glyph.
QString spaced(QString text)
{
    for (QChar &c : text) {
        if (c.isSpace())
            c = u' ';
    }
    return text;
}

// Text that starts with a mark drawn on the letter before it.
bool isMark(const QString &text)
{
    if (text.isEmpty())
        return false;
    const char32_t first = text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate()
        ? QChar::surrogateToUcs4(text.at(0), text.at(1))
        : text.at(0).unicode();
    switch (QChar::category(first)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing: return true;
    default: return false;
    }
}

bool isDirectionMark(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x200E || u == 0x200F || u == 0x061C || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// The text a run copies out as: without soft hyphens (drawn only where a
// line breaks at one, and then as a hyphen) nor the direction marks that
// only order it.
QString copiedText(QString text)
{
    text.removeIf([](QChar c) { return c == QChar::SoftHyphen || isDirectionMark(c); });
    return text;
}

// A right-to-left word as readers take it from its glyphs: turned around,
// as they turn such text back. Poppler turns a line's right-to-left text
// back only from its first strong letter on the left: when the run's
// leftmost word would lead with a mark or sign (its last one), a
// right-to-left mark goes before it.
QString readerOrder(const QString &word, bool leftmost)
{
    const QString shown = reversed(word);
    if (shown.isEmpty() || !leftmost)
        return shown;
    const QChar::Direction first = QChar::direction(shown.toUcs4().constFirst());
    return first == QChar::DirR || first == QChar::DirAL ? shown : QChar(0x200F) + shown;
}

// One code of a ToUnicode map and the text it stands for.
struct Mapping {
    uint code;
    QString text;
};

// The bfchar and bfrange sections of a ToUnicode map, as single mappings,
// with where the sections begin and end. Empty when the map holds nothing
// this reads.
QList<Mapping> mappings(const QByteArray &cmap, qsizetype &first, qsizetype &last)
{
    static const QRegularExpression section(QStringLiteral(R"((\d+)\s+begin(bfchar|bfrange)\s(.*?)end\2)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression token(QStringLiteral(R"(<([0-9A-Fa-f]*)>|\[|\])"));
    const QString text = QString::fromLatin1(cmap);
    QList<Mapping> found;
    first = -1;
    for (auto sections = section.globalMatch(text); sections.hasNext();) {
        const QRegularExpressionMatch match = sections.next();
        if (first < 0)
            first = match.capturedStart();
        last = match.capturedEnd();
        QStringList tokens;
        for (auto it = token.globalMatch(match.captured(3)); it.hasNext();)
            tokens << it.next().captured(0);
        const bool range = match.captured(2) == QLatin1String("bfrange");
        const auto hexOf = [&](qsizetype at) { return tokens.value(at).mid(1, tokens.value(at).size() - 2).toLatin1(); };
        for (qsizetype i = 0; i < tokens.size();) {
            if (!range) {
                if (i + 1 >= tokens.size())
                    return {};
                found.append({hexOf(i).toUInt(nullptr, 16), fromUtf16Hex(hexOf(i + 1))});
                i += 2;
                continue;
            }
            if (i + 2 >= tokens.size())
                return {};
            const uint start = hexOf(i).toUInt(nullptr, 16);
            const uint end = hexOf(i + 1).toUInt(nullptr, 16);
            if (end < start || end - start > 0xFFFF)
                return {};
            if (tokens.at(i + 2) == u"[") {
                qsizetype at = i + 3;
                for (uint code = start; code <= end && at < tokens.size() && tokens.at(at) != u"]"; ++code, ++at)
                    found.append({code, fromUtf16Hex(hexOf(at))});
                while (at < tokens.size() && tokens.at(at) != u"]")
                    ++at;
                i = at + 1;
            } else {
                QString base = fromUtf16Hex(hexOf(i + 2));
                for (uint code = start; code <= end && !base.isEmpty(); ++code) {
                    found.append({code, base});
                    base.back() = QChar(char16_t(base.back().unicode() + 1));
                }
                i += 3;
            }
        }
    }
    return found;
}

// A font's ToUnicode map, and the text the layer gives each of its codes:
// the text a run shows it was drawn for, else the map's in its plain form.
class FontNames {
public:
    FontNames(const QByteArray &cmap) : m_cmap(cmap)
    {
        m_mappings = mappings(cmap, m_first, m_last);
        for (const Mapping &mapping : std::as_const(m_mappings))
            name(mapping.code, plainForm(mapping.text));
    }

    const QString &text(uint code) const
    {
        static const QString none;
        return code < m_names.size() ? m_names[code] : none;
    }

    // Names nothing a reader could use, or names a look-alike of what was
    // typed. Code 0 is the font's missing glyph, drawn for whatever it lacks.
    bool isUnnamed(uint code) const { return code != 0 && (code >= m_unnamed.size() || m_unnamed[code]); }

    void vote(uint code, const QString &typed) { ++m_votes[code][typed]; }

    // Each voted code takes the text most runs drew it for.
    void settleVotes()
    {
        for (auto code = m_votes.cbegin(); code != m_votes.cend(); ++code) {
            const QString *best = nullptr;
            int most = 0;
            for (auto typed = code->cbegin(); typed != code->cend(); ++typed) {
                if (typed.value() > most || (typed.value() == most && best && typed.key() < *best)) {
                    best = &typed.key();
                    most = typed.value();
                }
            }
            if (best)
                name(code.key(), *best);
        }
    }

    // The map with its sections written again as bfchar entries, when any
    // code's text changed; else null.
    QByteArray rewritten() const
    {
        if (m_first < 0)
            return {};
        QList<Mapping> all;
        bool changed = false;
        for (const Mapping &mapping : m_mappings) {
            all.append({mapping.code, text(mapping.code)});
            changed = changed || all.last().text != mapping.text;
        }
        for (auto code = m_votes.cbegin(); code != m_votes.cend(); ++code) {
            if (std::none_of(m_mappings.cbegin(), m_mappings.cend(), [&](const Mapping &m) { return m.code == code.key(); })) {
                all.append({code.key(), text(code.key())});
                changed = true;
            }
        }
        if (!changed)
            return {};
        QByteArray sections;
        for (qsizetype i = 0; i < all.size(); i += 100) {
            const qsizetype count = std::min<qsizetype>(100, all.size() - i);
            sections += QByteArray::number(count) + " beginbfchar\n";
            for (qsizetype j = i; j < i + count; ++j) {
                sections += '<' + QByteArray::number(all.at(j).code, 16).toUpper().rightJustified(4, '0') + "> <"
                    + toUtf16Hex(all.at(j).text) + ">\n";
            }
            sections += "endbfchar\n";
        }
        return m_cmap.left(m_first) + sections + m_cmap.mid(m_last);
    }

private:
    void name(uint code, const QString &text)
    {
        if (code > 0xFFFF)
            return;
        if (code >= m_names.size()) {
            m_names.resize(code + 1);
            m_unnamed.resize(code + 1, true);
        }
        m_names[code] = text;
        const QList<uint> codes = text.toUcs4();
        m_unnamed[code] = codes.isEmpty() || std::any_of(codes.cbegin(), codes.cend(), [](uint c) {
                              return c == 0 || c == 0xFFFD || isLookAlike(c);
                          });
    }

    QByteArray m_cmap;
    QList<Mapping> m_mappings;
    qsizetype m_first = -1;
    qsizetype m_last = -1;
    std::vector<QString> m_names;
    std::vector<bool> m_unnamed;
    QHash<uint, QHash<QString, int>> m_votes;
};

// One glyph Qt drew, "x y Td <code> Tj", and where its line stands.
struct Glyph {
    uint code;
    qsizetype begin;
    qsizetype end;
};

// One "BT … ET" text object: where it stands, with its newline, the font it
// selects (an index into the document's fonts, -1 for none that is read) at
// its size, and its glyphs, without a fake bold's second pass.
struct TextObject {
    qsizetype begin = 0;
    qsizetype end = 0;
    int font = -1;
    double size = 0;
    QList<Glyph> glyphs;
};

// The font a "/F7 17 Tf ..." line selects; empty for any other line.
QByteArrayView fontOf(QByteArrayView line)
{
    if (!line.startsWith('/') || !line.contains(" Tf"))
        return {};
    return line.first(line.indexOf(' '));
}

// The code an "x y Td <code> Tj" line shows; absent for any other line.
std::optional<uint> codeOf(QByteArrayView line)
{
    if (!line.endsWith("> Tj"))
        return std::nullopt;
    const qsizetype open = line.lastIndexOf('<');
    if (open < 0 || !line.first(open).endsWith(" Td "))
        return std::nullopt;
    bool ok = false;
    const uint code = line.sliced(open + 1, line.size() - open - 5).toUInt(&ok, 16);
    return ok ? std::optional<uint>(code) : std::nullopt;
}

// Qt's content stream read as text objects. Qt writes an operator a line, a
// text object's glyphs one "x y Td <code> Tj" each, and a fake bold's second
// pass of the same glyphs in a span of its own after them.
QList<TextObject> textObjects(const QByteArray &content, const std::function<int(QByteArrayView font)> &fontIndex)
{
    QList<TextObject> objects;
    bool inText = false;
    bool secondPass = false;
    for (qsizetype at = 0; at < content.size();) {
        qsizetype end = content.indexOf('\n', at);
        if (end < 0)
            end = content.size();
        const QByteArrayView line(content.constData() + at, end - at);
        if (line == "BT") {
            objects.append(TextObject());
            objects.last().begin = at;
            inText = true;
            secondPass = false;
        } else if (line == "ET" && inText) {
            objects.last().end = std::min(end + 1, content.size());
            inText = false;
        } else if (inText && line.startsWith("/Span")) {
            secondPass = true;
        } else if (inText && !secondPass) {
            if (const std::optional<uint> code = codeOf(line))
                objects.last().glyphs.append({*code, at, end});
            else if (const QByteArrayView font = fontOf(line); !font.isEmpty()) {
                objects.last().font = fontIndex(font);
                objects.last().size = line.sliced(font.size()).trimmed().toByteArray().split(' ').value(0).toDouble();
            }
        }
        at = end + 1;
    }
    // An object left open keeps its text.
    if (inText)
        objects.removeLast();
    return objects;
}

// The typed text each glyph of a left-to-right run stands for, lined up by
// the glyphs the map names plainly; absent where the glyphs do not follow
// the text (reordered, or several to a character the map does not name).
std::optional<QList<QString>> typedPerGlyph(const QList<QString> &named, const QList<bool> &unnamed, QStringView typed)
{
    QList<QString> assigned(named.size());
    qsizetype at = 0;
    QList<qsizetype> pending;
    // The unnamed glyphs since the last named one cover the text up to `until`.
    const auto settle = [&](qsizetype until) {
        if (pending.isEmpty())
            return until == at;
        const QStringView span = typed.sliced(at, until - at);
        if (span.isEmpty() || span.contains(u' '))
            return false;
        if (pending.size() == 1) {
            assigned[pending.first()] = span.toString();
        } else {
            const QList<uint> codes = span.toUcs4();
            if (codes.size() != pending.size())
                return false;
            for (qsizetype k = 0; k < pending.size(); ++k)
                assigned[pending.at(k)] = QString::fromUcs4(reinterpret_cast<const char32_t *>(&codes.at(k)), 1);
        }
        pending.clear();
        at = until;
        return true;
    };
    for (qsizetype i = 0; i < named.size(); ++i) {
        if (unnamed.at(i)) {
            pending.append(i);
            continue;
        }
        const QString &text = named.at(i);
        const qsizetype found = pending.isEmpty() ? (typed.sliced(at).startsWith(text) ? at : -1)
                                                  : typed.indexOf(text, at + 1);
        if (found < 0 || !settle(found))
            return std::nullopt;
        at += text.size();
    }
    if (!settle(typed.size()))
        return std::nullopt;
    return assigned;
}

// Where each of an object's glyphs is drawn, in its text space: Qt moves
// from one to the next, "x y Td" at the start of each glyph's line.
QList<QPointF> positions(const QByteArray &content, const QList<Glyph> &glyphs)
{
    QList<QPointF> found;
    found.reserve(glyphs.size());
    QPointF at;
    for (const Glyph &glyph : glyphs) {
        const char *end = content.constData() + glyph.end;
        double x = 0;
        double y = 0;
        const std::from_chars_result first = std::from_chars(content.constData() + glyph.begin, end, x);
        if (first.ptr < end)
            std::from_chars(first.ptr + 1, end, y);
        at += QPointF(x, y);
        found.append(at);
    }
    return found;
}

// Whether glyph `i` of a run drawn for `text` takes no room on its line:
// the one drawn after it, left to right, or before it, right to left,
// starts where it does. At the run's edge, with nothing beside it, the
// glyph is the edge character's, which a space takes room for.
bool takesNoRoom(const QList<QPointF> &at, qsizetype i, double near, bool rightToLeft, const QString &text)
{
    const qsizetype beside = rightToLeft ? i - 1 : i + 1;
    if (beside >= 0 && beside < at.size())
        return std::abs(at.at(beside).x() - at.at(i).x()) < near;
    return !text.isEmpty() && !(rightToLeft ? text.front() : text.back()).isSpace();
}

// Insertions into and removals from a content stream, applied in one pass.
class ContentEdits {
public:
    void insert(qsizetype at, const QByteArray &text) { m_edits.append({at, at, text}); }
    void replace(qsizetype begin, qsizetype end, const QByteArray &text) { m_edits.append({begin, end, text}); }
    bool isEmpty() const { return m_edits.isEmpty(); }

    QByteArray appliedTo(const QByteArray &content)
    {
        std::stable_sort(m_edits.begin(), m_edits.end(), [](const Edit &a, const Edit &b) { return a.begin < b.begin; });
        QByteArray result;
        result.reserve(content.size() + m_edits.size() * 64);
        qsizetype copied = 0;
        for (const Edit &edit : std::as_const(m_edits)) {
            if (edit.begin < copied)
                continue;
            result.append(content.constData() + copied, edit.begin - copied);
            result.append(edit.text);
            copied = edit.end;
        }
        result.append(content.constData() + copied, content.size() - copied);
        return result;
    }

private:
    struct Edit {
        qsizetype begin;
        qsizetype end;
        QByteArray text;
    };
    QList<Edit> m_edits;
};

// A page's content stream as Qt wrote it, read into text objects.
struct PageText {
    qpdf_oh contents;
    QByteArray content;
    QList<TextObject> objects;
    // The run each object was drawn for; null where none is known.
    QList<const DrawnTextRun *> runs;
};

class TextLayer {
public:
    explicit TextLayer(QpdfMemoryDocument &document) : m_document(document), m_data(document.data()) {}

    // Names the glyphs and marks the words of every page; false when
    // nothing changed.
    bool putRight(const DrawnTextPages &drawn)
    {
        QList<PageText> pages;
        const int count = qpdf_get_num_pages(m_data);
        for (int i = 0; i < count; ++i) {
            const qpdf_oh page = qpdf_get_page_n(m_data, size_t(i));
            const qpdf_oh contents = qpdf_oh_get_key(m_data, page, "/Contents");
            std::optional<QByteArray> content = m_document.streamData(contents);
            if (!content)
                continue;
            const qpdf_oh fonts = qpdf_oh_get_key(m_data, qpdf_oh_get_key(m_data, page, "/Resources"), "/Font");
            QHash<QByteArray, int> fontNamed;
            const auto fontOfName = [&](QByteArrayView name) {
                if (const auto known = fontNamed.constFind(name.toByteArray()); known != fontNamed.constEnd())
                    return *known;
                return *fontNamed.insert(name.toByteArray(), fontIndex(fonts, name));
            };
            PageText text{contents, std::move(*content), {}, {}};
            text.objects = textObjects(text.content, fontOfName);
            text.runs = pairedRuns(text.objects, i < drawn.size() ? &drawn.at(i) : nullptr);
            gatherNames(text);
            pages.append(std::move(text));
        }
        for (FontNames &font : m_fonts)
            font.settleVotes();
        bool changed = false;
        for (PageText &page : pages) {
            ContentEdits edits = marks(page);
            if (edits.isEmpty())
                continue;
            const QByteArray marked = edits.appliedTo(page.content);
            qpdf_oh_replace_stream_data(m_data, page.contents, reinterpret_cast<const unsigned char *>(marked.constData()),
                                        size_t(marked.size()), qpdf_oh_new_null(m_data), qpdf_oh_new_null(m_data));
            changed = true;
        }
        for (qsizetype i = 0; i < m_fonts.size(); ++i) {
            const QByteArray map = m_fonts.at(i).rewritten();
            if (map.isNull())
                continue;
            qpdf_oh_replace_stream_data(m_data, m_maps.at(i), reinterpret_cast<const unsigned char *>(map.constData()),
                                        size_t(map.size()), qpdf_oh_new_null(m_data), qpdf_oh_new_null(m_data));
            changed = true;
        }
        return changed && !qpdf_has_error(m_data);
    }

private:
    // The font a page's resources name, read once per document; -1 when it
    // has no map this reads.
    int fontIndex(qpdf_oh fonts, QByteArrayView name)
    {
        const qpdf_oh font = qpdf_oh_get_key(m_data, fonts, name.toByteArray().constData());
        const int id = qpdf_oh_get_object_id(m_data, font);
        if (const auto known = m_fontOfObject.constFind(id); known != m_fontOfObject.constEnd())
            return *known;
        const qpdf_oh map = qpdf_oh_get_key(m_data, font, "/ToUnicode");
        const std::optional<QByteArray> cmap = m_document.streamData(map);
        int index = -1;
        if (cmap) {
            index = int(m_fonts.size());
            m_fonts.append(FontNames(*cmap));
            m_maps.append(map);
        }
        m_fontOfObject.insert(id, index);
        return index;
    }

    // Votes for the typed text of each glyph the map leaves unnamed, from
    // the left-to-right runs that show it plainly.
    void gatherNames(const PageText &page)
    {
        for (qsizetype k = 0; k < page.objects.size(); ++k) {
            const TextObject &object = page.objects.at(k);
            if (!page.runs.at(k))
                continue;
            const DrawnTextRun &run = *page.runs.at(k);
            if (run.rightToLeft || run.hidden || object.font < 0 || object.glyphs.isEmpty())
                continue;
            FontNames &font = m_fonts[object.font];
            if (std::none_of(object.glyphs.cbegin(), object.glyphs.cend(),
                             [&font](const Glyph &glyph) { return font.isUnnamed(glyph.code); }))
                continue;
            QList<QString> named;
            QList<bool> unnamed;
            for (const Glyph &glyph : object.glyphs) {
                named.append(spaced(font.text(glyph.code)));
                unnamed.append(font.isUnnamed(glyph.code));
            }
            const QString typed = spaced(copiedText(run.text));
            const std::optional<QList<QString>> perGlyph = typedPerGlyph(named, unnamed, typed);
            if (!perGlyph)
                continue;
            for (qsizetype i = 0; i < object.glyphs.size(); ++i) {
                if (unnamed.at(i))
                    font.vote(object.glyphs.at(i).code, perGlyph->at(i));
            }
        }
    }

    // The page's spans and removals: runs drawn outside the clip taken out,
    // left-to-right words that read otherwise than typed marked with their
    // text, and right-to-left runs put in the order they show, each word
    // marked with its text.
    ContentEdits marks(const PageText &page) const
    {
        ContentEdits edits;
        for (qsizetype k = 0; k < page.objects.size(); ++k) {
            const TextObject &object = page.objects.at(k);
            if (!page.runs.at(k))
                continue;
            const DrawnTextRun &run = *page.runs.at(k);
            if (run.hidden) {
                edits.replace(object.begin, object.end, {});
                continue;
            }
            const QString text = copiedText(run.text);
            if (object.glyphs.isEmpty() || text.isEmpty())
                continue;
            const QList<QPointF> at = positions(page.content, object.glyphs);
            // Poppler, and readers like it, take a glyph that starts where the
            // one before it starts, or left of it, for a copy of it or the
            // start of another word, and a mark drawn over its letter's end
            // for one too: a word with such a glyph says what it reads.
            const double near = 0.1 * (object.size > 0 ? object.size : 1);
            QList<bool> stacked;
            for (qsizetype i = 0; i < object.glyphs.size(); ++i) {
                const QString name = object.font < 0 ? QString() : m_fonts.at(object.font).text(object.glyphs.at(i).code);
                stacked.append((i > 0 && at.at(i).x() - at.at(i - 1).x() < near) || isMark(name));
            }
            const bool anyStacked = std::find(stacked.cbegin(), stacked.cend(), true) != stacked.cend();
            if (!run.rightToLeft && !anyStacked && readsAsTyped(object, text))
                continue;
            const QString typed = spaced(text);
            // Each glyph's word, split at the spaces the map names (-1 for a
            // space); a space that takes no room (a joiner or mark drawn as
            // one) is part of its word and reads as nothing.
            QList<qsizetype> wordOf;
            QStringList wordsRead{QString()};
            QList<bool> wordStacked{false};
            for (qsizetype i = 0; i < object.glyphs.size(); ++i) {
                const QString glyphText =
                    object.font < 0 ? QString() : spaced(m_fonts.at(object.font).text(object.glyphs.at(i).code));
                if (glyphText == u" " && takesNoRoom(at, i, near, run.rightToLeft, run.text)) {
                    wordOf.append(wordsRead.size() - 1);
                } else if (glyphText == u" ") {
                    wordOf.append(-1);
                    wordsRead.append(QString());
                    wordStacked.append(false);
                } else {
                    wordOf.append(wordsRead.size() - 1);
                    wordsRead.last() += glyphText;
                    wordStacked.last() = wordStacked.last() || stacked.at(i);
                }
            }
            QStringList typedWords = typed.split(u' ');
            if (!run.rightToLeft && !anyStacked && wordsRead.join(u' ') == typed)
                continue;
            // Where the words do not line up, the run is one word.
            if (typedWords.size() != wordsRead.size()) {
                typedWords = {typed};
                wordsRead = {wordsRead.join(u' ')};
                wordStacked = {anyStacked};
                wordOf.fill(0);
            }
            // The typed words as `text` holds them (spaces kept as typed).
            QStringList shownWords;
            for (qsizetype w = 0, from = 0; w < typedWords.size(); from += typedWords.at(w).size() + 1, ++w)
                shownWords.append(text.sliced(from, typedWords.at(w).size()));
            QList<bool> marked;
            for (qsizetype w = 0; w < typedWords.size(); ++w)
                marked.append(run.rightToLeft || wordStacked.at(w) || wordsRead.at(w) != typedWords.at(w));
            if (run.rightToLeft)
                edits.replace(object.glyphs.first().begin, object.glyphs.last().end,
                              shownRightToLeft(page.content, object.glyphs, at, wordOf, shownWords));
            else
                markWords(edits, object.glyphs, wordOf, marked, shownWords);
        }
        return edits;
    }

    // Whether the object's glyphs, named as the map names them, give the
    // run's text (any space reading as a space).
    bool readsAsTyped(const TextObject &object, const QString &typed) const
    {
        if (object.font < 0)
            return false;
        const FontNames &font = m_fonts.at(object.font);
        qsizetype at = 0;
        for (const Glyph &glyph : object.glyphs) {
            for (const QChar c : font.text(glyph.code)) {
                if (at == typed.size() || (c != typed.at(at) && !(c.isSpace() && typed.at(at).isSpace())))
                    return false;
                ++at;
            }
        }
        return at == typed.size();
    }

    // Whether `object` may have been drawn for `run`: a stand-in is one
    // missing glyph; else the glyphs the map names as letters are mostly
    // letters the run holds, and a run without letters has glyphs that name
    // none, not many more glyphs than characters.
    bool fits(const TextObject &object, const DrawnTextRun &run) const
    {
        if (run.standIn)
            return object.glyphs.size() == 1 && object.glyphs.first().code == 0;
        if (object.glyphs.isEmpty() || object.glyphs.size() > 2 * run.text.size() + 2)
            return false;
        QString letters = spaced(copiedText(run.text));
        letters.remove(u' ');
        if (object.font < 0)
            return true;
        const FontNames &font = m_fonts.at(object.font);
        int named = 0;
        int found = 0;
        bool unknown = false;
        for (const Glyph &glyph : object.glyphs) {
            const QString &text = font.text(glyph.code);
            if (text.size() == 1 && text.front().isSpace())
                continue;
            // The missing glyph is drawn for anything.
            if (glyph.code == 0 || font.isUnnamed(glyph.code) || text.isEmpty()) {
                unknown = true;
                continue;
            }
            ++named;
            // Right to left, a ligature's letters are named in the order they show.
            found += letters.contains(text) || (run.rightToLeft && letters.contains(reversed(text)));
        }
        if (letters.isEmpty())
            return named == 0 && !unknown;
        return named > 0 ? 2 * found >= named : unknown;
    }

    // The run each of a page's objects was drawn for. They come in the same
    // order, one for one, unless a run put no text object on the page or an
    // object has no run; where the two part, the nearest pair that fits again
    // (with the pair after it) lines them up, and an object that none fits
    // is left as Qt wrote it: an odd run costs its own words, not the page's.
    QList<const DrawnTextRun *> pairedRuns(const QList<TextObject> &objects, const QList<DrawnTextRun> *runs) const
    {
        QList<const DrawnTextRun *> paired(objects.size(), nullptr);
        if (!runs)
            return paired;
        const qsizetype runCount = runs->size();
        const auto fitsAt = [&](qsizetype object, qsizetype run) {
            return object < objects.size() && run < runCount && fits(objects.at(object), runs->at(run));
        };
        const auto linesUp = [&](qsizetype object, qsizetype run) {
            return fitsAt(object, run)
                && (object + 1 >= objects.size() || run + 1 >= runCount || fitsAt(object + 1, run + 1));
        };
        constexpr qsizetype farthest = 8;
        qsizetype object = 0;
        qsizetype run = 0;
        while (object < objects.size() && run < runCount) {
            if (!fitsAt(object, run)) {
                bool found = false;
                for (qsizetype skip = 1; skip <= farthest && !found; ++skip) {
                    for (qsizetype runsSkipped = skip; runsSkipped >= 0 && !found; --runsSkipped) {
                        if (linesUp(object + skip - runsSkipped, run + runsSkipped)) {
                            object += skip - runsSkipped;
                            run += runsSkipped;
                            found = true;
                        }
                    }
                }
                if (!found) {
                    ++object;
                    ++run;
                    continue;
                }
            }
            paired[object] = &runs->at(run);
            ++object;
            ++run;
        }
        return paired;
    }

    static QByteArray span(const QString &text)
    {
        return "/Span << /ActualText <FEFF" + toUtf16Hex(text) + "> >> BDC";
    }

    static void markWords(ContentEdits &edits, const QList<Glyph> &glyphs, const QList<qsizetype> &wordOf,
                          const QList<bool> &marked, const QStringList &words)
    {
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const qsizetype word = wordOf.at(i);
            if (word < 0 || !marked.at(word))
                continue;
            if (i == 0 || wordOf.at(i - 1) != word)
                edits.insert(glyphs.at(i).begin, span(words.at(word)) + '\n');
            if (i + 1 == glyphs.size() || wordOf.at(i + 1) != word)
                edits.insert(glyphs.at(i).end, "\nEMC");
        }
    }

    // A right-to-left run's glyph lines again, in the order they show (Qt
    // draws them from the right, and a reader taking them so finds each
    // letter a word of its own and each mark another), every word marked
    // with its text turned around: readers turn right-to-left text around
    // themselves, marked text too. Each move is counted from where the one
    // before ends.
    static QByteArray shownRightToLeft(const QByteArray &content, const QList<Glyph> &glyphs,
                                       const QList<QPointF> &positions, const QList<qsizetype> &wordOf,
                                       const QStringList &words)
    {
        const auto leftmost = std::find_if(wordOf.crbegin(), wordOf.crend(), [](qsizetype word) { return word >= 0; });
        QByteArray lines;
        QPointF written;
        for (qsizetype i = glyphs.size() - 1; i >= 0; --i) {
            const qsizetype word = wordOf.at(i);
            if (word >= 0 && (i + 1 == glyphs.size() || wordOf.at(i + 1) != word))
                lines += span(readerOrder(words.at(word), word == *leftmost)) + '\n';
            const QByteArray x = QByteArray::number(positions.at(i).x() - written.x(), 'f', 6);
            const QByteArray y = QByteArray::number(positions.at(i).y() - written.y(), 'f', 6);
            written += QPointF(x.toDouble(), y.toDouble());
            const QByteArray line = content.sliced(glyphs.at(i).begin, glyphs.at(i).end - glyphs.at(i).begin);
            lines += x + ' ' + y + line.sliced(line.indexOf(" Td "));
            if (word >= 0 && (i == 0 || wordOf.at(i - 1) != word))
                lines += "\nEMC";
            if (i > 0)
                lines += '\n';
        }
        return lines;
    }

    QpdfMemoryDocument &m_document;
    qpdf_data m_data;
    QList<FontNames> m_fonts;
    QList<qpdf_oh> m_maps;
    QHash<int, int> m_fontOfObject;
};

} // namespace

bool putPlainText(QpdfMemoryDocument &document, const DrawnTextPages &drawn)
{
    return document.isRead() && TextLayer(document).putRight(drawn);
}

} // namespace PDFTextLayer
