#include "PDFAssetStore.h"

#include "AnnotatedPDFDocument.h"
#include "PDFAnnotationIDPass.h"
#include "PDFSourceLink.h"

#include "Platform/JsonCodec.h"

#include <QBuffer>

#include <poppler-qt6.h>

namespace PDFAssetStore {

QString annotationType(const Poppler::Annotation &annotation)
{
    switch (annotation.subType()) {
    case Poppler::Annotation::AText:
        return static_cast<const Poppler::TextAnnotation &>(annotation).textType() == Poppler::TextAnnotation::InPlace
            ? QStringLiteral("FreeText")
            : QStringLiteral("Text");
    case Poppler::Annotation::ALine: {
        const auto &line = static_cast<const Poppler::LineAnnotation &>(annotation);
        if (line.lineType() == Poppler::LineAnnotation::StraightLine)
            return QStringLiteral("Line");
        return line.isLineClosed() ? QStringLiteral("Polygon") : QStringLiteral("PolyLine");
    }
    case Poppler::Annotation::AGeom:
        return static_cast<const Poppler::GeomAnnotation &>(annotation).geomType() == Poppler::GeomAnnotation::InscribedCircle
            ? QStringLiteral("Circle")
            : QStringLiteral("Square");
    case Poppler::Annotation::AHighlight:
        switch (static_cast<const Poppler::HighlightAnnotation &>(annotation).highlightType()) {
        case Poppler::HighlightAnnotation::Highlight:
            return QStringLiteral("Highlight");
        case Poppler::HighlightAnnotation::Squiggly:
            return QStringLiteral("Squiggly");
        case Poppler::HighlightAnnotation::Underline:
            return QStringLiteral("Underline");
        case Poppler::HighlightAnnotation::StrikeOut:
            return QStringLiteral("StrikeOut");
        }
        break;
    case Poppler::Annotation::AStamp:
        return QStringLiteral("Stamp");
    case Poppler::Annotation::AInk:
        return QStringLiteral("Ink");
    case Poppler::Annotation::ALink:
        return QStringLiteral("Link");
    case Poppler::Annotation::ACaret:
        return QStringLiteral("Caret");
    case Poppler::Annotation::AFileAttachment:
        return QStringLiteral("FileAttachment");
    case Poppler::Annotation::ASound:
        return QStringLiteral("Sound");
    case Poppler::Annotation::AMovie:
        return QStringLiteral("Movie");
    case Poppler::Annotation::AScreen:
        return QStringLiteral("Screen");
    case Poppler::Annotation::AWidget:
        return QStringLiteral("Widget");
    case Poppler::Annotation::ARichMedia:
        return QStringLiteral("RichMedia");
    }
    return QStringLiteral("annotation");
}

void ensureAnnotationIDs(AnnotatedPDFDocument &document)
{
    for (int pageIndex = 0; pageIndex < document.pageCount(); ++pageIndex) {
        const std::unique_ptr<Poppler::Page> page = document.poppler().page(pageIndex);
        if (!page)
            continue;
        for (const std::unique_ptr<Poppler::Annotation> &annotation : page->annotations()) {
            if (!document.existingQuillsteadID(pageIndex, *annotation))
                document.setQuillsteadID(*annotation, JsonCodec::uuidString(QUuid::createUuid()));
        }
    }
}

QString stableAnnotationID(const AnnotatedPDFDocument &document, int pageIndex, const Poppler::Annotation &annotation)
{
    const QRectF bounds = document.pointsRect(pageIndex, annotation.boundary());
    const auto number = [](double value) { return QString::number(value, 'f', 2); };
    const QString identity = QString::number(pageIndex) + QLatin1Char('|') + annotationType(annotation) + QLatin1Char('|')
        + number(bounds.x()) + QLatin1Char('|') + number(bounds.y()) + QLatin1Char('|') + number(bounds.width())
        + QLatin1Char('|') + number(bounds.height()) + QLatin1Char('|') + annotation.contents();
    return QStringLiteral("pdfann-") + stableHash(identity);
}

QString stableHash(const QString &text)
{
    quint64 hash = 0xCBF29CE484222325ULL;
    for (const char byte : text.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 0x100000001B3ULL;
    }
    return QString::number(hash, 16).toUpper();
}

Result<QByteArray> dataRepresentation(AnnotatedPDFDocument &document)
{
    if (document.isEncrypted())
        return Error{QStringLiteral("This PDF is encrypted, so Quillstead does not change it.")};
    ensureAnnotationIDs(document);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const std::unique_ptr<Poppler::PDFConverter> converter = document.poppler().pdfConverter();
    converter->setOutputDevice(&buffer);
    converter->setPDFOptions(Poppler::PDFConverter::WithChanges);
    if (!converter->convert())
        return Error{QStringLiteral("The PDF document could not be prepared for saving.")};
    return PDFAnnotationIDPass::write(buffer.data(), document.originalNames(), document.completeOriginal());
}

PDFAnnotationExtraction extractedAnnotations(const NoteRecord &note, const std::optional<QString> &projectRootURL,
                                             const QSet<QString> &types)
{
    PDFAnnotationExtraction extraction;
    QStringList blocks;
    for (const PDFAnnotationSummary &summary : annotationSummaries(note, projectRootURL)) {
        const QString type = QString(summary.type).remove(QLatin1Char('/')).remove(QLatin1Char(' ')).toLower();
        const QString contents = summary.contents.value_or(QString()).trimmed();
        if (!types.contains(type) || contents.isEmpty())
            continue;
        blocks.append(QStringLiteral("Page ") + QString::number(summary.pageIndex + 1) + QStringLiteral(": ") + contents);
        if (!extraction.sourceURLString)
            extraction.sourceURLString = PDFSourceLink::linkText(note.id, summary.pageIndex, summary.id);
    }
    extraction.text = blocks.join(QStringLiteral("\n\n"));
    return extraction;
}

} // namespace PDFAssetStore
