#include "PDFTextLayer.h"

#include "QpdfMemoryDocument.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

namespace PDFTextLayer {

namespace {

// Blocks whose characters are other forms of characters elsewhere; text
// typed by people hardly ever holds them.
bool isPresentationForm(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFB00 && c <= 0xFDFF)
        || (c >= 0xFE70 && c <= 0xFEFF);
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
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes.toHex().toUpper();
}

// The characters a presentation form stands for. Right-to-left glyphs are
// drawn, and read back, in the order they show: readers turn each run
// around, so a ligature of several such letters ("لا") names them in that
// order too.
QString plainForm(const QString &text)
{
    // A font's space is its tab too, and the tab comes first in its map.
    if (text == u"\t")
        return QStringLiteral(" ");
    const QList<uint> codes = text.toUcs4();
    if (std::none_of(codes.cbegin(), codes.cend(), isPresentationForm))
        return text;
    QList<uint> plain = text.normalized(QString::NormalizationForm_KC).toUcs4();
    const QChar::Direction direction = plain.isEmpty() ? QChar::DirL : QChar::direction(plain.first());
    if (direction == QChar::DirR || direction == QChar::DirAL)
        std::reverse(plain.begin(), plain.end());
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(plain.constData()), plain.size());
}

// One code of the map and the text it stands for.
struct Mapping {
    QByteArray code; // hex, as written
    QString text;
};

// The bfchar and bfrange sections of a ToUnicode map, as single mappings.
// Empty when the map holds nothing this reads.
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
        for (qsizetype i = 0; i < tokens.size();) {
            const auto hexOf = [&](qsizetype at) { return tokens.value(at).mid(1, tokens.value(at).size() - 2).toLatin1(); };
            if (!range) {
                if (i + 1 >= tokens.size())
                    return {};
                found.append({hexOf(i), fromUtf16Hex(hexOf(i + 1))});
                i += 2;
                continue;
            }
            if (i + 2 >= tokens.size())
                return {};
            const QByteArray startHex = hexOf(i);
            const uint start = startHex.toUInt(nullptr, 16);
            const uint end = hexOf(i + 1).toUInt(nullptr, 16);
            if (end < start || end - start > 0xFFFF)
                return {};
            const auto codeHex = [&](uint code) {
                return QByteArray::number(code, 16).toUpper().rightJustified(startHex.size(), '0');
            };
            if (tokens.at(i + 2) == u"[") {
                qsizetype at = i + 3;
                for (uint code = start; code <= end && at < tokens.size() && tokens.at(at) != u"]"; ++code, ++at)
                    found.append({codeHex(code), fromUtf16Hex(hexOf(at))});
                while (at < tokens.size() && tokens.at(at) != u"]")
                    ++at;
                i = at + 1;
            } else {
                QString base = fromUtf16Hex(hexOf(i + 2));
                for (uint code = start; code <= end && !base.isEmpty(); ++code) {
                    found.append({codeHex(code), base});
                    base.back() = QChar(char16_t(base.back().unicode() + 1));
                }
                i += 3;
            }
        }
    }
    return found;
}

// The map with its sections written again as bfchar entries, when any
// mapping changes; else null.
QByteArray rewritten(const QByteArray &cmap)
{
    qsizetype first = -1;
    qsizetype last = -1;
    QList<Mapping> all = mappings(cmap, first, last);
    bool changed = false;
    for (Mapping &mapping : all) {
        const QString plain = plainForm(mapping.text);
        changed = changed || plain != mapping.text;
        mapping.text = plain;
    }
    if (!changed || first < 0)
        return {};
    QByteArray sections;
    for (qsizetype i = 0; i < all.size(); i += 100) {
        const qsizetype count = std::min<qsizetype>(100, all.size() - i);
        sections += QByteArray::number(count) + " beginbfchar\n";
        for (qsizetype j = i; j < i + count; ++j)
            sections += '<' + all.at(j).code + "> <" + toUtf16Hex(all.at(j).text) + ">\n";
        sections += "endbfchar\n";
    }
    return cmap.left(first) + sections + cmap.mid(last);
}

// Each code of a ToUnicode map (hex, upper case) and its plain text.
QHash<QByteArray, QString> plainTextOfCodes(const QByteArray &cmap)
{
    qsizetype first = -1;
    qsizetype last = -1;
    QHash<QByteArray, QString> texts;
    for (const Mapping &mapping : mappings(cmap, first, last))
        texts.insert(mapping.code.toUpper(), plainForm(mapping.text));
    return texts;
}

// The font a "/F7 17 Tf ..." line selects; empty for any other line.
QByteArray fontOf(QByteArrayView line)
{
    const qsizetype operatorAt = line.indexOf(" Tf");
    if (!line.startsWith('/') || operatorAt < 0)
        return {};
    const qsizetype nameEnd = line.indexOf(' ');
    return line.first(nameEnd).toByteArray();
}

// The code an "x y Td <code> Tj" line shows, in upper case; empty for any other line.
QByteArray codeOf(QByteArrayView line)
{
    if (!line.endsWith("> Tj"))
        return {};
    const qsizetype open = line.lastIndexOf('<');
    if (open < 0 || !line.first(open).endsWith(" Td "))
        return {};
    return line.sliced(open + 1, line.size() - open - 5).toByteArray().toUpper();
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

// Qt's content stream with the glyphs of each text object that read
// otherwise than its run marked with the run's text, word by word where its
// spaces line up with the run's; null when nothing changes or the text
// objects are not one for each run. Qt writes an operator a line, a text
// object's glyphs one "x y Td <code> Tj" each, and a fake bold's second pass
// of the same glyphs in a span of its own after them.
QByteArray markedContent(const QByteArray &content, const QList<DrawnTextRun> &runs,
                         const std::function<QHash<QByteArray, QString>(const QByteArray &font)> &codesOf)
{
    struct Glyph {
        QByteArray code;
        qsizetype line;
    };
    struct TextObject {
        QByteArray font;
        QList<Glyph> glyphs;
    };
    const QList<QByteArray> lines = content.split('\n');
    QList<TextObject> objects;
    bool inText = false;
    bool secondPass = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (line == "BT") {
            objects.append(TextObject());
            inText = true;
            secondPass = false;
        } else if (line == "ET") {
            inText = false;
        } else if (inText && line.startsWith("/Span")) {
            secondPass = true;
        } else if (inText && !secondPass) {
            if (QByteArray code = codeOf(line); !code.isEmpty())
                objects.last().glyphs.append({code, i});
            else if (QByteArray font = fontOf(line); !font.isEmpty())
                objects.last().font = font;
        }
    }
    if (objects.size() != runs.size())
        return {};
    QHash<qsizetype, QByteArray> before;
    QSet<qsizetype> after;
    const auto mark = [&](const QList<Glyph> &glyphs, const QString &text) {
        before.insert(glyphs.first().line, "/Span << /ActualText <FEFF" + toUtf16Hex(text) + "> >> BDC");
        after.insert(glyphs.last().line);
    };
    for (qsizetype k = 0; k < objects.size(); ++k) {
        const TextObject &object = objects.at(k);
        const DrawnTextRun &run = runs.at(k);
        // Readers put right-to-left glyphs in reading order themselves.
        if (run.rightToLeft || object.glyphs.isEmpty() || run.text.isEmpty())
            continue;
        const QHash<QByteArray, QString> codes = codesOf(object.font);
        QString read;
        QList<QList<Glyph>> words{{}};
        for (const Glyph &glyph : object.glyphs) {
            const QString text = spaced(codes.value(glyph.code));
            read += text;
            if (text == u" ")
                words.append(QList<Glyph>());
            else
                words.last().append(glyph);
        }
        const QString typed = spaced(run.text);
        if (read == typed)
            continue;
        const QStringList typedWords = typed.split(u' ');
        if (typedWords.size() != words.size()) {
            mark(object.glyphs, run.text);
            continue;
        }
        for (qsizetype w = 0; w < words.size(); ++w) {
            QString wordRead;
            for (const Glyph &glyph : words.at(w))
                wordRead += codes.value(glyph.code);
            if (!words.at(w).isEmpty() && wordRead != typedWords.at(w))
                mark(words.at(w), typedWords.at(w));
        }
    }
    if (before.isEmpty())
        return {};
    QByteArray marked;
    marked.reserve(content.size() + before.size() * 64);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto span = before.constFind(i); span != before.constEnd())
            marked += *span + '\n';
        marked += lines.at(i);
        if (after.contains(i))
            marked += "\nEMC";
        if (i + 1 < lines.size())
            marked += '\n';
    }
    return marked;
}

class Document final : public QpdfMemoryDocument {
public:
    using QpdfMemoryDocument::QpdfMemoryDocument;

    // Rewrites every font's ToUnicode map that needs it; false when none did.
    bool rewriteMaps()
    {
        if (!isRead())
            return false;
        const qpdf_oh trailer = qpdf_get_trailer(m_data);
        const int size = qpdf_oh_get_int_value_as_int(m_data, qpdf_oh_get_key(m_data, trailer, "/Size"));
        QSet<int> done;
        bool changed = false;
        // Qt writes a handful of objects per page and font; fonts hold the maps.
        for (int id = 1; id < size && id < 1'000'000; ++id) {
            const qpdf_oh object = qpdf_get_object_by_id(m_data, id, 0);
            if (!qpdf_oh_is_dictionary(m_data, object) || !qpdf_oh_has_key(m_data, object, "/ToUnicode"))
                continue;
            const qpdf_oh map = qpdf_oh_get_key(m_data, object, "/ToUnicode");
            const int mapID = qpdf_oh_get_object_id(m_data, map);
            if (!qpdf_oh_is_stream(m_data, map) || done.contains(mapID))
                continue;
            done.insert(mapID);
            const std::optional<QByteArray> cmap = streamData(map);
            if (!cmap)
                continue;
            const QByteArray plain = rewritten(*cmap);
            if (plain.isNull())
                continue;
            qpdf_oh_replace_stream_data(m_data, map, reinterpret_cast<const unsigned char *>(plain.constData()),
                                        size_t(plain.size()), qpdf_oh_new_null(m_data), qpdf_oh_new_null(m_data));
            changed = true;
        }
        return changed && !qpdf_has_error(m_data);
    }

    // Marks the runs of each page whose glyphs read otherwise; false when
    // no page changed.
    bool markRuns(const DrawnTextPages &drawn)
    {
        if (!isRead())
            return false;
        const int pages = qpdf_get_num_pages(m_data);
        QHash<int, QHash<QByteArray, QString>> codesOfFont;
        bool changed = false;
        for (int i = 0; i < pages && i < drawn.size(); ++i) {
            const qpdf_oh page = qpdf_get_page_n(m_data, size_t(i));
            const qpdf_oh contents = qpdf_oh_get_key(m_data, page, "/Contents");
            const std::optional<QByteArray> content = streamData(contents);
            if (!content)
                continue;
            const qpdf_oh fonts = qpdf_oh_get_key(m_data, qpdf_oh_get_key(m_data, page, "/Resources"), "/Font");
            const auto codesOf = [&](const QByteArray &name) {
                const qpdf_oh font = qpdf_oh_get_key(m_data, fonts, name.constData());
                const int id = qpdf_oh_get_object_id(m_data, font);
                if (const auto known = codesOfFont.constFind(id); known != codesOfFont.constEnd())
                    return *known;
                const std::optional<QByteArray> cmap = streamData(qpdf_oh_get_key(m_data, font, "/ToUnicode"));
                return *codesOfFont.insert(id, cmap ? plainTextOfCodes(*cmap) : QHash<QByteArray, QString>());
            };
            const QByteArray marked = markedContent(*content, drawn.at(i), codesOf);
            if (marked.isNull())
                continue;
            qpdf_oh_replace_stream_data(m_data, contents, reinterpret_cast<const unsigned char *>(marked.constData()),
                                        size_t(marked.size()), qpdf_oh_new_null(m_data), qpdf_oh_new_null(m_data));
            changed = true;
        }
        return changed && !qpdf_has_error(m_data);
    }

private:
    // A stream's data with its filters undone; absent when it is no stream
    // or they cannot be.
    std::optional<QByteArray> streamData(qpdf_oh stream) const
    {
        if (!qpdf_oh_is_stream(m_data, stream))
            return std::nullopt;
        unsigned char *buffer = nullptr;
        size_t length = 0;
        QPDF_BOOL filtered = QPDF_FALSE;
        const bool failed = qpdf_oh_get_stream_data(m_data, stream, qpdf_dl_generalized, &filtered, &buffer, &length) & QPDF_ERRORS;
        const QByteArray data(reinterpret_cast<const char *>(buffer), qsizetype(length));
        std::free(buffer);
        if (failed || !filtered) {
            takeError();
            return std::nullopt;
        }
        return data;
    }
};

} // namespace

QByteArray withPlainText(const QByteArray &pdf, const DrawnTextPages &drawn)
{
    Document document(pdf);
    // Runs are read through the maps as they stood; marking comes first.
    const bool marked = document.markRuns(drawn);
    if (!document.rewriteMaps() && !marked)
        return pdf;
    const std::optional<QByteArray> result = document.written(QpdfMemoryDocument::Streams::compressed);
    return result && !result->isEmpty() ? *result : pdf;
}

} // namespace PDFTextLayer
