#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <vector>

// Blocks whose characters are other forms of characters elsewhere (CJK
// radicals and compatibility ideographs, presentation forms); text typed by
// people hardly ever holds them, but a font's map may name a glyph by them.
bool isLookAlike(char32_t c);

// Text as the big-endian UTF-16 hex digits a PDF string takes.
QByteArray toUtf16Hex(const QString &text);

// A font's ToUnicode map, and the text readers that take no text from the
// page's spans find for each of its codes: the text most runs drew it for
// where a run shows that plainly, else the map's in its plain form. What a
// run copies out as is its own text (PDFTextLayer), whatever its glyphs'
// codes are named here.
class GlyphNames {
public:
    explicit GlyphNames(const QByteArray &cmap);

    const QString &text(uint code) const;

    // Names nothing a reader could use, or names a look-alike of what was
    // typed. Code 0 is the font's missing glyph, drawn for whatever it lacks.
    bool isUnnamed(uint code) const { return code != 0 && (code >= m_unnamed.size() || m_unnamed[code]); }

    void vote(uint code, const QString &typed) { ++m_votes[code][typed]; }
    // Each voted code takes the text most runs drew it for.
    void settleVotes();

    // The map with its sections written again as bfchar entries, when any
    // code's text changed; else null.
    QByteArray rewritten() const;

private:
    struct Mapping {
        uint code;
        QString text;
    };
    static QList<Mapping> mappings(const QByteArray &cmap, qsizetype &first, qsizetype &last);
    void name(uint code, const QString &text);

    QByteArray m_cmap;
    QList<Mapping> m_mappings;
    qsizetype m_first = -1;
    qsizetype m_last = -1;
    std::vector<QString> m_names;
    std::vector<bool> m_unnamed;
    QHash<uint, QHash<QString, int>> m_votes;
};
