#include "PDFTextLayer.h"

#include "QpdfMemoryDocument.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <cstdlib>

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

QString plainForm(const QString &text)
{
    const QList<uint> codes = text.toUcs4();
    for (const uint c : codes) {
        if (isPresentationForm(c))
            return text.normalized(QString::NormalizationForm_KC);
    }
    return text;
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
            unsigned char *buffer = nullptr;
            size_t length = 0;
            QPDF_BOOL filtered = QPDF_FALSE;
            if (qpdf_oh_get_stream_data(m_data, map, qpdf_dl_generalized, &filtered, &buffer, &length) & QPDF_ERRORS)
                return false;
            const QByteArray cmap(reinterpret_cast<const char *>(buffer), qsizetype(length));
            std::free(buffer);
            if (!filtered)
                continue;
            const QByteArray plain = rewritten(cmap);
            if (plain.isNull())
                continue;
            qpdf_oh_replace_stream_data(m_data, map, reinterpret_cast<const unsigned char *>(plain.constData()),
                                        size_t(plain.size()), qpdf_oh_new_null(m_data), qpdf_oh_new_null(m_data));
            changed = true;
        }
        return changed && !qpdf_has_error(m_data);
    }
};

} // namespace

QByteArray withPlainCharacterMaps(const QByteArray &pdf)
{
    Document document(pdf);
    if (!document.rewriteMaps())
        return pdf;
    const std::optional<QByteArray> result = document.written(QpdfMemoryDocument::Streams::compressed);
    return result && !result->isEmpty() ? *result : pdf;
}

} // namespace PDFTextLayer
