/*
 * Turns a font's ToUnicode map into one text per code, corrects those texts and writes the map out
 * again. The constructor parses the map and names each code by the plain form of its text. Votes
 * then gather per code, and settleVotes() puts the winning text over the map's. rewritten()
 * compares the names with the parsed texts, so it has to run after settleVotes(): a voted code the
 * map lacks has no name before that.
 */
#include "GlyphNames.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// Joins the bytes in pairs, high byte first: "00660069" gives "fi". A byte left without a partner
// is dropped, and empty hex gives empty text.
QString fromUtf16Hex(QByteArrayView hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex.toByteArray());
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1]))));
    return text;
}

// Works on code points, since turning UTF-16 units around would swap the halves of a surrogate
// pair.
QString reversed(const QString &text)
{
    QList<uint> codes = text.toUcs4();
    std::reverse(codes.begin(), codes.end());
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codes.constData()), codes.size());
}

bool holdsLookAlike(const QString &text)
{
    const QList<uint> codes = text.toUcs4();
    return std::any_of(codes.cbegin(), codes.cend(), isLookAlike);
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
    // Other text must not reach the normalisation below, which would also turn "²" into "2".
    if (!holdsLookAlike(text))
        return text;
    // The ligature U+FB01 becomes "fi" and stays in that order. U+FEFB becomes lam, alef and is
    // turned round to alef, lam.
    const QString plain = text.normalized(QString::NormalizationForm_KC);
    const QChar::Direction direction = plain.isEmpty() ? QChar::DirL : QChar::direction(plain.toUcs4().constFirst());
    return direction == QChar::DirR || direction == QChar::DirAL ? reversed(plain) : plain;
}

} // namespace

// Takes a whole code point, because the last range lies above U+FFFF and one UTF-16 unit could not
// reach it. The bounds are inclusive; U+FE00 to U+FE6F is left out, while U+FEFF counts.
bool isLookAlike(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFB00 && c <= 0xFDFF)
        || (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x2F800 && c <= 0x2FA1F);
}

// The inverse of fromUtf16Hex(): "A" gives "0041", and U+1F600 gives its surrogate pair,
// "D83DDE00".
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

GlyphNames::GlyphNames(const QByteArray &cmap) : m_cmap(cmap)
{
    // The texts are kept as parsed, beside the names, so that rewritten() can tell what changed.
    // When the map lists a code twice, the later entry names it.
    m_mappings = mappings(cmap, m_first, m_last);
    for (const Mapping &mapping : std::as_const(m_mappings))
        name(mapping.code, plainForm(mapping.text));
}

const QString &GlyphNames::text(uint code) const
{
    // Static, so that the returned reference outlives the call. A reference into m_names lasts
    // only until name() next changes the list.
    static const QString none;
    return code < m_names.size() ? m_names[code] : none;
}

void GlyphNames::settleVotes()
{
    // A look-alike only where no run drew the code for anything else.
    const auto better = [](const QString &a, int aVotes, const QString &b, int bVotes) {
        const bool aPlain = !holdsLookAlike(a);
        const bool bPlain = !holdsLookAlike(b);
        // Plainness outranks the count: "fi" with one vote beats U+FB01 with five.
        if (aPlain != bPlain)
            return aPlain;
        // Equal votes go to the smaller string, so the winner does not hang on the hash's unstable
        // order.
        return aVotes != bVotes ? aVotes > bVotes : a < b;
    };
    for (auto code = m_votes.cbegin(); code != m_votes.cend(); ++code) {
        const QString *best = nullptr;
        int most = 0;
        for (auto typed = code->cbegin(); typed != code->cend(); ++typed) {
            if (!best || better(typed.key(), typed.value(), *best, most)) {
                best = &typed.key();
                most = typed.value();
            }
        }
        if (best)
            name(code.key(), *best);
    }
}

QByteArray GlyphNames::rewritten() const
{
    if (m_first < 0)
        return {};
    QList<Mapping> all;
    bool changed = false;
    for (const Mapping &mapping : m_mappings) {
        all.append({mapping.code, text(mapping.code)});
        // A plain form that differs from the map's text counts as a change even without votes.
        changed = changed || all.last().text != mapping.text;
    }
    // Voted codes the map never listed are added after its own.
    for (auto code = m_votes.cbegin(); code != m_votes.cend(); ++code) {
        if (std::none_of(m_mappings.cbegin(), m_mappings.cend(), [&](const Mapping &m) { return m.code == code.key(); })) {
            all.append({code.key(), text(code.key())});
            changed = true;
        }
    }
    if (!changed)
        return {};
    QByteArray sections;
    // A bfchar section may hold at most 100 entries, so 250 mappings become sections of 100, 100
    // and 50.
    for (qsizetype i = 0; i < all.size(); i += 100) {
        const qsizetype count = std::min<qsizetype>(100, all.size() - i);
        sections += QByteArray::number(count) + " beginbfchar\n";
        for (qsizetype j = i; j < i + count; ++j) {
            sections += '<' + QByteArray::number(all.at(j).code, 16).toUpper().rightJustified(4, '0') + "> <"
                + toUtf16Hex(all.at(j).text) + ">\n";
        }
        sections += "endbfchar\n";
    }
    // The new sections replace the whole span from the first old section to the end of the last,
    // with whatever stood between them.
    return m_cmap.left(m_first) + sections + m_cmap.mid(m_last);
}

// The bfchar and bfrange sections of a ToUnicode map, as single mappings,
// with where the sections begin and end. Empty when the map holds nothing
// this reads.
QList<GlyphNames::Mapping> GlyphNames::mappings(const QByteArray &cmap, qsizetype &first, qsizetype &last)
{
    // The back reference makes a section end with the keyword it began with. The count in front
    // belongs to the match, so it is cut out together with the section.
    static const QRegularExpression section(QStringLiteral(R"((\d+)\s+begin(bfchar|bfrange)\s(.*?)end\2)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression token(QStringLiteral(R"(<([0-9A-Fa-f]*)>|\[|\])"));
    // Latin-1 gives one character per byte, so match positions are also byte offsets into the map,
    // as rewritten() needs.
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
            // The limit keeps a broken range from filling the list with billions of entries.
            if (end < start || end - start > 0xFFFF)
                return {};
            // An array gives each code its own text: 5 to 7 with [<0041> <0042>] names 5 "A" and 6
            // "B" and leaves 7 out. Surplus items are skipped up to the bracket.
            if (tokens.at(i + 2) == u"[") {
                qsizetype at = i + 3;
                for (uint code = start; code <= end && at < tokens.size() && tokens.at(at) != u"]"; ++code, ++at)
                    found.append({code, fromUtf16Hex(hexOf(at))});
                while (at < tokens.size() && tokens.at(at) != u"]")
                    ++at;
                i = at + 1;
            } else {
                // One text serves the whole range, its last UTF-16 unit counting up: 0x10 to 0x12
                // from <0041> gives "A", "B", "C".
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

void GlyphNames::name(uint code, const QString &text)
{
    if (code > 0xFFFF)
        return;
    // Both lists grow together, since isUnnamed() checks its bound on one and text() on the other.
    // Codes skipped over stay empty and unnamed.
    if (code >= m_names.size()) {
        m_names.resize(code + 1);
        m_unnamed.resize(code + 1, true);
    }
    m_names[code] = text;
    const QList<uint> codes = text.toUcs4();
    // One bad character spoils the whole text. A look-alike can still turn up after plainForm(),
    // as many CJK radicals have no compatibility form to fall back on.
    m_unnamed[code] = codes.isEmpty() || std::any_of(codes.cbegin(), codes.cend(), [](uint c) {
                          return c == 0 || c == 0xFFFD || isLookAlike(c);
                      });
}
