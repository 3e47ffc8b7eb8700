#include "PDFTextLayer.h"

#include "QpdfMemoryDocument.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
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

// A soft hyphen is drawn only where a line breaks at it, and then as a hyphen.
QString withoutSoftHyphens(QString text)
{
    return text.remove(QChar::SoftHyphen);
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
// selects (an index into the document's fonts, -1 for none that is read)
// and its glyphs, without a fake bold's second pass.
struct TextObject {
    qsizetype begin = 0;
    qsizetype end = 0;
    int font = -1;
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
            else if (const QByteArrayView font = fontOf(line); !font.isEmpty())
                objects.last().font = fontIndex(font);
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
    // The page's runs, one for each object; absent when they do not line up.
    const QList<DrawnTextRun> *runs = nullptr;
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
            PageText text{contents, std::move(*content), {}, nullptr};
            text.objects = textObjects(text.content, fontOfName);
            if (i < drawn.size() && drawn.at(i).size() == text.objects.size())
                text.runs = &drawn.at(i);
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
        if (!page.runs)
            return;
        for (qsizetype k = 0; k < page.objects.size(); ++k) {
            const TextObject &object = page.objects.at(k);
            const DrawnTextRun &run = page.runs->at(k);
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
            const QString typed = spaced(withoutSoftHyphens(run.text));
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
        if (!page.runs)
            return edits;
        for (qsizetype k = 0; k < page.objects.size(); ++k) {
            const TextObject &object = page.objects.at(k);
            const DrawnTextRun &run = page.runs->at(k);
            if (run.hidden) {
                edits.replace(object.begin, object.end, {});
                continue;
            }
            if (object.glyphs.isEmpty() || run.text.isEmpty())
                continue;
            if (!run.rightToLeft && readsAsTyped(object, run.text))
                continue;
            const QString text = withoutSoftHyphens(run.text);
            const QString typed = spaced(text);
            // Each glyph's word, split at the spaces the map names (-1 for a space).
            QList<qsizetype> wordOf;
            QStringList wordsRead{QString()};
            for (const Glyph &glyph : object.glyphs) {
                const QString glyphText = object.font < 0 ? QString() : spaced(m_fonts.at(object.font).text(glyph.code));
                if (glyphText == u" ") {
                    wordOf.append(-1);
                    wordsRead.append(QString());
                } else {
                    wordOf.append(wordsRead.size() - 1);
                    wordsRead.last() += glyphText;
                }
            }
            QStringList typedWords = typed.split(u' ');
            if (!run.rightToLeft && wordsRead.join(u' ') == typed)
                continue;
            // Where the words do not line up, the run is one word.
            if (typedWords.size() != wordsRead.size()) {
                typedWords = {typed};
                wordsRead = {wordsRead.join(u' ')};
                wordOf.fill(0);
            }
            // The typed words as `text` holds them (spaces kept as typed).
            QStringList shownWords;
            for (qsizetype w = 0, from = 0; w < typedWords.size(); from += typedWords.at(w).size() + 1, ++w)
                shownWords.append(text.sliced(from, typedWords.at(w).size()));
            QList<bool> marked;
            for (qsizetype w = 0; w < typedWords.size(); ++w)
                marked.append(run.rightToLeft || wordsRead.at(w) != typedWords.at(w));
            if (run.rightToLeft)
                edits.replace(object.glyphs.first().begin, object.glyphs.last().end,
                              shownRightToLeft(page.content, object.glyphs, wordOf, shownWords));
            else
                markWords(edits, object.glyphs, wordOf, marked, shownWords);
        }
        return edits;
    }

    // Whether the object's glyphs, named as the map names them, give the
    // run's text (any space reading as a space, soft hyphens left out).
    bool readsAsTyped(const TextObject &object, const QString &typed) const
    {
        if (object.font < 0)
            return false;
        const FontNames &font = m_fonts.at(object.font);
        qsizetype at = 0;
        const auto skipSoftHyphens = [&] {
            while (at < typed.size() && typed.at(at) == QChar::SoftHyphen)
                ++at;
        };
        for (const Glyph &glyph : object.glyphs) {
            for (const QChar c : font.text(glyph.code)) {
                skipSoftHyphens();
                if (at == typed.size() || (c != typed.at(at) && !(c.isSpace() && typed.at(at).isSpace())))
                    return false;
                ++at;
            }
        }
        skipSoftHyphens();
        return at == typed.size();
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
                                       const QList<qsizetype> &wordOf, const QStringList &words)
    {
        QList<QPointF> positions;
        QPointF at;
        for (const Glyph &glyph : glyphs) {
            const QList<QByteArray> operands = content.sliced(glyph.begin, glyph.end - glyph.begin).split(' ');
            at += QPointF(operands.value(0).toDouble(), operands.value(1).toDouble());
            positions.append(at);
        }
        QByteArray lines;
        QPointF written;
        for (qsizetype i = glyphs.size() - 1; i >= 0; --i) {
            const qsizetype word = wordOf.at(i);
            if (word >= 0 && (i + 1 == glyphs.size() || wordOf.at(i + 1) != word))
                lines += span(reversed(words.at(word))) + '\n';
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
