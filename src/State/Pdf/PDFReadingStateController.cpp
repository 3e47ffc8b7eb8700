/*
 * Carries a PDF's page, reading point, scale, fit mode and drawing tool between the viewport and a
 * stored sidecar. A load goes through startRestoring, restoreSidecarState and finishPDFRestore,
 * and until the last one's timer fires the restoring flag holds back saveReadingState and the
 * scroll save. saveSidecar itself does not look at that flag, so its direct callers decide. Two
 * counters make delayed steps stale: one for waiting scroll saves, one for the end of a restore.
 * configure compares a content key to tell a new document from a plain update of the same note.
 */
#include "PDFReadingStateController.h"

#include "Utilities/Pdf/PDFAssetStore.h"

#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"
#include "Platform/UserInteraction.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// A note without an asset and with a 1200-byte inline payload ends in "-legacy-1200". Only the
// payload's size goes in, so its bytes are not compared.
QString contentKey(const NoteRecord &note)
{
    return JsonCodec::uuidString(note.id) + QLatin1Char('-') + note.embeddedFileAssetID.value_or(QStringLiteral("legacy"))
        + QLatin1Char('-') + QString::number(note.embeddedFilePayload ? note.embeddedFilePayload->size() : 0);
}

// An absent value counts as not finite, so a caller may dereference whatever passes.
bool isFinite(const std::optional<double> &value)
{
    return value && std::isfinite(*value);
}

} // namespace

PDFReadingStateController::PDFReadingStateController(QObject *parent)
    : QObject(parent)
{
}

void PDFReadingStateController::setViewport(PDFReadingViewport *viewport)
{
    m_viewport = viewport;
}

bool PDFReadingStateController::configure(const NoteRecord &note, const std::optional<QString> &projectRootURL)
{
    assertMainThread();
    const QString key = contentKey(note);
    const bool changed = m_loadedKey != key;
    if (changed) {
        // A scroll save already waiting then finds another generation and drops out, instead of
        // running after the note has been replaced.
        ++m_readingStateSaveGeneration;
        // Still with the previous note and project.
        if (!m_isRestoringPDF)
            saveSidecar();
        m_loadedKey = key;
        // With no document saveSidecar returns early, so the old document's annotations cannot be
        // stored under the new note before startRestoring supplies the next one.
        m_document = nullptr;
        m_summaries.reset();
    }
    // Replaced even when the key is unchanged, so the next save uses the latest record and project
    // root.
    m_note = note;
    m_projectRootURL = projectRootURL;
    return changed;
}

void PDFReadingStateController::adoptOwnWrite(const NoteRecord &written)
{
    // Key and note move together while document and annotation list stay, so a configure with the
    // same content returns false.
    m_loadedKey = contentKey(written);
    m_note = written;
}

void PDFReadingStateController::startRestoring(const AnnotatedPDFDocument *document,
                                               std::optional<QList<PDFAnnotationSummary>> summaries)
{
    m_document = document;
    m_summaries = std::move(summaries);
    m_isRestoringPDF = true;
    // Makes the timer of an earlier load stale; it would otherwise end this restore too soon.
    ++m_restoreGeneration;
}

void PDFReadingStateController::restoreSidecarState()
{
    assertMainThread();
    std::optional<PDFDocumentSidecar> sidecar;
    if (m_note && m_projectRootURL && m_note->embeddedFileAssetID)
        sidecar = PDFAssetStore::loadSidecar(*m_note->embeddedFileAssetID, *m_projectRootURL);
    // Also taken for a note without an asset id or a pane without a project. The fit mode in use
    // is then kept.
    if (!sidecar) {
        if (!m_viewport)
            return;
        // Fitting the width stays on, so the scale follows the pane's width
        // when it is not final yet (a window still being laid out or shown).
        if (m_fitMode == QLatin1String("fitWidth"))
            m_viewport->applyFitMode(PDFReadingViewport::FitMode::fitWidth);
        else
            m_viewport->setScaleFactor(m_viewport->scaleFactorForSizeToFit());
        return;
    }
    // Kept before the viewport check, so the stored mode is remembered even when no view is there
    // to apply it.
    m_fitMode = sidecar->fitMode;
    restoreFitMode(*sidecar);
    if (!m_viewport)
        return;
    const double scale = sidecar->scaleFactor;
    // Zero, negative, NaN and anything above 64 fail this test and give the fit scale; 1.5 is set
    // as it stands.
    m_viewport->setScaleFactor(scale > 0 && scale <= maximumRestoredScale ? scale : m_viewport->scaleFactorForSizeToFit());
    if (const int pageCount = m_viewport->pageCount(); pageCount > 0) {
        // Clamped before narrowing to int. With 10 pages a stored index of 12 becomes 9 and -3
        // becomes 0; the page count check above keeps the upper bound from falling below 0.
        const int page = int(std::clamp<qint64>(sidecar->lastPageIndex, 0, pageCount - 1));
        m_viewport->goToPage(page);
        // The point becomes the centre of a 4 by 4 rectangle: (100, 200) gives one starting at
        // (98, 198). Both coordinates are needed, otherwise the view stays at the page.
        if (isFinite(sidecar->readingPointX) && isFinite(sidecar->readingPointY))
            m_viewport->goToRect(page, QRectF(*sidecar->readingPointX - 2, *sidecar->readingPointY - 2, 4, 4));
    }
    m_viewport->setDrawingTool(sidecar->activeTool == QLatin1String("ink") ? QuillPDFDrawingTool::ink
                                                                          : QuillPDFDrawingTool::none);
}

void PDFReadingStateController::restoreFitMode(const PDFDocumentSidecar &sidecar)
{
    if (!m_viewport)
        return;
    // Unknown text is applied as manual.
    if (sidecar.fitMode == QLatin1String("fitWidth"))
        m_viewport->applyFitMode(PDFReadingViewport::FitMode::fitWidth);
    else if (sidecar.fitMode == QLatin1String("fitPage"))
        m_viewport->applyFitMode(PDFReadingViewport::FitMode::fitPage);
    else
        m_viewport->applyFitMode(PDFReadingViewport::FitMode::manual);
}

void PDFReadingStateController::finishPDFRestore()
{
    const quint64 generation = m_restoreGeneration;
    QTimer::singleShot(restoringMilliseconds, this, [this, generation] {
        // A later load changes the generation, while abandonRestore only clears the flag, so both
        // are tested.
        if (generation != m_restoreGeneration || !m_isRestoringPDF)
            return;
        emit restoreFinishing();
        m_isRestoringPDF = false;
    });
}

void PDFReadingStateController::abandonRestore()
{
    m_isRestoringPDF = false;
    m_document = nullptr;
    m_summaries.reset();
}

PDFReadingPosition PDFReadingStateController::currentReadingPosition() const
{
    if (!m_viewport)
        return {};
    PDFReadingPosition position = m_viewport->readingPosition();
    // A negative page from the viewport is stored as page 0.
    position.pageIndex = std::max(position.pageIndex, 0);
    return position;
}

void PDFReadingStateController::saveSidecar(DocumentWrite documentWrite)
{
    assertMainThread();
    if (!m_note || !m_projectRootURL || !m_document)
        return;
    const PDFReadingPosition position = currentReadingPosition();
    // A stored id that names no asset file would fail on every page turn; it
    // is treated like an inline PDF, which keeps no sidecar.
    const std::optional<QString> &assetID = m_note->embeddedFileAssetID;
    if (!assetID || !JsonCodec::parseUuid(*assetID))
        return;

    PDFDocumentSidecar sidecar;
    sidecar.noteID = m_note->id;
    sidecar.assetID = *assetID;
    sidecar.updatedAt = QDateTime::currentDateTimeUtc();
    sidecar.lastPageIndex = position.pageIndex;
    if (position.point) {
        sidecar.readingPointX = position.point->x();
        sidecar.readingPointY = position.point->y();
    }
    sidecar.scaleFactor = m_viewport ? m_viewport->scaleFactor() : 1.0;
    sidecar.fitMode = m_fitMode;
    if (m_viewport && m_viewport->drawingTool() == QuillPDFDrawingTool::ink)
        sidecar.activeTool = QStringLiteral("ink");
    if (documentWrite == DocumentWrite::failed) {
        if (const auto stored = PDFAssetStore::loadSidecar(*assetID, *m_projectRootURL))
            sidecar.annotations = stored->annotations;
    } else {
        // Listed only when no list is held: the first save after annotationsChanged() makes it and
        // later page turns reuse it.
        if (!m_summaries)
            m_summaries = PDFAssetStore::summaries(*m_document);
        sidecar.annotations = *m_summaries;
    }

    const bool written = PDFAssetStore::saveSidecar(sidecar, *m_projectRootURL);
    // Listeners hear of either outcome, and before any alert is raised.
    emit sidecarSaved(written);
    if (written)
        return;
    UserInteraction &interaction = UserInteraction::current();
    interaction.beep();
    interaction.showAlert({QStringLiteral("Unable to Save PDF Metadata"),
                           documentWrite == DocumentWrite::failed
                               ? QStringLiteral("Quillstead could not save the PDF document or its annotation summary "
                                                "and reading position.")
                               : QStringLiteral("Quillstead saved the PDF document, but could not save its annotation "
                                                "summary or reading position."),
                           UserInteraction::AlertStyle::Warning});
}

void PDFReadingStateController::saveReadingState()
{
    if (!m_isRestoringPDF && m_document)
        saveSidecar();
}

void PDFReadingStateController::scheduleReadingStateSave()
{
    if (m_isRestoringPDF)
        return;
    // Each call outdates the timers before it. Calls at 0, 100 and 150 ms start three timers, and
    // only the one ending at 350 ms saves.
    const quint64 generation = ++m_readingStateSaveGeneration;
    QTimer::singleShot(scrollSaveDelayMilliseconds, this, [this, generation] {
        // Flag and document are tested again because a load may have begun, or failed, during the
        // delay.
        if (generation == m_readingStateSaveGeneration && !m_isRestoringPDF && m_document)
            saveSidecar();
    });
}
