// The commands that take something out of the PDF: excerpts into notes and
// the clipboard pad, quotes and references on the clipboard, and export.

#include "QuillPDFEditorView.h"

#include "PdfTextSelection.h"

#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Pdf/AnnotatedPDFDocument.h"
#include "Utilities/Pdf/PDFAssetStore.h"

#include "Platform/AtomicFile.h"
#include "Platform/JsonCodec.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"

#include <poppler-annotation.h>
#include <poppler-qt6.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QUuid>

#include <memory>

namespace {

// The UserDefaults entry holding the whole pad as one string; sendExcerptToQuillClipboard() reads
// it, adds to it and writes it back.
const QString clipboardPadKey = QStringLiteral("clipboard.pad.text");

} // namespace

// The annotation's own words win; failing those, the kind is reduced to a bare lower-case word and
// matched against fixed names. A kind given as "/Highlight" becomes "highlight", so on page 3 the
// label is "Highlight on page 3". A kind that matches none of the names still gets a general
// label, so the result is never empty.
QString QuillPDFEditorView::annotationExcerptText(const Poppler::Annotation &annotation, qint64 pageNumber)
{
    const QString contents = annotation.contents().trimmed();
    // Contents of nothing but spaces or line breaks were trimmed away above, so they count as
    // empty and the label is used.
    if (!contents.isEmpty())
        return contents;
    QString type = PDFAssetStore::annotationType(annotation);
    type.remove(QLatin1Char('/')).remove(QLatin1Char(' '));
    type = type.toLower();
    const QString page = QString::number(pageNumber);
    if (type == QLatin1String("highlight"))
        return QStringLiteral("Highlight on page ") + page;
    if (type == QLatin1String("underline"))
        return QStringLiteral("Underline annotation on page ") + page;
    if (type == QLatin1String("strikeout"))
        return QStringLiteral("Strikeout annotation on page ") + page;
    if (type == QLatin1String("text") || type == QLatin1String("freetext"))
        return QStringLiteral("Comment on page ") + page;
    if (type == QLatin1String("ink"))
        return QStringLiteral("Ink annotation on page ") + page;
    return QStringLiteral("PDF annotation on page ") + page;
}

// Needs m_document set, which both callers check first. The annotation must belong to the page at
// pageIndex, since the lookup and the stable id both use the two together.
QString QuillPDFEditorView::annotationIDForExcerpt(int pageIndex, Poppler::Annotation &annotation)
{
    // An id that is present but empty counts as none and falls through to the branches below.
    if (const std::optional<QString> existing = m_document->existingQuillsteadID(pageIndex, annotation);
        existing && !existing->isEmpty()) {
        saveDocument();
        return *existing;
    }
    // An encrypted file is never rewritten, so its annotations are named by their stable ids.
    if (m_document->isEncrypted())
        return PDFAssetStore::stableAnnotationID(*m_document, pageIndex, annotation);
    const QString id = JsonCodec::uuidString(QUuid::createUuid());
    // The id goes onto the annotation before the save, so that the save can carry it; the other
    // way round, the excerpt would name an id the saved PDF lacks.
    m_document->setQuillsteadID(annotation, id);
    saveDocument();
    return id;
}

// More than a read: when an annotation overlaps the selection, annotationIDForExcerpt() may give
// it an id and save the document. An excerpt without an annotationID is still a valid result,
// returned when the page cannot be loaded or nothing on it overlaps.
std::optional<PDFSourceExcerpt> QuillPDFEditorView::currentExcerpt()
{
    if (!m_note || !m_document || m_selection->isEmpty())
        return std::nullopt;
    const QString text = m_selection->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    PDFSourceExcerpt excerpt;
    excerpt.pdfNoteID = m_note->id;
    excerpt.pdfTitle = m_note->titleForList();
    excerpt.assetID = m_note->embeddedFileAssetID;
    excerpt.selectedText = text;
    // A selection can run over several pages, but the excerpt records one: the page of the first
    // selected line. Annotations on the later pages are not looked at.
    const int pageIndex = m_selection->lines().front().pageIndex;
    excerpt.pageIndex = std::max(pageIndex, 0);
    const std::unique_ptr<Poppler::Page> page(m_document->poppler().page(pageIndex));
    if (!page)
        return excerpt;
    // The selection's bounds and each annotation's boundary both pass through pointsRect() for the
    // same page, because intersects() means something only within one coordinate space.
    const QRectF selected = m_document->pointsRect(pageIndex, m_selection->boundsOnPage(pageIndex));
    // Takes the first overlap in the page's list, while bestAnnotationMatch() walks from the end.
    // With annotations 1 and 4 both under the selection, this names 1 and the annotation commands
    // act on 4.
    for (const std::unique_ptr<Poppler::Annotation> &annotation : page->annotations()) {
        if (m_document->pointsRect(pageIndex, annotation->boundary()).intersects(selected)) {
            excerpt.annotationID = annotationIDForExcerpt(pageIndex, *annotation);
            break;
        }
    }
    return excerpt;
}

// Tries three sources in turn: the selection, the annotations last touched, then the page in view.
// The result is a pair of indexes and not a pointer, because the annotation objects belong to
// vectors local to this method and die with it. The pair holds only while that page's list of
// annotations stays unchanged.
std::optional<QPair<int, int>> QuillPDFEditorView::bestAnnotationMatch()
{
    if (!m_document)
        return std::nullopt;
    // The topmost annotation under the selection.
    for (const int pageIndex : m_selection->pages()) {
        const std::unique_ptr<Poppler::Page> page(m_document->poppler().page(pageIndex));
        if (!page)
            continue;
        const QRectF selected = m_document->pointsRect(pageIndex, m_selection->boundsOnPage(pageIndex));
        const std::vector<std::unique_ptr<Poppler::Annotation>> annotations = page->annotations();
        // The index is a signed int because the loop ends by stepping below 0; an empty list
        // starts at -1 and is skipped.
        for (int i = int(annotations.size()) - 1; i >= 0; --i) {
            if (m_document->pointsRect(pageIndex, annotations[size_t(i)]->boundary()).intersects(selected))
                return QPair<int, int>(pageIndex, i);
        }
    }
    // The newest of the annotations last made or moved that is still there.
    const QList<PdfAnnotationSnapshot> &touched = m_editor->lastTouchedAnnotations();
    // Newest entries sit at the end, hence the reverse walk. An annotation is recognised by its
    // id, since its place in the page's list may have shifted. An entry whose page does not load,
    // or whose id is no longer on that page, gives way to the next older one.
    for (auto it = touched.crbegin(); it != touched.crend(); ++it) {
        const std::unique_ptr<Poppler::Page> page(m_document->poppler().page(it->pageIndex));
        if (!page)
            continue;
        const std::vector<std::unique_ptr<Poppler::Annotation>> annotations = page->annotations();
        for (size_t i = 0; i < annotations.size(); ++i) {
            if (m_document->existingQuillsteadID(it->pageIndex, *annotations[i]) == it->id)
                return QPair<int, int>(it->pageIndex, int(i));
        }
    }
    // The last annotation of the page in view.
    const int current = m_pageView->currentPageIndex();
    // A negative current page means there is none to ask for, so page stays null and the method
    // ends with no match.
    const std::unique_ptr<Poppler::Page> page(current >= 0 ? m_document->poppler().page(current) : nullptr);
    if (page) {
        const size_t count = page->annotations().size();
        if (count > 0)
            return QPair<int, int>(current, int(count) - 1);
    }
    return std::nullopt;
}

// Like currentExcerpt(), this may give the annotation an id and save the document on the way.
std::optional<PDFSourceExcerpt> QuillPDFEditorView::currentAnnotationExcerpt()
{
    if (!m_note || !m_document)
        return std::nullopt;
    const std::optional<QPair<int, int>> match = bestAnnotationMatch();
    if (!match)
        return std::nullopt;
    // The page is loaded again because the match carries only indexes. bestAnnotationMatch() has
    // just loaded this page and found the index in its list, and nothing changes the document in
    // between.
    const std::unique_ptr<Poppler::Page> page(m_document->poppler().page(match->first));
    std::vector<std::unique_ptr<Poppler::Annotation>> annotations = page->annotations();
    // Refers to an object owned by `annotations`, so that vector has to outlive each use of the
    // reference below.
    Poppler::Annotation &annotation = *annotations[size_t(match->second)];
    PDFSourceExcerpt excerpt;
    excerpt.pdfNoteID = m_note->id;
    excerpt.pdfTitle = m_note->titleForList();
    excerpt.assetID = m_note->embeddedFileAssetID;
    excerpt.pageIndex = match->first;
    excerpt.annotationID = annotationIDForExcerpt(match->first, annotation);
    // Page indexes count from 0 and the label from 1: index 4 reads as page 5.
    excerpt.selectedText = annotationExcerptText(annotation, qint64(match->first) + 1);
    return excerpt;
}

void QuillPDFEditorView::createNote(const std::optional<PDFSourceExcerpt> &excerpt)
{
    if (!excerpt) {
        UserInteraction::current().beep();
        return;
    }
    // The note is made after the command returns, while the store still exists.
    const QPointer<AppState> state = m_appState;
    // Copied because the lambda runs from the event loop, when the caller's excerpt is gone. The
    // timer's context is qApp, not this view, so the note is still made if the view closes first;
    // the QPointer turns null if the AppState goes.
    const PDFSourceExcerpt value = *excerpt;
    QTimer::singleShot(0, qApp, [state, value] {
        if (state)
            state->createNote(value);
    });
}

void QuillPDFEditorView::createNoteFromSelection()
{
    // The excerpt is built before the selection is cleared, since it is read from the selection.
    // With no excerpt the selection stays as it was, and createNote() beeps.
    const std::optional<PDFSourceExcerpt> excerpt = currentExcerpt();
    if (excerpt) {
        m_selection->clear();
        refreshOverlays();
    }
    createNote(excerpt);
}

void QuillPDFEditorView::createNoteFromSelectedAnnotation()
{
    createNote(currentAnnotationExcerpt());
}

// Adds to the end of the pad, with a blank line between the old text and the new entry, and
// another between the excerpt and its source reference. A pad holding only whitespace is treated
// as empty, so the entry does not begin with blank lines.
void QuillPDFEditorView::sendExcerptToQuillClipboard(const PDFSourceExcerpt &excerpt)
{
    UserDefaults &defaults = UserDefaults::standard();
    const QString old = defaults.stringValue(clipboardPadKey, QString()).trimmed();
    const QString entry = excerpt.selectedText + QStringLiteral("\n\n") + excerpt.sourceReference();
    defaults.setString(clipboardPadKey, old.isEmpty() ? entry : old + QStringLiteral("\n\n") + entry);
    // Posted after the pad is stored, so a receiver that reads the pad on this notification finds
    // the new entry.
    NotificationCenter::defaultCenter().post(AppCommandEvents::openQuillClipboard);
}

void QuillPDFEditorView::sendSelectionToQuillClipboard()
{
    if (const std::optional<PDFSourceExcerpt> excerpt = currentExcerpt())
        sendExcerptToQuillClipboard(*excerpt);
    else
        UserInteraction::current().beep();
}

void QuillPDFEditorView::sendSelectedAnnotationToQuillClipboard()
{
    if (const std::optional<PDFSourceExcerpt> excerpt = currentAnnotationExcerpt())
        sendExcerptToQuillClipboard(*excerpt);
    else
        UserInteraction::current().beep();
}

void QuillPDFEditorView::copyToPasteboard(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void QuillPDFEditorView::copySelectionAsQuote()
{
    if (const std::optional<PDFSourceExcerpt> excerpt = currentExcerpt())
        copyToPasteboard(excerpt->quoteBlock());
    else
        UserInteraction::current().beep();
}

void QuillPDFEditorView::copySelectedAnnotationAsQuote()
{
    if (const std::optional<PDFSourceExcerpt> excerpt = currentAnnotationExcerpt())
        copyToPasteboard(excerpt->quoteBlock());
    else
        UserInteraction::current().beep();
}

// The text selection comes first; an annotation is looked for only when the selection gives no
// excerpt, and the beep means both failed.
void QuillPDFEditorView::copySourceReference()
{
    std::optional<PDFSourceExcerpt> excerpt = currentExcerpt();
    if (!excerpt)
        excerpt = currentAnnotationExcerpt();
    if (excerpt)
        copyToPasteboard(excerpt->sourceReference());
    else
        UserInteraction::current().beep();
}

// The path is asked for before anything is saved, so cancelling the dialog leaves the document
// untouched.
void QuillPDFEditorView::exportAnnotatedPDF()
{
    if (!m_document)
        return;
    const QString title = m_note ? m_note->titleForList() : QStringLiteral("Annotated PDF");
    const std::optional<QString> path = UserInteraction::current().chooseSaveFile(
        {tr("Export Annotated PDF"), QString(), title + QStringLiteral(".pdf"), {QStringLiteral("PDF (*.pdf)")}});
    if (!path || path->isEmpty())
        return;
    // The note's own file, its ids and its sidecar first.
    if (!m_document->isEncrypted())
        saveDocument();
    // The bytes are made after the save above, so they include what saving adds to the document.
    // If they cannot be made, the method returns before the chosen path is written.
    const Result<QByteArray> bytes = PDFAssetStore::dataRepresentation(*m_document);
    if (!bytes) {
        UserInteraction::current().showAlert({QStringLiteral("Unable to Export PDF"),
                                              QStringLiteral("Quillstead could not prepare the annotated PDF data."),
                                              UserInteraction::AlertStyle::Warning});
        return;
    }
    if (const Status written = AtomicFile::writeChosenByUser(*path, *bytes); !written)
        UserInteraction::current().showAlert(
            {QStringLiteral("Unable to Export PDF"), written.errorMessage(), UserInteraction::AlertStyle::Warning});
}
