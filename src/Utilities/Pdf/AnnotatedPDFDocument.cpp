#include "AnnotatedPDFDocument.h"

#include "PDFAnnotationIDPass.h"
#include "PopplerMessages.h"

#include <poppler-qt6.h>

#include <cmath>
#include <utility>

namespace {

// Float noise from the round trip through poppler's 0…1 space must not flip
// a "%.2f" digit of a stable id.
double snapped(double value)
{
    return std::round(value * 1e6) / 1e6;
}

bool sameRect(const QRectF &a, const QRectF &b)
{
    constexpr double tolerance = 0.01;
    return std::abs(a.left() - b.left()) < tolerance && std::abs(a.top() - b.top()) < tolerance
        && std::abs(a.right() - b.right()) < tolerance && std::abs(a.bottom() - b.bottom()) < tolerance;
}

} // namespace

AnnotatedPDFDocument::AnnotatedPDFDocument(std::unique_ptr<Poppler::Document> document, const QByteArray &bytes)
    : m_document(std::move(document)), m_sourceBytes(bytes), m_unreadBytes(bytes), m_pages(m_document->numPages())
{
}

AnnotatedPDFDocument::~AnnotatedPDFDocument() = default;

std::unique_ptr<AnnotatedPDFDocument> AnnotatedPDFDocument::fromData(const QByteArray &bytes, bool *locked)
{
    PopplerMessages::documentOpening();
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (locked)
        *locked = document && document->isLocked();
    // A page tree poppler cannot walk (pages counted that are not there)
    // leaves no page to show; that is no readable PDF either.
    if (!document || document->isLocked() || document->numPages() < 1)
        return nullptr;
    return std::unique_ptr<AnnotatedPDFDocument>(new AnnotatedPDFDocument(std::move(document), bytes));
}

void AnnotatedPDFDocument::readStoredIDs() const
{
    if (m_unreadBytes.isNull())
        return;
    const QByteArray bytes = std::exchange(m_unreadBytes, QByteArray());
    // Without libqpdf's reading the document still shows; ids are then the
    // stable ones and geometry is taken from a crop box at the origin.
    if (const auto stored = PDFAnnotationIDPass::read(bytes))
        const_cast<AnnotatedPDFDocument *>(this)->adoptStoredIDs(*stored, bytes);
}

const QHash<QString, QString> &AnnotatedPDFDocument::originalNames() const
{
    readStoredIDs();
    return m_originalNames;
}

const QByteArray &AnnotatedPDFDocument::completeOriginal() const
{
    readStoredIDs();
    return m_completeOriginal;
}

void AnnotatedPDFDocument::prepare() const
{
    // Finding the last page reads every page on the way, and keeps them.
    if (pageCount() > 0)
        (void)m_document->page(pageCount() - 1);
    readStoredIDs();
}

Poppler::Document &AnnotatedPDFDocument::poppler() const
{
    return *m_document;
}

int AnnotatedPDFDocument::pageCount() const
{
    return int(m_pages.size());
}

bool AnnotatedPDFDocument::isEncrypted() const
{
    return m_document->isEncrypted();
}

void AnnotatedPDFDocument::adoptStoredIDs(const QList<PDFAnnotationIDPass::StoredPage> &pages, const QByteArray &bytes)
{
    // A page tree the two readers see differently gives no page to trust.
    if (pages.size() != m_pages.size())
        return;
    bool everyIDStored = true;
    for (int index = 0; index < pages.size(); ++index) {
        const PDFAnnotationIDPass::StoredPage &stored = pages.at(index);
        Page &page = m_pages[index];
        page.cropOrigin = stored.cropBox.topLeft();
        QHash<QString, int> nameCounts;
        for (const PDFAnnotationIDPass::StoredAnnotation &annotation : stored.annotations)
            ++nameCounts[annotation.name];
        bool needsPairing = false;
        for (const PDFAnnotationIDPass::StoredAnnotation &annotation : stored.annotations) {
            everyIDStored = everyIDStored && annotation.quillsteadID;
            if (!annotation.quillsteadID)
                continue;
            if (!annotation.name.isEmpty() && nameCounts.value(annotation.name) == 1
                && !PDFAnnotationIDPass::carriedID(annotation.name))
                page.idsByName.insert(annotation.name, *annotation.quillsteadID);
            else
                needsPairing = true;
        }
        if (needsPairing)
            pairByGeometry(index, stored);
    }
    if (everyIDStored)
        m_completeOriginal = bytes;
}

// poppler lists a page's annotations in /Annots order but leaves some out
// (pop-ups, replies, kinds it does not know), so each one is matched to the
// next stored annotation with the same rectangle.
void AnnotatedPDFDocument::pairByGeometry(int pageIndex, const PDFAnnotationIDPass::StoredPage &stored)
{
    const std::unique_ptr<Poppler::Page> page = m_document->page(pageIndex);
    if (!page)
        return;
    qsizetype cursor = 0;
    for (const std::unique_ptr<Poppler::Annotation> &annotation : page->annotations()) {
        if (existingQuillsteadID(pageIndex, *annotation))
            continue;
        const QRectF rect = pointsRect(pageIndex, annotation->boundary());
        for (qsizetype j = cursor; j < stored.annotations.size(); ++j) {
            const PDFAnnotationIDPass::StoredAnnotation &candidate = stored.annotations.at(j);
            if (!candidate.rect || !sameRect(rect, *candidate.rect))
                continue;
            cursor = j + 1;
            if (candidate.quillsteadID)
                setQuillsteadID(*annotation, *candidate.quillsteadID);
            break;
        }
    }
}

const QTransform &AnnotatedPDFDocument::boundaryTransform(int pageIndex) const
{
    readStoredIDs();
    const Page &page = m_pages.at(pageIndex);
    if (page.toBoundary)
        return *page.toBoundary;
    const std::unique_ptr<Poppler::Page> popplerPage = m_document->page(pageIndex);
    // The page size as shown: the crop box, turned with the page.
    const QSizeF shown = popplerPage ? popplerPage->pageSizeF() : QSizeF();
    const double w = shown.width();
    const double h = shown.height();
    if (!(w > 0 && h > 0)) {
        page.toBoundary = QTransform();
        return *page.toBoundary;
    }
    const double x1 = page.cropOrigin.x();
    const double y1 = page.cropOrigin.y();
    // The same mapping poppler builds for a page at 72 dpi, top-left origin,
    // divided by the shown size.
    switch (popplerPage->orientation()) {
    case Poppler::Page::Landscape: // 90°
        page.toBoundary = QTransform(0, 1 / h, 1 / w, 0, -y1 / w, -x1 / h);
        break;
    case Poppler::Page::UpsideDown: // 180°
        page.toBoundary = QTransform(-1 / w, 0, 0, 1 / h, (x1 + w) / w, -y1 / h);
        break;
    case Poppler::Page::Seascape: // 270°
        page.toBoundary = QTransform(0, -1 / h, -1 / w, 0, (y1 + w) / w, (x1 + h) / h);
        break;
    case Poppler::Page::Portrait:
        page.toBoundary = QTransform(1 / w, 0, 0, -1 / h, -x1 / w, (y1 + h) / h);
        break;
    }
    return *page.toBoundary;
}

QRectF AnnotatedPDFDocument::pointsRect(int pageIndex, const QRectF &boundary) const
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return boundary;
    const QRectF points = boundaryTransform(pageIndex).inverted().mapRect(boundary.normalized());
    return QRectF(QPointF(snapped(points.left()), snapped(points.top())),
                  QPointF(snapped(points.right()), snapped(points.bottom())));
}

QRectF AnnotatedPDFDocument::boundaryRect(int pageIndex, const QRectF &points) const
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return points;
    return boundaryTransform(pageIndex).mapRect(points.normalized());
}

std::optional<QString> AnnotatedPDFDocument::existingQuillsteadID(int pageIndex, const Poppler::Annotation &annotation) const
{
    readStoredIDs();
    const QString name = annotation.uniqueName();
    if (std::optional<QString> carried = PDFAnnotationIDPass::carriedID(name))
        return carried;
    if (name.isEmpty() || pageIndex < 0 || pageIndex >= pageCount())
        return std::nullopt;
    const auto found = m_pages.at(pageIndex).idsByName.constFind(name);
    if (found == m_pages.at(pageIndex).idsByName.cend())
        return std::nullopt;
    return *found;
}

void AnnotatedPDFDocument::setQuillsteadID(Poppler::Annotation &annotation, const QString &id)
{
    readStoredIDs();
    const QString ownName = annotation.uniqueName();
    if (!ownName.isEmpty() && !PDFAnnotationIDPass::carriedID(ownName))
        m_originalNames.insert(id, ownName);
    annotation.setUniqueName(PDFAnnotationIDPass::carriedName(id));
}
