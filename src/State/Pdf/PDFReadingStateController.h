#pragma once

#include "PDFReadingViewport.h"

#include "Models/Records/NoteRecord.h"
#include "Utilities/Pdf/PDFAnnotationSummary.h"

#include <QObject>
#include <QString>

#include <optional>

class AnnotatedPDFDocument;
struct PDFDocumentSidecar;

// The reading state of the PDF shown in one pane: restored from the note's
// sidecar when its PDF loads, saved back on every change of page, scale,
// fit mode or tool, and 0.2 s after scrolling stops. For a short while after
// a load nothing is saved, so the view settling down cannot overwrite what
// was just restored. The pane owns the controller, the view and the document.
class PDFReadingStateController final : public QObject {
    Q_OBJECT

public:
    // What happened to the PDF itself just before a sidecar save.
    enum class DocumentWrite { none, written, failed };

    static constexpr int restoringMilliseconds = 150;
    static constexpr int scrollSaveDelayMilliseconds = 200;
    // A stored scale beyond this is taken for damage, like one that is not positive.
    static constexpr double maximumRestoredScale = 64.0;

    explicit PDFReadingStateController(QObject *parent = nullptr);

    // The view; none once it is gone.
    void setViewport(PDFReadingViewport *viewport);

    // The note and project of the pane, replaced on every update. When the
    // note's content (id, asset, inline size) differs from the loaded one,
    // a waiting scroll save is dropped and the state of the document still
    // shown is saved for the previous note first; then true: load the PDF.
    bool configure(const NoteRecord &note, const std::optional<QString> &projectRootURL);

    // The pane wrote the note itself: its new content is the loaded one, so
    // the update that follows does not reload the document.
    void adoptOwnWrite(const NoteRecord &written);

    // "fitWidth" at first, "fitPage" or "manual"; a restored value is kept as stored.
    QString fitMode() const { return m_fitMode; }
    void setFitMode(const QString &fitMode) { m_fitMode = fitMode; }
    bool isRestoringPDF() const { return m_isRestoringPDF; }

    // Loading: the document about to be shown (none while it is still being
    // read) and its annotation list when already made; nothing saves from
    // here until finishPDFRestore() has run its course.
    void startRestoring(const AnnotatedPDFDocument *document,
                        std::optional<QList<PDFAnnotationSummary>> summaries = std::nullopt);
    // Fit mode, scale, page, reading point and tool from the sidecar, in that
    // order; without a usable sidecar, the fit scale only, kept fitting the
    // width as the view resizes while the fit mode is "fitWidth".
    void restoreSidecarState();
    void restoreFitMode(const PDFDocumentSidecar &sidecar);
    // Emits restoreFinishing() and ends the restoring 0.15 s later.
    void finishPDFRestore();
    // The load failed: no document, no restoring.
    void abandonRestore();

    PDFReadingPosition currentReadingPosition() const;
    // Writes the sidecar of the shown document now. After a failed write of
    // the PDF it keeps the annotation list already stored, which still
    // describes the file. A failure beeps and alerts.
    void saveSidecar(DocumentWrite documentWrite = DocumentWrite::none);
    // The annotations changed: the next sidecar save lists them afresh.
    void annotationsChanged() { m_summaries.reset(); }
    // The shown document's annotation list as last made; none after a change until the next save.
    const std::optional<QList<PDFAnnotationSummary>> &annotationSummaries() const { return m_summaries; }
    // A page, scale, fit, tool, jump or search change: saves unless restoring.
    void saveReadingState();
    // Scrolling: saves 0.2 s after the last call, unless a later call, a
    // restore or a switch of note came in between.
    void scheduleReadingStateSave();

signals:
    // The restoring ends: the pane attaches its observers and carries out a
    // waiting navigation, which still saves nothing.
    void restoreFinishing();
    // After every sidecar write, whether it succeeded.
    void sidecarSaved(bool written);

private:
    PDFReadingViewport *m_viewport = nullptr;
    const AnnotatedPDFDocument *m_document = nullptr;
    std::optional<NoteRecord> m_note;
    std::optional<QString> m_projectRootURL;
    std::optional<QString> m_loadedKey;
    QString m_fitMode = QStringLiteral("fitWidth");
    bool m_isRestoringPDF = false;
    quint64 m_readingStateSaveGeneration = 0;
    // Only the latest load's delayed step ends the restoring.
    quint64 m_restoreGeneration = 0;
    // The shown document's annotation list, kept between page turns.
    std::optional<QList<PDFAnnotationSummary>> m_summaries;
};
