#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <memory>
#include <optional>

namespace Poppler {
class Annotation;
class Document;
} // namespace Poppler

namespace PDFAnnotationIDPass {
struct StoredPage;
}

// A PDF as the system opens it: poppler's document plus what poppler cannot
// tell, read with libqpdf from the same bytes: each page's crop box, which
// page-space geometry needs, and the annotations' "QuillsteadID" values.
//
// While the document is open an id lives with its annotation: an annotation
// whose own /NM names it once on its page is found through that name, any
// other carries its id in /NM. PDFAssetStore::dataRepresentation() writes
// the ids into the key and gives each annotation its own name back.
class AnnotatedPDFDocument final {
public:
    // None for bytes poppler cannot read, for a file locked by a password and
    // for one without a page poppler can find; `locked`, when given, says
    // whether a password was what refused it.
    static std::unique_ptr<AnnotatedPDFDocument> fromData(const QByteArray &bytes, bool *locked = nullptr);
    ~AnnotatedPDFDocument();

    // Reads at once what later uses would otherwise read on their way:
    // poppler's page tree up to the last page, and libqpdf's crop boxes and
    // ids. For the thread that opened the document, before it hands the
    // document on: both take seconds for a PDF of many pages.
    void prepare() const;

    Poppler::Document &poppler() const;
    // The bytes the document was read from.
    const QByteArray &sourceBytes() const { return m_sourceBytes; }
    int pageCount() const;
    bool isEncrypted() const;

    // poppler's boundary (0…1, top-left origin, relative to the crop box,
    // rotated with the page) to PDF points with y up, and back. Every caller
    // converts here, so ids computed from either side agree.
    QRectF pointsRect(int pageIndex, const QRectF &boundary) const;
    QRectF boundaryRect(int pageIndex, const QRectF &points) const;

    // The annotation's "QuillsteadID" (an empty one included), or none.
    std::optional<QString> existingQuillsteadID(int pageIndex, const Poppler::Annotation &annotation) const;
    // The id reaches the file with the next write of the document.
    void setQuillsteadID(Poppler::Annotation &annotation, const QString &id);
    // Carried id → the /NM its annotation had before carrying it.
    const QHash<QString, QString> &originalNames() const;
    // The bytes loaded when every annotation in them carries its id, else empty.
    const QByteArray &completeOriginal() const;

private:
    struct Page {
        QPointF cropOrigin;
        // Stored ids by an /NM that names one annotation of the page.
        QHash<QString, QString> idsByName;
        mutable std::optional<QTransform> toBoundary;
    };

    AnnotatedPDFDocument(std::unique_ptr<Poppler::Document> document, const QByteArray &bytes);
    // libqpdf's reading of the crop boxes and ids waits for their first use,
    // so a document shows its first page without it.
    void readStoredIDs() const;
    void adoptStoredIDs(const QList<PDFAnnotationIDPass::StoredPage> &pages, const QByteArray &bytes);
    void pairByGeometry(int pageIndex, const PDFAnnotationIDPass::StoredPage &stored);
    const QTransform &boundaryTransform(int pageIndex) const;

    std::unique_ptr<Poppler::Document> m_document;
    QByteArray m_sourceBytes;
    // The bytes loaded, until their ids are read.
    mutable QByteArray m_unreadBytes;
    QList<Page> m_pages;
    QHash<QString, QString> m_originalNames;
    QByteArray m_completeOriginal;
};
