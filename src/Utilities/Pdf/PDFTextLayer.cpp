#include "PDFTextLayer.h"

#include "GlyphNames.h"
#include "QpdfMemoryDocument.h"
#include "ReadingOrder.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>

namespace PDFTextLayer {

namespace {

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
    const auto dropped = [](QChar c) { return c == QChar::SoftHyphen || isDirectionMark(c); };
    if (std::any_of(text.cbegin(), text.cend(), dropped))
        text.removeIf(dropped);
    return text;
}

bool holdsRightToLeftLetter(const QString &text)
{
    const QList<uint> codes = text.toUcs4();
    return std::any_of(codes.cbegin(), codes.cend(), [](uint c) { return ReadingOrder::startsRightToLeft(c); });
}

// A character that shows nothing of its own: a variation selector, a
// flag's tag, a joiner.
bool showsNothing(uint c)
{
    return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0xE0000 && c <= 0xE007F)
        || (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0x034F || c == 0xFEFF;
}

// One glyph Qt drew, "x y Td <code> Tj", and where its line stands.
struct Glyph {
    uint code;
    qsizetype begin;
    qsizetype end;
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
        // Where an insertion and a replacement start together, the insertion goes first.
        std::stable_sort(m_edits.begin(), m_edits.end(), [](const Edit &a, const Edit &b) {
            return a.begin != b.begin ? a.begin < b.begin : (a.end == a.begin && b.end != b.begin);
        });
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

// One "BT … ET" text object: where it stands, with its newline, the font it
// selects (an index into the document's fonts, -1 for none that is read) at
// its size, its glyphs, without a fake bold's second pass, and the colour
// it fills them with: the last one set before it, none for a pattern.
struct TextObject {
    qsizetype begin = 0;
    qsizetype end = 0;
    int font = -1;
    double size = 0;
    QList<Glyph> glyphs;
    std::optional<QColor> fill;
};

// A line that sets a colour by its red, green and blue.
struct ColourLine {
    qsizetype begin;
    qsizetype end;
    QColor colour;
};

enum class Paint { none, fill, stroke };

// What an "… r g b scn" (fill) or "r g b SCN" (stroke) line paints and in
// which colour; no colour for a pattern's.
std::pair<Paint, std::optional<QColor>> colourSet(QByteArrayView line)
{
    const Paint paint = line.endsWith(" scn") ? Paint::fill : line.endsWith(" SCN") ? Paint::stroke : Paint::none;
    if (paint == Paint::none)
        return {paint, std::nullopt};
    // The three operands before the operator, read from the right.
    float components[3];
    qsizetype end = line.size() - 4;
    for (int i = 2; i >= 0; --i) {
        if (end <= 0)
            return {paint, std::nullopt};
        const qsizetype begin = line.first(end).lastIndexOf(' ') + 1;
        const std::from_chars_result read = std::from_chars(line.data() + begin, line.data() + end, components[i]);
        if (read.ec != std::errc() || read.ptr != line.data() + end || components[i] < 0 || components[i] > 1)
            return {paint, std::nullopt};
        end = begin - 1;
    }
    return {paint, QColor::fromRgbF(components[0], components[1], components[2])};
}

bool sameColour(const QColor &a, const QColor &b)
{
    const QRgba64 x = a.rgba64();
    const QRgba64 y = b.rgba64();
    return x.red() == y.red() && x.green() == y.green() && x.blue() == y.blue();
}

// Qt's content stream read as text objects, and the colours it sets. Qt
// writes an operator a line, a text object's glyphs one "x y Td <code> Tj"
// each, and a fake bold's second pass of the same glyphs in a span of its
// own after them.
QList<TextObject> textObjects(const QByteArray &content, const std::function<int(QByteArrayView font)> &fontIndex,
                              QList<ColourLine> &colours)
{
    QList<TextObject> objects;
    bool inText = false;
    bool secondPass = false;
    std::optional<QColor> fill;
    for (qsizetype at = 0; at < content.size();) {
        qsizetype end = content.indexOf('\n', at);
        if (end < 0)
            end = content.size();
        const QByteArrayView line(content.constData() + at, end - at);
        if (line == "BT") {
            objects.append(TextObject());
            objects.last().begin = at;
            objects.last().fill = fill;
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
        } else if (!inText) {
            const auto [paint, colour] = colourSet(line);
            if (paint == Paint::fill)
                fill = colour;
            if (colour)
                colours.append({at, end, *colour});
        }
        at = end + 1;
    }
    // An object left open keeps its text.
    if (inText)
        objects.removeLast();
    return objects;
}

// A page's content stream as Qt wrote it, read into text objects.
struct PageText {
    qpdf_oh contents;
    QByteArray content;
    QList<TextObject> objects;
    QList<ColourLine> colours;
    // The runs drawn on the page; null where none were recorded.
    const QList<DrawnTextRun> *drawn = nullptr;
    // The run each object was drawn for; null where none is known.
    QList<const DrawnTextRun *> runs;
};

// A run's glyphs in words, parted at the spaces the map names (wordOf -1
// for a space; a space that takes no room, a joiner or mark drawn as one,
// is part of its word and reads as nothing), lined up with the words typed;
// where they do not line up, the run is one word.
struct Words {
    QList<qsizetype> wordOf;
    // Per glyph: a space that takes no room, part of its word.
    QList<bool> noRoom;
    // Per word: as the map names it, as typed (any space a space), and as
    // typed exactly.
    QStringList read;
    QStringList typed;
    QStringList shown;
    QList<bool> stacked;
    bool anyStacked = false;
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
            PageText text{contents, std::move(*content), {}, {}, i < drawn.size() ? &drawn.at(i) : nullptr, {}};
            text.objects = textObjects(text.content, fontOfName, text.colours);
            text.runs = pairedRuns(text);
            gatherNames(text);
            pages.append(std::move(text));
        }
        for (GlyphNames &font : m_fonts)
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
            m_fonts.append(GlyphNames(*cmap));
            m_maps.append(map);
        }
        m_fontOfObject.insert(id, index);
        return index;
    }

    // The run each of the page's objects was drawn for: the one whose
    // number the colour it is filled with carries (DrawnTextRecorder). An object
    // drawn in no run's colour keeps the text Qt gave it; on a page of more
    // runs than colours tell apart, every object does.
    static QList<const DrawnTextRun *> pairedRuns(const PageText &page)
    {
        QList<const DrawnTextRun *> paired(page.objects.size(), nullptr);
        if (!page.drawn || page.drawn->size() > DrawnTextRecorder::markedRuns)
            return paired;
        QList<bool> taken(page.drawn->size(), false);
        for (qsizetype k = 0; k < page.objects.size(); ++k) {
            const std::optional<QColor> &fill = page.objects.at(k).fill;
            const qsizetype number = fill ? DrawnTextRecorder::markedRun(*fill) : -1;
            if (number < 0 || number >= page.drawn->size() || taken.at(number)
                || !sameColour(*fill, DrawnTextRecorder::markedColour(page.drawn->at(number).colour, number)))
                continue;
            paired[k] = &page.drawn->at(number);
            taken[number] = true;
        }
        return paired;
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
            GlyphNames &font = m_fonts[object.font];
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
    // each run's colour given back, right-to-left stretches of lines put in
    // the order readers read them back in, and left-to-right words that
    // read otherwise than typed marked with their text.
    ContentEdits marks(const PageText &page) const
    {
        ContentEdits edits;
        restoreColours(page, edits);
        hideTransparentText(page, edits);
        const QStringList texts = typedTexts(page);
        QList<bool> inStretch(page.objects.size(), false);
        if (std::any_of(page.runs.cbegin(), page.runs.cend(), [](const DrawnTextRun *run) { return run && run->rightToLeft; })) {
            qsizetype leftToRight = 0;
            qsizetype rightToLeft = 0;
            for (const QString &text : texts)
                ReadingOrder::countLetters(text, leftToRight, rightToLeft);
            markStretches(page, texts, ReadingOrder::readsLeftToRight(leftToRight, rightToLeft), edits, inStretch);
        }
        for (qsizetype k = 0; k < page.objects.size(); ++k) {
            const TextObject &object = page.objects.at(k);
            const DrawnTextRun *run = page.runs.at(k);
            if (!run || inStretch.at(k) || object.glyphs.isEmpty())
                continue;
            if (run->hidden) {
                edits.replace(object.begin, object.end, {});
            } else if (texts.at(k).isEmpty()) {
                // Its text went with the run before it.
                edits.insert(object.glyphs.first().begin, span(QString()) + '\n');
                edits.insert(object.glyphs.last().end, "\nEMC");
            } else {
                markLeftToRight(page, object, texts.at(k), edits);
            }
        }
        return edits;
    }

    // The text each object copies out as: its run's, without the marks that
    // only order it. Characters that show nothing (variation selectors, a
    // flag's tags, joiners) starting a left-to-right run go with the run
    // before it on its line: they belong to its last character, and drawn
    // as glyphs of no width they would take the room readers find between
    // words.
    static QStringList typedTexts(const PageText &page)
    {
        QStringList texts(page.objects.size());
        qsizetype previous = -1;
        for (qsizetype k = 0; k < page.objects.size(); ++k) {
            const DrawnTextRun *run = page.runs.at(k);
            if (!run || run->hidden)
                continue;
            texts[k] = copiedText(run->text);
            const DrawnTextRun *before = previous >= 0 ? page.runs.at(previous) : nullptr;
            if (before && !before->rightToLeft && !run->rightToLeft && onOneLine(*before, *run)) {
                const QList<uint> codes = texts.at(k).toUcs4();
                const auto shows = std::find_if_not(codes.cbegin(), codes.cend(), showsNothing) - codes.cbegin();
                texts[previous] += QString::fromUcs4(reinterpret_cast<const char32_t *>(codes.constData()), shows);
                texts[k] = QString::fromUcs4(reinterpret_cast<const char32_t *>(codes.constData()) + shows, codes.size() - shows);
            }
            previous = k;
        }
        return texts;
    }

    // Text a note holds in a fully transparent colour (hidden) is painted
    // with no opacity; a reader or printer that ignores opacity would show
    // it. Its objects draw their glyphs invisibly too: they still copy out.
    // Qt puts each object in a graphics state of its own, which the mode
    // goes with.
    static void hideTransparentText(const PageText &page, ContentEdits &edits)
    {
        for (qsizetype k = 0; k < page.objects.size(); ++k) {
            const DrawnTextRun *run = page.runs.at(k);
            // After its "BT" line.
            if (run && run->colour.alpha() == 0)
                edits.insert(page.objects.at(k).begin + 3, "3 Tr\n");
        }
    }

    // Each run is drawn in a colour that carries its number: the colour it
    // has is given back, to its text and wherever else it was set.
    static void restoreColours(const PageText &page, ContentEdits &edits)
    {
        if (!page.drawn || page.drawn->size() > DrawnTextRecorder::markedRuns)
            return;
        for (const ColourLine &line : page.colours) {
            const qsizetype number = DrawnTextRecorder::markedRun(line.colour);
            if (number >= page.drawn->size())
                continue;
            const QColor &own = page.drawn->at(number).colour;
            if (!sameColour(line.colour, DrawnTextRecorder::markedColour(own, number)) || sameColour(line.colour, own))
                continue;
            const QByteArrayView text(page.content.constData() + line.begin, line.end - line.begin);
            qsizetype operands = text.size() - 4;
            for (int i = 0; i < 3; ++i)
                operands = text.first(operands).lastIndexOf(' ');
            const QColor rgb = own.toRgb();
            QByteArray restored = text.first(operands + 1).toByteArray();
            for (const float component : {rgb.redF(), rgb.greenF(), rgb.blueF()})
                restored += QByteArray::number(double(component), 'f', 6) + ' ';
            edits.replace(line.begin, line.end, restored + text.last(3).toByteArray());
        }
    }

    // Poppler, and readers like it, take a glyph that starts where the one
    // before it starts, or left of it, for a copy of it or the start of
    // another word, and a mark drawn over its letter's end for one too: a
    // word with such a glyph says what it reads.
    QList<bool> stackedGlyphs(const TextObject &object, const QList<QPointF> &at) const
    {
        const double near = 0.1 * (object.size > 0 ? object.size : 1);
        QList<bool> stacked;
        stacked.reserve(object.glyphs.size());
        for (qsizetype i = 0; i < object.glyphs.size(); ++i) {
            stacked.append((i > 0 && at.at(i).x() - at.at(i - 1).x() < near)
                           || (object.font >= 0 && isMark(m_fonts.at(object.font).text(object.glyphs.at(i).code))));
        }
        return stacked;
    }

    Words words(const TextObject &object, const QList<QPointF> &at, const QList<bool> &stacked, bool rightToLeft,
                const QString &text) const
    {
        Words words;
        const double near = 0.1 * (object.size > 0 ? object.size : 1);
        words.read = QStringList{QString()};
        words.stacked = {false};
        for (qsizetype i = 0; i < object.glyphs.size(); ++i) {
            static const QString none;
            const QString &name = object.font < 0 ? none : m_fonts.at(object.font).text(object.glyphs.at(i).code);
            const bool space = name.size() == 1 && name.front().isSpace();
            const bool noRoom = space && takesNoRoom(at, i, near, rightToLeft, text);
            words.noRoom.append(noRoom);
            if (noRoom) {
                words.wordOf.append(words.read.size() - 1);
            } else if (space) {
                words.wordOf.append(-1);
                words.read.append(QString());
                words.stacked.append(false);
            } else {
                words.wordOf.append(words.read.size() - 1);
                words.read.last() += spaced(name);
                words.stacked.last() = words.stacked.last() || stacked.at(i);
            }
            words.anyStacked = words.anyStacked || stacked.at(i);
        }
        const QString typed = spaced(text);
        words.typed = typed.split(u' ');
        if (words.typed.size() != words.read.size()) {
            words.typed = {typed};
            words.read = {words.read.join(u' ')};
            words.stacked = {words.anyStacked};
            words.wordOf.fill(0);
        }
        for (qsizetype w = 0, from = 0; w < words.typed.size(); from += words.typed.at(w).size() + 1, ++w)
            words.shown.append(text.sliced(from, words.typed.at(w).size()));
        return words;
    }

    // A left-to-right run: where its glyphs, as the map names them, give
    // other text than it holds, or stack, each word that does is marked with
    // its own text.
    void markLeftToRight(const PageText &page, const TextObject &object, const QString &text, ContentEdits &edits) const
    {
        const QList<QPointF> at = positions(page.content, object.glyphs);
        const QList<bool> stacked = stackedGlyphs(object, at);
        const bool anyStacked = std::find(stacked.cbegin(), stacked.cend(), true) != stacked.cend();
        if (!anyStacked && readsAsTyped(object, text))
            return;
        const Words layout = words(object, at, stacked, false, text);
        if (!anyStacked && layout.read.join(u' ') == spaced(text))
            return;
        QList<bool> marked;
        for (qsizetype w = 0; w < layout.typed.size(); ++w)
            marked.append(layout.stacked.at(w) || layout.read.at(w) != layout.typed.at(w));
        markWords(edits, object.glyphs, layout, marked, layout.shown);
    }

    // Whether two runs drawn one after the other stand on one line: fonts
    // of other scripts, and a list's number, sit a little off its baseline.
    static bool onOneLine(const DrawnTextRun &a, const DrawnTextRun &b)
    {
        return std::abs(a.origin.y() - b.origin.y()) <= 0.3 * std::min(a.height, b.height);
    }

    enum class Kind { rightToLeft, number, neutral, leftToRight };

    // How a run stands in a right-to-left stretch: a number shown left to
    // right among right-to-left runs, or at their edge, is one of them, and
    // so is a picture of signs between them (an emoji). Signs Qt draws left
    // to right beside right-to-left text stand outside it: its paragraph
    // reads left to right, and a bracket paired with one outside stays there.
    static Kind kindOf(const DrawnTextRun &run, const QString &text)
    {
        if (run.rightToLeft)
            return Kind::rightToLeft;
        qsizetype leftToRight = 0;
        qsizetype rightToLeft = 0;
        ReadingOrder::countLetters(text, leftToRight, rightToLeft);
        if (leftToRight > 0 || rightToLeft > 0)
            return Kind::leftToRight;
        const QList<uint> codes = text.toUcs4();
        if (std::any_of(codes.cbegin(), codes.cend(),
                        [](uint c) { return QChar::direction(c) == QChar::DirEN || QChar::direction(c) == QChar::DirAN; }))
            return Kind::number;
        return run.standIn ? Kind::neutral : Kind::leftToRight;
    }

    // The right-to-left stretches of the page's lines (runs drawn one after
    // another on one baseline, taken left to right), each run's words marked
    // with the text that makes readers put the stretch in the order it
    // reads (ReadingOrder::placeTexts).
    void markStretches(const PageText &page, const QStringList &texts, bool leftToRightPage, ContentEdits &edits,
                       QList<bool> &inStretch) const
    {
        QList<qsizetype> line;
        const auto kind = [&](qsizetype at) { return kindOf(*page.runs.at(line.at(at)), texts.at(line.at(at))); };
        const auto lineEnds = [&] {
            if (std::none_of(line.cbegin(), line.cend(), [&](qsizetype k) { return page.runs.at(k)->rightToLeft; })) {
                line.clear();
                return;
            }
            std::stable_sort(line.begin(), line.end(),
                             [&](qsizetype a, qsizetype b) { return page.runs.at(a)->origin.x() < page.runs.at(b)->origin.x(); });
            // A sign shown right to left beside left-to-right words, and no
            // right-to-left letter about it: the paragraph reads right to
            // left, and the whole line is one stretch.
            for (qsizetype i = 0; i < line.size(); ++i) {
                if (!page.runs.at(line.at(i))->rightToLeft || holdsRightToLeftLetter(texts.at(line.at(i))))
                    continue;
                if ((i > 0 && kind(i - 1) == Kind::leftToRight) || (i + 1 < line.size() && kind(i + 1) == Kind::leftToRight)) {
                    markStretch(page, texts, line, leftToRightPage, {true, true}, edits, inStretch);
                    line.clear();
                    return;
                }
            }
            for (qsizetype first = 0; first < line.size();) {
                qsizetype last = first;
                while (last < line.size() && kind(last) != Kind::leftToRight)
                    ++last;
                // Neutral signs at a stretch's edge are the left-to-right text's beside it.
                qsizetype from = first;
                qsizetype to = last;
                while (from < to && kind(from) == Kind::neutral)
                    ++from;
                while (to > from && kind(to - 1) == Kind::neutral)
                    --to;
                const bool rightToLeft = std::any_of(line.cbegin() + from, line.cbegin() + to, [&](qsizetype k) {
                    return page.runs.at(k)->rightToLeft;
                });
                if (rightToLeft)
                    markStretch(page, texts, line.mid(from, to - from), leftToRightPage, {from == 0, to == line.size()},
                                edits, inStretch);
                first = std::max(last, first + 1);
            }
            line.clear();
        };
        for (qsizetype k = 0; k < page.objects.size(); ++k) {
            const DrawnTextRun *run = page.runs.at(k);
            if (!run || run->hidden || page.objects.at(k).glyphs.isEmpty() || texts.at(k).isEmpty())
                continue;
            if (!line.isEmpty() && !onOneLine(*page.runs.at(line.last()), *run))
                lineEnds();
            line.append(k);
        }
        lineEnds();
    }

    // Which ends of a stretch are its line's.
    struct LineEnds {
        bool left;
        bool right;
    };

    // One stretch: its objects, left to right, each word marked with its
    // place's text. Where that leaves a place without text inside the line
    // (readers would find a gap there and part the line), one span over the
    // whole stretch holds its text, when its objects were drawn left to right.
    void markStretch(const PageText &page, const QStringList &texts, const QList<qsizetype> &stretch,
                     bool leftToRightPage, LineEnds lineEnds, ContentEdits &edits, QList<bool> &inStretch) const
    {
        QList<ReadingOrder::Run> runs;
        QList<Words> layouts;
        for (qsizetype i = 0; i < stretch.size(); ++i) {
            const TextObject &object = page.objects.at(stretch.at(i));
            const DrawnTextRun &run = *page.runs.at(stretch.at(i));
            const QList<QPointF> at = positions(page.content, object.glyphs);
            layouts.append(words(object, at, stackedGlyphs(object, at), run.rightToLeft, texts.at(stretch.at(i))));
            const Words &layout = layouts.last();
            // Its words with glyphs, in the order they show: drawn from the
            // right where the run reads right to left.
            QList<bool> drawn(layout.typed.size(), false);
            for (const qsizetype word : layout.wordOf) {
                if (word >= 0)
                    drawn[word] = true;
            }
            ReadingOrder::Run entry;
            entry.text = layout.typed.join(u' ');
            entry.rightToLeft = run.rightToLeft;
            entry.places = int(std::count(drawn.cbegin(), drawn.cend(), true));
            entry.placeOfWord = QList<int>(layout.typed.size(), -1);
            for (qsizetype w = 0, shown = 0; w < layout.typed.size(); ++w) {
                if (drawn.at(w))
                    entry.placeOfWord[w] = run.rightToLeft ? entry.places - 1 - int(shown++) : int(shown++);
            }
            // Readers part words a tenth of their size apart.
            if (i > 0) {
                const DrawnTextRun &left = *page.runs.at(stretch.at(i - 1));
                const double gap = run.origin.x() - (left.origin.x() + left.width);
                entry.apart = gap > 0.1 * std::max(left.height, run.height);
            }
            runs.append(entry);
        }
        const QList<QStringList> placeTexts = ReadingOrder::placeTexts(runs, leftToRightPage);
        QList<bool> given;
        for (const QStringList &run : placeTexts) {
            for (const QString &text : run)
                given.append(!text.isEmpty());
        }
        const auto first = std::find(given.cbegin(), given.cend(), true);
        const auto last = std::find(given.crbegin(), given.crend(), true).base();
        const bool gap = first == given.cend() || std::find(first, last, false) != last
            || (first != given.cbegin() && !lineEnds.left) || (last != given.cend() && !lineEnds.right);
        const bool whole = gap && std::is_sorted(stretch.cbegin(), stretch.cend());
        for (qsizetype i = 0; i < stretch.size(); ++i) {
            const TextObject &object = page.objects.at(stretch.at(i));
            Words layout = layouts.at(i);
            QStringList wordTexts;
            if (whole) {
                layout.wordOf.fill(-1);
            } else {
                for (qsizetype w = 0; w < layout.typed.size(); ++w) {
                    const int place = runs.at(i).placeOfWord.at(w);
                    wordTexts.append(place >= 0 ? placeTexts.at(i).at(place) : QString());
                }
            }
            if (runs.at(i).rightToLeft) {
                const QList<QPointF> at = positions(page.content, object.glyphs);
                edits.replace(object.glyphs.first().begin, object.glyphs.last().end,
                              shownRightToLeft(page.content, object.glyphs, at, layout.wordOf, wordTexts));
            } else if (!whole) {
                markWords(edits, object.glyphs, layout, QList<bool>(wordTexts.size(), true), wordTexts);
            }
            inStretch[stretch.at(i)] = true;
        }
        if (whole) {
            // Readers place a span's text by the state its end is read in:
            // it ends in the last object's, its font still set.
            edits.insert(page.objects.at(stretch.first()).begin, span(ReadingOrder::stretchText(runs, leftToRightPage)) + '\n');
            edits.insert(page.objects.at(stretch.last()).end, "EMC\n");
        }
    }

    // Whether the object's glyphs, named as the map names them, give the
    // run's text (any space reading as a space).
    bool readsAsTyped(const TextObject &object, const QString &typed) const
    {
        if (object.font < 0)
            return false;
        const GlyphNames &font = m_fonts.at(object.font);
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

    static QByteArray span(const QString &text)
    {
        return "/Span << /ActualText <FEFF" + toUtf16Hex(text) + "> >> BDC";
    }

    // Each marked word's glyphs in a span of its text; spaces of no room at
    // a word's end are left out, as readers take a span to end where its
    // last glyph's width does.
    static void markWords(ContentEdits &edits, const QList<Glyph> &glyphs, const Words &layout,
                          const QList<bool> &marked, const QStringList &words)
    {
        for (qsizetype i = 0; i < glyphs.size();) {
            const qsizetype word = layout.wordOf.at(i);
            qsizetype end = i + 1;
            while (end < glyphs.size() && layout.wordOf.at(end) == word)
                ++end;
            if (word >= 0 && marked.at(word)) {
                qsizetype last = end - 1;
                while (last > i && layout.noRoom.at(last))
                    --last;
                edits.insert(glyphs.at(i).begin, span(words.at(word)) + '\n');
                edits.insert(glyphs.at(last).end, "\nEMC");
            }
            i = end;
        }
    }

    // A right-to-left run's glyph lines again, in the order they show (Qt
    // draws them from the right, and a reader taking them so finds each
    // letter a word of its own and each mark another), every word marked
    // with its text. Each move is counted from where the one before ends.
    static QByteArray shownRightToLeft(const QByteArray &content, const QList<Glyph> &glyphs,
                                       const QList<QPointF> &positions, const QList<qsizetype> &wordOf,
                                       const QStringList &words)
    {
        QByteArray lines;
        QPointF written;
        for (qsizetype i = glyphs.size() - 1; i >= 0; --i) {
            const qsizetype word = wordOf.at(i);
            if (word >= 0 && (i + 1 == glyphs.size() || wordOf.at(i + 1) != word))
                lines += span(words.at(word)) + '\n';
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
    QList<GlyphNames> m_fonts;
    QList<qpdf_oh> m_maps;
    QHash<int, int> m_fontOfObject;
};

} // namespace

bool putPlainText(QpdfMemoryDocument &document, const DrawnTextPages &drawn)
{
    return document.isRead() && TextLayer(document).putRight(drawn);
}

} // namespace PDFTextLayer
