#pragma once

#include "Models/Records/NoteRecord.h"
#include "Models/Records/QuillPDFDrawingTool.h"
#include "Utilities/Pdf/PDFAnnotationSummary.h"
#include "Utilities/Pdf/PDFSourceExcerpt.h"

#include "PdfAnnotationEditor.h"
#include "PdfNoteView.h"
#include "PdfPageView.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AnnotatedPDFDocument;
class AppState;
class EditorToolbarColorSwatch;
class PDFReadingStateController;
class PdfAnnotationEditor;
class PdfPageSource;
class PdfPageView;
class PdfReadingNotice;
class PdfTextSelection;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QTimer;

namespace Poppler {
class Annotation;
}

// A jump into a PDF note: a page from 0, an annotation id, or both.
struct PDFNavigationRequest {
    std::optional<int> pageIndex;
    std::optional<QString> annotationID;
};

// One PDF note as viewer and annotator: a row of tools in a sideways
// scroller over the page view, or the failure view, saying why, when the PDF
// cannot be shown. The PDF is read beside the main thread: its pages show as
// they are measured, and the tools and the reading state follow once the
// document is ready. Until then the tools are unavailable and say why, a
// notice over the pages says how far the reading is, and a page typed in the
// Page field is gone to once the document is ready. An editor pane and a floating editor window each hold
// one; when both show one PDF, each takes the other's writes
// (PdfDocumentWrites), so neither writes over the other's annotations.
class QuillPDFEditorView final : public PdfNoteView, private PdfPageView::PointerHandler {
    Q_OBJECT
public:
    static constexpr int toolbarMinimumWidth = 1120;

    explicit QuillPDFEditorView(AppState *appState, QWidget *parent = nullptr);
    ~QuillPDFEditorView() override;

    // Loads the note's PDF when its content changed; otherwise keeps the
    // document and refreshes the page label.
    void configure(const NoteRecord &note, const std::optional<QString> &projectRootURL) override;

    PdfPageView *pageView() const { return m_pageView; }
    QWidget *toolbar() const { return m_toolbar; }
    QScrollArea *toolbarScroller() const { return m_toolbarScroller; }
    // None until the PDF is read and ready for the tools.
    AnnotatedPDFDocument *document() const { return m_document.get(); }
    // What the tools can act on: the document, ready; a PDF still being read; or nothing.
    enum class ToolsState { ready, reading, none };
    ToolsState toolsState() const;
    PdfReadingNotice *readingNotice() const { return m_readingNotice; }
    bool isShowingFailure() const;
    // True from a new document's load until its reading state is restored.
    bool isRestoringPDF() const;
    QString pageLabelText() const;
    QString searchStatusText() const;
    QString drawingToolLabelText() const;
    QString fitMode() const;
    std::optional<PDFNavigationRequest> pendingNavigation() const { return m_pendingNavigation; }
    std::optional<QString> fallbackURL() const { return m_fallbackURL; }
    PdfTextSelection &textSelection() const { return *m_selection; }
    PdfAnnotationEditor *annotationEditor() const { return m_editor; }

    // Built afresh on every call.
    QMenu *makeContextMenu(QWidget *parent = nullptr);

    // The colour of the next annotation: the colour well's.
    QColor annotationColor() const;
    EditorToolbarColorSwatch *colorWell() const { return m_colorWell; }

    // For Edit ▸ Undo and Redo: whether this pane's stack has a step to take.
    Q_INVOKABLE bool isUndoAvailable() const;
    Q_INVOKABLE bool isRedoAvailable() const;

    bool navigate(const PDFNavigationRequest &request);

public slots:
    void previousPage();
    void nextPage();
    void goToTypedPage();
    void zoomIn();
    void zoomOut();
    void fitWidth();
    void fitPage();
    void selectInkTool();
    void selectSelectionTool();
    void openInPreview();
    void addHighlight();
    void addUnderline();
    void addStrikeout();
    void runSearch();
    void nextSearchMatch();
    void previousSearchMatch();
    void clearSearch();
    void addComment();
    void deleteSelectedAnnotations();
    void undo();
    void redo();
    void saveDocument();
    // Excerpts, quotes and export.
    void createNoteFromSelection();
    void createNoteFromSelectedAnnotation();
    void sendSelectionToQuillClipboard();
    void sendSelectedAnnotationToQuillClipboard();
    void copySelectionAsQuote();
    void copySelectedAnnotationAsQuote();
    void copySourceReference();
    void exportAnnotatedPDF();

public:
    // The text selection's excerpt, naming the first annotation it overlaps.
    std::optional<PDFSourceExcerpt> currentExcerpt();
    // The excerpt of the selected, last-touched or current page's last annotation.
    std::optional<PDFSourceExcerpt> currentAnnotationExcerpt();
    // An annotation's contents, else a label of its kind and the page number from 1.
    static QString annotationExcerptText(const Poppler::Annotation &annotation, qint64 pageNumber);

private:
    // The annotation the annotation commands act on: its page and its place in the page's list.
    std::optional<QPair<int, int>> bestAnnotationMatch();
    // The annotation's id, given one (and saved) when it has none.
    QString annotationIDForExcerpt(int pageIndex, Poppler::Annotation &annotation);
    void sendExcerptToQuillClipboard(const PDFSourceExcerpt &excerpt);
    void copyToPasteboard(const QString &text);
    void createNote(const std::optional<PDFSourceExcerpt> &excerpt);

    // How a document read beside the main thread comes in: with its reading
    // state restored, or in place of one another view wrote, the view kept.
    enum class Arrival { restore, keepView };
    struct PreparedDocument {
        std::unique_ptr<AnnotatedPDFDocument> document;
        QList<PDFAnnotationSummary> summaries;
        QHash<QString, QList<int>> annotationPages;
    };

    void buildToolbar();
    void open(std::shared_ptr<PdfPageSource> source);
    // The note's inline bytes, unless they are the ones refused already;
    // failing, `readFile` (an asset file read but not opened) is offered.
    void openInlineCopy(const QString &reason, const QByteArray &refused,
                        const std::optional<QString> &readFile = std::nullopt);
    void sourceOpened(PdfPageSource &source);
    void sourceMeasured(PdfPageSource &source);
    void sourceFailed(const PdfPageSource &source);
    // From the document read already, else from the bytes.
    void prepareDocument(std::unique_ptr<AnnotatedPDFDocument> read, const QByteArray &bytes, Arrival arrival);
    void documentPrepared(PreparedDocument prepared, Arrival arrival, const QByteArray &bytes);
    // The document and what uses it go; the pages stay shown.
    void releaseDocument();
    // The pages an annotation with the id may be on, in order: where such an
    // annotation was when the document was read, every page changed since,
    // and where the annotation list made at the last save has it.
    QList<int> pagesWithAnnotation(const QString &id) const;
    // In place of the pages: "Unable to render PDF" and why, offering a
    // private copy of the payload, else `readFile`, to the PDF viewer.
    void showFailure(const std::optional<QByteArray> &payload, const QString &reason,
                     const std::optional<QString> &readFile = std::nullopt);
    // What PdfDocumentWrites knows the shown PDF by; empty with none shown.
    QString writeKey() const;
    // Another view of the same PDF wrote it: those bytes are shown here now.
    void showWriteFromElsewhere(const QByteArray &bytes);
    void clearDocument();
    // The tools enabled, or disabled saying why, and the reading notice, as toolsState() now is.
    void updateToolAvailability();
    // Why the tools are unavailable; empty when they are not.
    QString unavailableReason() const;
    // The reading notice's text while the PDF is read, else none.
    std::optional<QString> readingMessage() const;
    void updatePageLabel();
    void setDrawingTool(QuillPDFDrawingTool tool, bool toggle);
    void handlePDFNavigation(const QVariantMap &userInfo);
    void selectText(int fromPage, const QPointF &fromPoint, int toPage, const QPointF &toPoint);
    void refreshOverlays();
    void removeTemporaryCopy();
    void addTextMarkup(int kind);
    void resetSearchState(bool clearField);
    void searchSlice(quint64 generation);
    void goToSearchMatch();
    void updateSearchStatus();
    bool pointerPressed(int pageIndex, const QPointF &pagePoint) override;
    bool pointerDragged(const QPointF &viewPoint) override;
    bool pointerReleased(const QPointF &viewPoint) override;
    bool mayEdit();
    void followLink(int pageIndex, const QPointF &pagePoint);

    QPointer<AppState> m_appState;
    PDFReadingStateController *m_readingState = nullptr;
    PdfAnnotationEditor *m_editor = nullptr;
    std::unique_ptr<AnnotatedPDFDocument> m_document;
    // Only the latest document asked for is taken.
    quint64 m_loadGeneration = 0;
    // Ids to pages as the document was read, and the pages changed since.
    QHash<QString, QList<int>> m_annotationPages;
    QSet<int> m_changedPages;
    std::unique_ptr<PdfTextSelection> m_selection;
    std::optional<NoteRecord> m_note;
    std::optional<QString> m_projectRootURL;
    std::optional<QString> m_assetURL;
    std::optional<QString> m_fallbackURL;
    std::optional<PDFNavigationRequest> m_pendingNavigation;
    // The waiting request is a page typed in the Page field.
    bool m_pendingNavigationTyped = false;
    // Matches in page space, found page by page in short slices.
    QList<QPair<int, QRectF>> m_searchMatches;
    int m_searchIndex = 0;
    QString m_lastSearchQuery;
    int m_searchNextPage = -1;
    quint64 m_searchGeneration = 0;
    // The ink stroke in progress: its page and points in that page's space.
    int m_drawingPage = -1;
    QList<QPointF> m_drawingPoints;
    // The comment being dragged: its bounds at the press and the press point, in page space.
    std::optional<PdfAnnotationSnapshot> m_draggedComment;
    QRectF m_commentDragOriginalBounds;
    QRectF m_commentDragBounds;
    QPointF m_commentDragStartPoint;
    bool m_didDragComment = false;

    QScrollArea *m_toolbarScroller = nullptr;
    QWidget *m_toolbar = nullptr;
    PdfPageView *m_pageView = nullptr;
    QLabel *m_failureLabel = nullptr;
    QPushButton *m_previewButton = nullptr;
    PdfReadingNotice *m_readingNotice = nullptr;
    // The controls that act on the document, and the page entry, which takes a page while it is read.
    QList<QWidget *> m_documentTools;
    QList<QWidget *> m_pageEntry;
    QLabel *m_pageLabel = nullptr;
    QLineEdit *m_pageJumpField = nullptr;
    QLabel *m_drawingToolLabel = nullptr;
    QLineEdit *m_searchField = nullptr;
    QLabel *m_searchStatusLabel = nullptr;
    EditorToolbarColorSwatch *m_colorWell = nullptr;
};
