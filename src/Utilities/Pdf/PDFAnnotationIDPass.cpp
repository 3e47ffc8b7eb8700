/*
 * Reads and completes the ids of a PDF's annotations through libqpdf handles. read() walks the
 * pages and copies out crop boxes, ids, names and rectangles. write() picks the annotations that
 * may lack an id, completes each in the parsed document and notes which indirect objects changed.
 * It first tries to append just those objects and reads the result back, and otherwise has the
 * whole file written anew. libqpdf's errors are collected with takeError() after a batch of calls,
 * so no result may be returned before that check.
 */
#include "PDFAnnotationIDPass.h"

#include "PDFIncrementalUpdate.h"
#include "QpdfMemoryDocument.h"

#include "Platform/JsonCodec.h"

#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace PDFAnnotationIDPass {

namespace {

// carriedName() writes this mark and carriedID() looks for it; it is all that tells a carried id
// from an annotation's own name.
constexpr auto carriedPrefix = QLatin1String("quillstead-id:");
// /Parent chains are followed this far, so a loop cannot hold us.
constexpr int maxInheritanceDepth = 64;

// One parsed document, read as annotations and pages.
class QpdfDocument final : public QpdfMemoryDocument {
public:
    using QpdfMemoryDocument::QpdfMemoryDocument;

    // Absent for anything but a string, which lets callers tell a missing key from an empty value.
    std::optional<QString> string(qpdf_oh object) const
    {
        if (!qpdf_oh_is_string(m_data, object))
            return std::nullopt;
        const char *text = qpdf_oh_get_utf8_value(m_data, object);
        // The length belongs to the last string libqpdf returned, so it must be asked for before
        // any other string call. It keeps text with a NUL inside whole.
        return QString::fromUtf8(text, qsizetype(qpdf_get_last_string_length(m_data)));
    }

    std::optional<QString> stringKey(qpdf_oh dictionary, const char *key) const
    {
        return string(qpdf_oh_get_key(m_data, dictionary, key));
    }

    // Changes only the parsed document; the file's bytes stay as they were until write() produces
    // new ones.
    void setString(qpdf_oh dictionary, const char *key, const QString &value) const
    {
        const QByteArray utf8 = value.toUtf8();
        qpdf_oh_replace_key(m_data, dictionary, key,
                            qpdf_oh_new_binary_unicode_string(m_data, utf8.constData(), size_t(utf8.size())));
    }

    // The two corners may come in either order: [300 700 100 650] gives left 100, top 650, right
    // 300, bottom 700. As y runs up, top() is the lower edge. A wrong count or one item that is
    // not a number rejects the whole array.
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
        // The nearest node with the key wins, starting at the page itself. When no node has it, or
        // the depth runs out, the answer is a null object, which rectangle() turns into an absent
        // value.
        qpdf_oh node = page;
        for (int depth = 0; depth < maxInheritanceDepth && qpdf_oh_is_dictionary(m_data, node); ++depth) {
            if (qpdf_oh_has_key(m_data, node, key))
                return qpdf_oh_get_key(m_data, node, key);
            node = qpdf_oh_get_key(m_data, node, "/Parent");
        }
        return qpdf_oh_new_null(m_data);
    }

    QRectF cropBox(qpdf_oh page) const
    {
        // A missing or malformed media box falls back to US Letter in points, and a missing or
        // malformed crop box to the media box.
        const QRectF media = rectangle(inherited(page, "/MediaBox")).value_or(QRectF(0, 0, 612, 792));
        const QRectF crop = rectangle(inherited(page, "/CropBox")).value_or(media);
        // Each edge is clamped into the media box, as poppler does.
        const auto clampX = [&media](double x) { return std::clamp(x, media.left(), media.right()); };
        const auto clampY = [&media](double y) { return std::clamp(y, media.top(), media.bottom()); };
        // With a media box 612 wide, a crop box from -10 to 700 becomes 0 to 612. One wholly
        // outside shrinks to no width or height. std::clamp needs its lower bound first, which
        // holds because rectangle() has sorted the edges.
        return QRectF(QPointF(clampX(crop.left()), clampY(crop.top())),
                      QPointF(clampX(crop.right()), clampY(crop.bottom())));
    }

    QList<qpdf_oh> pages() const
    {
        QList<qpdf_oh> list;
        const int count = qpdf_get_num_pages(m_data);
        for (int i = 0; i < count; ++i)
            list.append(qpdf_get_page_n(m_data, size_t(i)));
        return list;
    }

    // Direct annotations have no object number of their own, so several of them can share one
    // container.
    struct Entry {
        qpdf_oh annotation;
        // The indirect object a change of the annotation rewrites: itself, else
        // the /Annots array holding it, else the page.
        qpdf_oh container;
    };

    QList<Entry> annotations(qpdf_oh page) const
    {
        QList<Entry> list;
        const qpdf_oh annots = qpdf_oh_get_key(m_data, page, "/Annots");
        if (!qpdf_oh_is_array(m_data, annots))
            return list;
        const qpdf_oh holder = qpdf_oh_is_indirect(m_data, annots) ? annots : page;
        const int count = qpdf_oh_get_array_n_items(m_data, annots);
        for (int i = 0; i < count; ++i) {
            const qpdf_oh annotation = qpdf_oh_get_array_item(m_data, annots, i);
            // Items that are not dictionaries are passed over, so a position in this list need not
            // match one in /Annots.
            if (qpdf_oh_is_dictionary(m_data, annotation))
                list.append({annotation, qpdf_oh_is_indirect(m_data, annotation) ? annotation : holder});
        }
        return list;
    }

    // Judges an object met outside any page's /Annots. /Type is optional in an annotation, so a
    // /Subtype name together with a /Rect array will do as well.
    bool isAnnotation(qpdf_oh object) const
    {
        return qpdf_oh_is_dictionary(m_data, object)
            && (qpdf_oh_is_name_and_equals(m_data, qpdf_oh_get_key(m_data, object, "/Type"), "/Annot")
                || (qpdf_oh_is_name(m_data, qpdf_oh_get_key(m_data, object, "/Subtype"))
                    && qpdf_oh_is_array(m_data, qpdf_oh_get_key(m_data, object, "/Rect"))));
    }

    PDFIncrementalUpdate::ObjectID objectID(qpdf_oh object) const
    {
        return {qpdf_oh_get_object_id(m_data, object), qpdf_oh_get_generation(m_data, object)};
    }

    // Resolved gives the object's own content, as an appended body needs; otherwise an indirect
    // object comes out as a reference such as "5 0 R".
    QByteArray unparse(qpdf_oh object, bool resolved) const
    {
        const char *text = resolved ? qpdf_oh_unparse_resolved(m_data, object) : qpdf_oh_unparse(m_data, object);
        return QByteArray(text, qsizetype(qpdf_get_last_string_length(m_data)));
    }

    bool hasWarnings() const { return qpdf_more_warnings(m_data); }
};

} // namespace

// The id "a b" becomes "quillstead-id:a%20b", and carriedID() turns it back.
QString carriedName(const QString &id)
{
    // poppler stores a name as Latin-1: percent-encoding keeps any id intact.
    return carriedPrefix + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// Absent means the name is the annotation's own. The bare prefix gives an empty id, which is not
// the same as absent.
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
    const int count = qpdf_get_num_pages(pdf.data());
    for (int index = 0; index < count; ++index) {
        // Fetched afresh in each round, as the release at the end of the round ends every earlier
        // handle. Only Qt values copied out of the handles go into the result.
        const qpdf_oh page = qpdf_get_page_n(pdf.data(), size_t(index));
        StoredPage stored;
        stored.cropBox = pdf.cropBox(page);
        for (const QpdfDocument::Entry &entry : pdf.annotations(page)) {
            stored.annotations.append({pdf.stringKey(entry.annotation, idKey),
                                       pdf.stringKey(entry.annotation, "/NM").value_or(QString()),
                                       pdf.rectangle(qpdf_oh_get_key(pdf.data(), entry.annotation, "/Rect"))});
        }
        pages.append(std::move(stored));
        // Every look above made a handle, kept to the end unless let go: for
        // a PDF of many pages, hundreds of megabytes.
        qpdf_oh_release_all(pdf.data());
    }
    // A damaged page tree reads as no pages at all rather than some.
    if (pdf.takeError())
        return std::nullopt;
    return pages;
}

namespace {

// Gives one annotation its key and its own name back; true when it changed.
bool completeAnnotation(const QpdfDocument &pdf, qpdf_oh annotation, const QHash<QString, QString> &originalNames)
{
    const qpdf_data q = pdf.data();
    const std::optional<QString> stored = pdf.stringKey(annotation, idKey);
    const QString name = pdf.stringKey(annotation, "/NM").value_or(QString());
    const std::optional<QString> carried = carriedID(name);
    bool changed = false;
    // An id already stored wins over a carried one, and an empty stored string still counts as
    // stored.
    QString id = stored.value_or(carried.value_or(QString()));
    if (!stored) {
        if (!carried)
            id = JsonCodec::uuidString(QUuid::createUuid());
        pdf.setString(annotation, idKey, id);
        changed = true;
    }
    // An ordinary name is the annotation's own and stays. Only a carried, missing or empty one
    // goes on to be replaced.
    if (!carried && !name.isEmpty())
        return changed;
    const QString ownName = carried ? originalNames.value(*carried) : QString();
    // For a carried "abc", the name kept under "abc" in originalNames comes back; without one, the
    // name becomes "abc" itself.
    const QString restored = ownName.isEmpty() ? id : ownName;
    // Reached when the id is an empty string and there is no name to restore. The key is removed,
    // so that no private form stays behind.
    if (restored.isEmpty() && qpdf_oh_has_key(q, annotation, "/NM")) {
        qpdf_oh_remove_key(q, annotation, "/NM");
        changed = true;
    } else if (!restored.isEmpty() && restored != name) {
        pdf.setString(annotation, "/NM", restored);
        changed = true;
    }
    return changed;
}

// Re-reads the appended file: every rewritten object must be where the new
// section says, with nothing for libqpdf to repair.
bool readsCleanly(const QByteArray &bytes, const QList<PDFIncrementalUpdate::ObjectID> &objects)
{
    const QpdfDocument check(bytes);
    if (!check.isRead() || check.hasWarnings())
        return false;
    for (const PDFIncrementalUpdate::ObjectID &id : objects) {
        // libqpdf gives null for an object it cannot find, so a rewritten object that got lost
        // shows here.
        if (qpdf_oh_is_null(check.data(), qpdf_get_object_by_id(check.data(), id.number, id.generation)))
            return false;
    }
    // Warnings are asked for again because libqpdf loads objects only when they are looked up, so
    // the loop above can raise new ones.
    return !check.hasWarnings() && !check.takeError();
}

} // namespace

Result<QByteArray> write(const QByteArray &bytes, const QHash<QString, QString> &originalNames,
                         const QByteArray &completeOriginal)
{
    const Error unreadable{QStringLiteral("The PDF could not be read to store its annotation ids.")};
    const QpdfDocument pdf(bytes);
    if (!pdf.isRead())
        return unreadable;
    // Rewriting would change or drop the encryption; neither is ours to do.
    if (qpdf_is_encrypted(pdf.data()))
        return Error{QStringLiteral("This PDF is encrypted, so Quillstead does not change it.")};
    const qpdf_data q = pdf.data();

    // When the file as loaded had every id, only what poppler wrote after it
    // can lack one; otherwise every page is walked.
    QList<QpdfDocument::Entry> entries;
    std::optional<QList<PDFIncrementalUpdate::ObjectID>> written;
    // The length of the original only marks where later revisions start if the bytes truly begin
    // with it. An empty original has to be ruled out first, since every file begins with it.
    if (!completeOriginal.isEmpty() && bytes.startsWith(completeOriginal))
        written = PDFIncrementalUpdate::objectsWrittenAfter(bytes, completeOriginal.size());
    if (written) {
        for (const PDFIncrementalUpdate::ObjectID &id : *written) {
            const qpdf_oh object = qpdf_get_object_by_id(q, id.number, id.generation);
            // Later revisions also hold pages, streams and other objects, so each one is tested.
            // Having a number, each is its own container.
            if (pdf.isAnnotation(object))
                entries.append({object, object});
        }
    } else {
        for (const qpdf_oh page : pdf.pages())
            entries.append(pdf.annotations(page));
    }

    QList<PDFIncrementalUpdate::ObjectID> changed;
    bool appendable = true;
    for (const QpdfDocument::Entry &entry : entries) {
        if (!completeAnnotation(pdf, entry.annotation, originalNames))
            continue;
        const PDFIncrementalUpdate::ObjectID id = pdf.objectID(entry.container);
        // A container shared by several changed annotations must appear only once in the new
        // revision.
        if (!changed.contains(id))
            changed.append(id);
        // A stream's data would not travel in an appended body.
        appendable = appendable && !qpdf_oh_is_stream(q, entry.container);
    }
    // Checked before any output is built, since a failed lookup above would otherwise pass for an
    // annotation with nothing missing.
    if (pdf.takeError())
        return unreadable;
    if (changed.isEmpty())
        return bytes;

    if (appendable) {
        PDFIncrementalUpdate::Revision revision;
        // Fetched again by number from the changed document, so the text holds the new keys, along
        // with any direct annotations inside a page or array.
        for (const PDFIncrementalUpdate::ObjectID &id : changed)
            revision.objects.append({id, pdf.unparse(qpdf_get_object_by_id(q, id.number, id.generation), true)});
        const qpdf_oh trailer = qpdf_get_trailer(q);
        revision.size = qpdf_oh_get_int_value(q, qpdf_oh_get_key(q, trailer, "/Size"));
        // Unresolved, so indirect entries stay references to objects the earlier revisions already
        // hold.
        for (const char *key : {"/Root", "/Info", "/ID"}) {
            if (qpdf_oh_has_key(q, trailer, key))
                revision.trailerEntries += QByteArray(key) + ' ' + pdf.unparse(qpdf_oh_get_key(q, trailer, key), false) + ' ';
        }
        const std::optional<QByteArray> appended = PDFIncrementalUpdate::appended(bytes, revision);
        // The appended file is handed out only if building it raised no error and it reads back
        // without a warning.
        if (!pdf.takeError() && appended && readsCleanly(*appended, changed))
            return *appended;
    }
    // Reached when a container is a stream, when appending failed, or when the appended file did
    // not read back cleanly.
    if (const std::optional<QByteArray> rewritten = pdf.written(QpdfMemoryDocument::Streams::asTheyStand))
        return *rewritten;
    return Error{QStringLiteral("The PDF with its annotation ids could not be written.")};
}

} // namespace PDFAnnotationIDPass
