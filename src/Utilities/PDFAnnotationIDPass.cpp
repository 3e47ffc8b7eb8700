/*
 * Keeps an id on every annotation of a PDF, under idKey in the annotation's dictionary, and reads
 * those ids back page by page. An id can also arrive inside the annotation's name, /NM, wrapped by
 * carriedName; write unwraps it with carriedID, stores it under idKey and puts a plain name back.
 * QpdfDocument owns the parsed document for one call of read or write. Errors from its lookups
 * stay pending inside it, so both functions walk all pages first and then ask takeError once
 * before trusting the result.
 */
#include "PDFAnnotationIDPass.h"

#include "Platform/JsonCodec.h"

#include <QUrl>
#include <QUuid>

// libqpdf's C interface: its C++ headers do not build as C++20 with clang,
// and the C layer turns every exception into an error code.
#include <qpdf/qpdf-c.h>

#include <algorithm>

namespace PDFAnnotationIDPass {

namespace {

// Marks a name as holding an id; carriedID takes a name without it for an ordinary one.
constexpr auto carriedPrefix = QLatin1String("quillstead-id:");
// /Parent chains are followed this far, so a loop cannot hold us.
constexpr int maxInheritanceDepth = 64;

// One parsed document; every error is silenced here and checked by the caller.
class QpdfDocument final {
public:
    // The bytes must outlive the document, since qpdf goes on reading objects from them after this
    // returns.
    explicit QpdfDocument(const QByteArray &bytes)
        : m_data(qpdf_init())
    {
        qpdf_silence_errors(m_data);
        // Recovered damage is fine; its warnings must not reach the terminal.
        qpdf_set_suppress_warnings(m_data, QPDF_TRUE);
        // Only the error bit counts, so a file read with warnings is still read.
        m_read = !(qpdf_read_memory(m_data, "PDF", bytes.constData(), bytes.size(), nullptr) & QPDF_ERRORS);
    }
    ~QpdfDocument()
    {
        // An error left pending would be printed by the cleanup.
        takeError();
        qpdf_cleanup(&m_data);
    }
    // The destructor frees the handle, so a copy would free it twice.
    QpdfDocument(const QpdfDocument &) = delete;
    QpdfDocument &operator=(const QpdfDocument &) = delete;

    qpdf_data data() const { return m_data; }
    bool isRead() const { return m_read; }
    // Clears the error it reports.
    bool takeError() const { return qpdf_has_error(m_data) && qpdf_get_error(m_data); }

    // None for anything but a string; an empty string is still a value, and write relies on the
    // difference.
    std::optional<QString> string(qpdf_oh object) const
    {
        if (!qpdf_oh_is_string(m_data, object))
            return std::nullopt;
        // The text belongs to qpdf and lasts only until its next string call, so it is copied at
        // once. The length is asked for because the text may hold null characters.
        const char *text = qpdf_oh_get_utf8_value(m_data, object);
        return QString::fromUtf8(text, qsizetype(qpdf_get_last_string_length(m_data)));
    }

    std::optional<QString> stringKey(qpdf_oh dictionary, const char *key) const
    {
        return string(qpdf_oh_get_key(m_data, dictionary, key));
    }

    // Changes the parsed document only; nothing reaches the output until write calls qpdf_write.
    void setString(qpdf_oh dictionary, const char *key, const QString &value) const
    {
        const QByteArray utf8 = value.toUtf8();
        qpdf_oh_replace_key(m_data, dictionary, key,
                            qpdf_oh_new_binary_unicode_string(m_data, utf8.constData(), size_t(utf8.size())));
    }

    // A PDF may name any two opposite corners, so they are put in order: [200 700 100 650] becomes
    // x 100 to 200, y 650 to 700. PDF's y grows upwards, so top() here is the lower edge on the
    // page.
    std::optional<QRectF> rectangle(qpdf_oh object) const
    {
        if (!qpdf_oh_is_array(m_data, object) || qpdf_oh_get_array_n_items(m_data, object) != 4)
            return std::nullopt;
        double v[4];
        for (int i = 0; i < 4; ++i) {
            const qpdf_oh item = qpdf_oh_get_array_item(m_data, object, i);
            if (!qpdf_oh_is_number(m_data, item))
                return std::nullopt;
            v[i] = qpdf_oh_get_numeric_value(m_data, item);
        }
        return QRectF(QPointF(std::min(v[0], v[2]), std::min(v[1], v[3])),
                      QPointF(std::max(v[0], v[2]), std::max(v[1], v[3])));
    }

    // A page attribute, looked up through the page's parents.
    qpdf_oh inherited(qpdf_oh page, const char *key) const
    {
        qpdf_oh node = page;
        // The nearest node with the key wins. A missing /Parent reads as null, which is no
        // dictionary and ends the walk.
        for (int depth = 0; depth < maxInheritanceDepth && qpdf_oh_is_dictionary(m_data, node); ++depth) {
            if (qpdf_oh_has_key(m_data, node, key))
                return qpdf_oh_get_key(m_data, node, key);
            node = qpdf_oh_get_key(m_data, node, "/Parent");
        }
        return qpdf_oh_new_null(m_data);
    }

    QRectF cropBox(qpdf_oh page) const
    {
        // Without a usable media box the page counts as US Letter, 612 x 792 points. A malformed
        // box on the nearest node also falls back to the default, not to one further up.
        const QRectF media = rectangle(inherited(page, "/MediaBox")).value_or(QRectF(0, 0, 612, 792));
        const QRectF crop = rectangle(inherited(page, "/CropBox")).value_or(media);
        // Each edge is clamped into the media box, as poppler does.
        const auto clampX = [&media](double x) { return std::clamp(x, media.left(), media.right()); };
        const auto clampY = [&media](double y) { return std::clamp(y, media.top(), media.bottom()); };
        // With media 0 to 612 across, a crop from -10 to 700 becomes 0 to 612; one wholly outside
        // shrinks to no width at the nearer edge.
        return QRectF(QPointF(clampX(crop.left()), clampY(crop.top())),
                      QPointF(clampX(crop.right()), clampY(crop.bottom())));
    }

    QList<qpdf_oh> pages() const
    {
        QList<qpdf_oh> list;
        // On an error the count is -1, so the list stays empty and the error waits for takeError.
        const int count = qpdf_get_num_pages(m_data);
        for (int i = 0; i < count; ++i)
            list.append(qpdf_get_page_n(m_data, size_t(i)));
        return list;
    }

    // Entries that are not dictionaries are left out, so a position in this list may differ from
    // the one in /Annots.
    QList<qpdf_oh> annotations(qpdf_oh page) const
    {
        QList<qpdf_oh> list;
        const qpdf_oh annots = qpdf_oh_get_key(m_data, page, "/Annots");
        if (!qpdf_oh_is_array(m_data, annots))
            return list;
        const int count = qpdf_oh_get_array_n_items(m_data, annots);
        for (int i = 0; i < count; ++i) {
            const qpdf_oh annotation = qpdf_oh_get_array_item(m_data, annots, i);
            if (qpdf_oh_is_dictionary(m_data, annotation))
                list.append(annotation);
        }
        return list;
    }

private:
    qpdf_data m_data;
    bool m_read = false;
};

} // namespace

// An id "a/b" is carried as the prefix and "a%2Fb".
QString carriedName(const QString &id)
{
    // poppler stores a name as Latin-1: percent-encoding keeps any id intact.
    return carriedPrefix + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// The prefix alone gives an empty id, which is not the same as none.
std::optional<QString> carriedID(const QString &name)
{
    if (!name.startsWith(carriedPrefix))
        return std::nullopt;
    return QUrl::fromPercentEncoding(name.mid(carriedPrefix.size()).toLatin1());
}

std::optional<QList<StoredPage>> read(const QByteArray &bytes)
{
    const QpdfDocument pdf(bytes);
    if (!pdf.isRead())
        return std::nullopt;
    QList<StoredPage> pages;
    for (const qpdf_oh page : pdf.pages()) {
        StoredPage stored;
        stored.cropBox = pdf.cropBox(page);
        for (const qpdf_oh annotation : pdf.annotations(page)) {
            // A missing id stays none, while a missing name becomes empty.
            stored.annotations.append({pdf.stringKey(annotation, idKey), pdf.stringKey(annotation, "/NM").value_or(QString()),
                                       pdf.rectangle(qpdf_oh_get_key(pdf.data(), annotation, "/Rect"))});
        }
        pages.append(std::move(stored));
    }
    // A damaged page tree reads as no pages at all rather than some.
    if (pdf.takeError())
        return std::nullopt;
    return pages;
}

Result<QByteArray> write(const QByteArray &bytes, const QHash<QString, QString> &originalNames)
{
    const Error unreadable{QStringLiteral("The PDF could not be read to store its annotation ids.")};
    const QpdfDocument pdf(bytes);
    if (!pdf.isRead())
        return unreadable;
    // Rewriting would change or drop the encryption; neither is ours to do.
    if (qpdf_is_encrypted(pdf.data()))
        return Error{QStringLiteral("This PDF is encrypted, so Quillstead does not change it.")};
    const qpdf_data q = pdf.data();
    bool changed = false;
    for (const qpdf_oh page : pdf.pages()) {
        for (const qpdf_oh annotation : pdf.annotations(page)) {
            const std::optional<QString> stored = pdf.stringKey(annotation, idKey);
            const QString name = pdf.stringKey(annotation, "/NM").value_or(QString());
            const std::optional<QString> carried = carriedID(name);
            // A stored id wins over a carried one, and a new one is made only when there is
            // neither.
            QString id = stored.value_or(carried.value_or(QString()));
            if (!stored) {
                if (!carried)
                    id = JsonCodec::uuidString(QUuid::createUuid());
                pdf.setString(annotation, idKey, id);
                changed = true;
            }
            // An ordinary name is left as it is; from here on the name is either carried or empty.
            if (!carried && !name.isEmpty())
                continue;
            // Looked up by the id in the name, not by the stored one. With A stored, B carried and
            // "note" listed for B, idKey keeps A and /NM becomes "note"; with nothing listed for
            // B, /NM becomes A.
            const QString ownName = carried ? originalNames.value(*carried) : QString();
            const QString restored = ownName.isEmpty() ? id : ownName;
            // Only an empty id with no listed name gets here, and then the key is taken out rather
            // than left holding the bare prefix.
            if (restored.isEmpty() && qpdf_oh_has_key(q, annotation, "/NM")) {
                qpdf_oh_remove_key(q, annotation, "/NM");
                changed = true;
            } else if (!restored.isEmpty() && restored != name) {
                pdf.setString(annotation, "/NM", restored);
                changed = true;
            }
        }
    }
    if (pdf.takeError())
        return unreadable;
    // With nothing to store, the caller gets its own bytes back and the file is not rewritten.
    if (!changed)
        return bytes;
    // Must come before the settings below, which apply to the writer it creates.
    if (qpdf_init_write_memory(q) & QPDF_ERRORS)
        return unreadable;
    // Stream data is copied as it stands: only dictionaries changed.
    qpdf_set_compress_streams(q, QPDF_FALSE);
    qpdf_set_decode_level(q, qpdf_dl_none);
    if (qpdf_write(q) & QPDF_ERRORS)
        return Error{QStringLiteral("The PDF with its annotation ids could not be written.")};
    // The buffer belongs to qpdf and goes with the document on return, so the bytes are copied out
    // here.
    return QByteArray(reinterpret_cast<const char *>(qpdf_get_buffer(q)), qsizetype(qpdf_get_buffer_length(q)));
}

} // namespace PDFAnnotationIDPass
