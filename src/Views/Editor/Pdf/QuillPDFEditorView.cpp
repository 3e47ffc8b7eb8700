/*
 * Runs a pane that shows a note's PDF, lets the user search, select and annotate it, and writes
 * the result back. configure picks the asset file or the note's own bytes, open hands them to the
 * page view, and prepareDocument reads the annotations on a worker before documentPrepared gives
 * the document to the page view, the selection and the editor. Until then m_document is null,
 * which toolsState uses to decide what the toolbar offers. Two counters, m_loadGeneration and
 * m_searchGeneration, let late results of an earlier load or search be dropped.
 */
#include "QuillPDFEditorView.h"

#include "PdfAnnotationEditor.h"
#include "PdfDocumentWrites.h"
#include "PdfPageSource.h"
#include "PdfPageView.h"
#include "PdfReadingNotice.h"
#include "PdfTextSelection.h"

#include "Views/Editor/Formatting/EditorColorPanelController.h"
#include "Views/Editor/Formatting/EditorToolbarColorSwatch.h"

#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/Pdf/PDFReadingStateController.h"
#include "Utilities/Pdf/AnnotatedPDFDocument.h"
#include "Utilities/Pdf/PDFAssetPaths.h"
#include "Utilities/Pdf/PDFAssetStore.h"
#include "Utilities/Process/DetachedWork.h"

#include "Platform/AtomicFile.h"
#include "Platform/JsonCodec.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserInteraction.h"
#include "Platform/Widgets/FocusChain.h"
#include "Platform/Widgets/PaletteFollowing.h"
#include "Views/Window/SignalColors.h"

#include <poppler-link.h>
#include <poppler-qt6.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QUndoStack>
#include <QScrollBar>
#include <QToolButton>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The colour well's first colour, and the colour when it gives none.
const QColor systemYellow(255, 204, 0);

QFont toolbarFont(QFont::Weight weight = QFont::Medium)
{
    QFont font;
    font.setPixelSize(11);
    font.setWeight(weight);
    return font;
}

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A whole decimal number from the field, or none; no overflow on long input.
std::optional<qint64> wholeNumber(const QString &text)
{
    // "12" gives 12. Twenty nines do not fit 64 bits, so the conversion fails and the pattern
    // below turns them into the largest value, which goToTypedPage then brings down to the last
    // page. A long negative number does not match the pattern and gives none.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (ok)
        return value;
    // Digits beyond 64 bits still name "a page past the end".
    static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]+$"));
    if (digits.match(text).hasMatch())
        return std::numeric_limits<qint64>::max();
    return std::nullopt;
}

// Sets a control's text for the user only when it changes: each setting is
// announced to assistive technology.
void describe(QWidget *control, const QString &text)
{
    if (control->toolTip() != text)
        control->setToolTip(text);
    if (control->accessibleDescription() != text)
        control->setAccessibleDescription(text);
}

} // namespace

QuillPDFEditorView::QuillPDFEditorView(AppState *appState, QWidget *parent)
    : PdfNoteView(parent)
    , m_appState(appState)
    , m_readingState(new PDFReadingStateController(this))
    , m_editor(new PdfAnnotationEditor(this))
    , m_selection(std::make_unique<PdfTextSelection>())
{
    // The editor changes annotations but does not write files itself: it reaches this view's
    // saving and its check for encrypted files through these two callbacks.
    m_editor->setSaver([this] { saveDocument(); });
    m_editor->setChangeGuard([this] { return mayEdit(); });
    setObjectName(QStringLiteral("QuillPDFEditorView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    buildToolbar();
    layout->addWidget(m_toolbarScroller);

    m_pageView = new PdfPageView(this);
    m_pageView->setContextMenuFactory([this] { return makeContextMenu(); });
    m_pageView->setPointerHandler(this);
    layout->addWidget(m_pageView, 1);
    // The keyboard given to the editor (a PDF opened from binder search) reads the pages.
    setFocusProxy(m_pageView);
    m_readingState->setViewport(m_pageView);

    // On the viewport, where a screen reader finds them among the page view's children.
    m_failureLabel = new QLabel(tr("Unable to render PDF"), m_pageView->viewport());
    QFont failureFont;
    failureFont.setPixelSize(12);
    failureFont.setWeight(QFont::Medium);
    m_failureLabel->setFont(failureFont);
    m_failureLabel->setForegroundRole(QPalette::PlaceholderText);
    m_failureLabel->setAlignment(Qt::AlignCenter);
    m_failureLabel->hide();
    m_previewButton = new QPushButton(tr("Open in PDF Viewer"), m_pageView->viewport());
    m_previewButton->setAccessibleName(m_previewButton->text());
    m_previewButton->hide();
    connect(m_previewButton, &QPushButton::clicked, this, &QuillPDFEditorView::openInPreview);
    m_readingNotice = new PdfReadingNotice(m_pageView->viewport());

    // A change of page or scale is saved at once, while plain scrolling, which reports many
    // changes in a row, goes through the scheduled save.
    connect(m_pageView, &PdfPageView::currentPageChanged, this, [this] {
        updatePageLabel();
        m_readingState->saveReadingState();
    });
    connect(m_pageView, &PdfPageView::scaleChanged, this, [this] { m_readingState->saveReadingState(); });
    connect(m_pageView, &PdfPageView::visibleRectChanged, this, [this] {
        updatePageLabel();
        m_readingState->scheduleReadingStateSave();
    });
    connect(m_pageView, &PdfPageView::drawingToolChanged, this, [this](QuillPDFDrawingTool tool) {
        m_drawingToolLabel->setText(tool == QuillPDFDrawingTool::ink ? tr("Ink") : tr("Read"));
    });
    connect(m_pageView, &PdfPageView::textDragged, this, &QuillPDFEditorView::selectText);
    connect(m_pageView, &PdfPageView::clicked, this, [this] {
        m_selection->clear();
        refreshOverlays();
    });
    connect(m_pageView, &PdfPageView::clickReleased, this, &QuillPDFEditorView::followLink);
    // An edited page is both drawn again and remembered. m_annotationPages was built when the
    // document was prepared, so pagesWithAnnotation adds the remembered pages to find annotations
    // made or moved since.
    connect(m_editor, &PdfAnnotationEditor::pageChanged, m_pageView, &PdfPageView::invalidatePage);
    connect(m_editor, &PdfAnnotationEditor::pageChanged, this, [this](int pageIndex) { m_changedPages.insert(pageIndex); });
    // A request that came during the restore is carried out here, after the stored position has
    // been applied, so it has the last word. If navigate cannot fulfil it, it stays pending.
    connect(m_readingState, &PDFReadingStateController::restoreFinishing, this, [this] {
        if (m_pendingNavigation && navigate(*m_pendingNavigation)) {
            m_pendingNavigation.reset();
            // A page the reader typed is their reading position, kept once the restoring is over.
            if (std::exchange(m_pendingNavigationTyped, false))
                QTimer::singleShot(0, this, [this] { m_readingState->saveReadingState(); });
        }
        updatePageLabel();
    });

    // Several views can show the same PDF. This view skips its own announcement and takes in those
    // whose key equals the one for what it shows now, so an edit made in one pane reaches the
    // others.
    connect(&PdfDocumentWrites::shared(), &PdfDocumentWrites::written, this,
            [this](const QString &key, const QObject *writer, const QByteArray &bytes) {
                if (writer != this && key == writeKey())
                    showWriteFromElsewhere(bytes);
            });

    NotificationCenter::defaultCenter().addObserver(AppCommandEvents::navigatePDFAnnotation, this,
                                                    [this](const auto &post) { handlePDFNavigation(post.userInfo); });
    updateToolAvailability();
}

QuillPDFEditorView::~QuillPDFEditorView()
{
    // The observers and connections go first, so no notification or signal reaches a view that is
    // half taken down. The document is released before the temporary copy is removed.
    NotificationCenter::defaultCenter().removeObservers(this);
    // Letting the page view go reports page 0; the reading position on disk
    // is the last one the reader settled on, so teardown writes nothing.
    disconnect(m_pageView, nullptr, this, nullptr);
    m_pageView->setPointerHandler(nullptr);
    releaseDocument();
    removeTemporaryCopy();
}

// Builds the row from left to right: the two lambdas add each control to the layout as they create
// it, so the order of the calls below is the order on screen. The page entry and the document
// tools are collected in two lists, because updateToolAvailability enables them at different
// times.
void QuillPDFEditorView::buildToolbar()
{
    m_toolbar = new QWidget;
    m_toolbar->setObjectName(QStringLiteral("PDFToolbar"));
    auto *row = new QHBoxLayout(m_toolbar);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    auto button = [&](const QString &title, void (QuillPDFEditorView::*action)()) {
        auto *item = new QToolButton(m_toolbar);
        item->setText(title);
        item->setToolButtonStyle(Qt::ToolButtonTextOnly);
        item->setFont(toolbarFont());
        item->setAccessibleName(title);
        item->setFocusPolicy(Qt::TabFocus);
        connect(item, &QToolButton::clicked, this, action);
        row->addWidget(item);
        return item;
    };
    auto label = [&](const QString &text, QFont::Weight weight) {
        auto *item = new QLabel(text, m_toolbar);
        item->setFont(toolbarFont(weight));
        item->setForegroundRole(QPalette::PlaceholderText);
        row->addWidget(item);
        return item;
    };

    button(QStringLiteral("Prev"), &QuillPDFEditorView::previousPage);
    button(QStringLiteral("Next"), &QuillPDFEditorView::nextPage);
    m_pageLabel = label(QStringLiteral("Page --"), QFont::Medium);
    m_pageLabel->setAccessibleName(QStringLiteral("Page"));
    // Reserving the width of a wide sample text keeps the controls to the right from shifting as
    // the page number gains digits. The search status does the same further down.
    m_pageLabel->setMinimumWidth(m_pageLabel->fontMetrics().horizontalAdvance(QStringLiteral("Page 8888/8888")));
    m_pageJumpField = new QLineEdit(m_toolbar);
    m_pageJumpField->setPlaceholderText(QStringLiteral("Page"));
    m_pageJumpField->setAccessibleName(QStringLiteral("Page"));
    m_pageJumpField->setFont(toolbarFont());
    m_pageJumpField->setAlignment(Qt::AlignRight);
    m_pageJumpField->setFixedWidth(52);
    connect(m_pageJumpField, &QLineEdit::returnPressed, this, &QuillPDFEditorView::goToTypedPage);
    row->addWidget(m_pageJumpField);
    // These two stay usable while the PDF is being read, because goToTypedPage can hold a typed
    // page until the document is ready.
    m_pageEntry = {m_pageJumpField, button(QStringLiteral("Go"), &QuillPDFEditorView::goToTypedPage)};
    row->addWidget(separator(m_toolbar));
    m_searchField = new QLineEdit(m_toolbar);
    m_searchField->setPlaceholderText(QStringLiteral("Search PDF"));
    m_searchField->setAccessibleName(QStringLiteral("Search PDF"));
    m_searchField->setFixedWidth(150);
    connect(m_searchField, &QLineEdit::returnPressed, this, &QuillPDFEditorView::runSearch);
    // Matches belong to the text they were found for, so an edit drops them and stops a search
    // under way. The field itself is left as typed.
    connect(m_searchField, &QLineEdit::textEdited, this, [this] { resetSearchState(false); });
    row->addWidget(m_searchField);
    button(QStringLiteral("Find"), &QuillPDFEditorView::runSearch);
    button(QStringLiteral("Find Prev"), &QuillPDFEditorView::previousSearchMatch);
    button(QStringLiteral("Find Next"), &QuillPDFEditorView::nextSearchMatch);
    button(QStringLiteral("Clear"), &QuillPDFEditorView::clearSearch);
    m_searchStatusLabel = label(QStringLiteral("0/0"), QFont::Medium);
    m_searchStatusLabel->setForegroundRole(QPalette::WindowText);
    m_searchStatusLabel->setAccessibleName(tr("Search Results"));
    m_searchStatusLabel->setAlignment(Qt::AlignCenter);
    m_searchStatusLabel->setMinimumWidth(std::max(42, m_searchStatusLabel->fontMetrics().horizontalAdvance(QStringLiteral("888/888+"))));
    row->addWidget(separator(m_toolbar));
    button(QStringLiteral("-"), &QuillPDFEditorView::zoomOut)->setAccessibleName(tr("Zoom Out"));
    button(QStringLiteral("+"), &QuillPDFEditorView::zoomIn)->setAccessibleName(tr("Zoom In"));
    button(QStringLiteral("Fit Width"), &QuillPDFEditorView::fitWidth);
    button(QStringLiteral("Fit Page"), &QuillPDFEditorView::fitPage);
    row->addWidget(separator(m_toolbar));
    m_colorWell = new EditorToolbarColorSwatch(m_toolbar);
    m_colorWell->setFixedSize(38, 22);
    m_colorWell->setFill(systemYellow);
    m_colorWell->setAccessibleName(tr("Annotation Color"));
    // Read when an annotation is made; the panel only changes the well.
    connect(m_colorWell, &QAbstractButton::clicked, this, [this] {
        // The colour panel is shared and can outlive this view. The guarded pointer turns null
        // when the well is destroyed, and a colour picked after that is ignored.
        const QPointer<EditorToolbarColorSwatch> well = m_colorWell;
        EditorColorPanelController::shared().presentForColorWell(m_colorWell, m_colorWell->fill(), [well](const QColor &color) {
            if (well)
                well->setFill(color);
        });
    });
    row->addWidget(m_colorWell);
    button(QStringLiteral("Highlight"), &QuillPDFEditorView::addHighlight);
    button(QStringLiteral("Underline"), &QuillPDFEditorView::addUnderline);
    button(QStringLiteral("Strike"), &QuillPDFEditorView::addStrikeout);
    button(QStringLiteral("Comment"), &QuillPDFEditorView::addComment);
    button(QStringLiteral("Delete"), &QuillPDFEditorView::deleteSelectedAnnotations);
    button(QStringLiteral("Undo"), &QuillPDFEditorView::undo);
    button(QStringLiteral("Redo"), &QuillPDFEditorView::redo);
    row->addWidget(separator(m_toolbar));
    m_drawingToolLabel = label(QStringLiteral("Read"), QFont::DemiBold);
    m_drawingToolLabel->setAccessibleName(tr("Drawing Tool"));
    button(QStringLiteral("Ink"), &QuillPDFEditorView::selectInkTool);
    button(QStringLiteral("Stop Ink"), &QuillPDFEditorView::selectSelectionTool);
    row->addWidget(separator(m_toolbar));
    button(QStringLiteral("New Note"), &QuillPDFEditorView::createNoteFromSelection);
    button(QStringLiteral("Mark Note"), &QuillPDFEditorView::createNoteFromSelectedAnnotation);
    button(QStringLiteral("Clipboard"), &QuillPDFEditorView::sendSelectionToQuillClipboard);
    button(QStringLiteral("Copy Quote"), &QuillPDFEditorView::copySelectionAsQuote);
    button(QStringLiteral("Copy Ref"), &QuillPDFEditorView::copySourceReference);
    row->addWidget(separator(m_toolbar));
    button(QStringLiteral("Save"), &QuillPDFEditorView::saveDocument);
    button(QStringLiteral("Export"), &QuillPDFEditorView::exportAnnotatedPDF);
    row->addStretch(1);
    // Every button but Go acts on the document; the colour well only keeps a colour.
    m_documentTools.append(m_searchField);
    for (QToolButton *tool : m_toolbar->findChildren<QToolButton *>()) {
        if (!m_pageEntry.contains(tool))
            m_documentTools.append(tool);
    }

    // A slim scroll bar below the row; the two together are the 36 points of the strip.
    constexpr int scrollBarHeight = 5;
    // The scroll area does not resize its widget, so the row gets its size here once: at least
    // toolbarMinimumWidth wide, and 36 - 5 = 31 high to leave room for the scroll bar. In a
    // narrower pane the row scrolls instead of being squeezed.
    m_toolbar->resize(std::max(m_toolbar->sizeHint().width(), toolbarMinimumWidth), 36 - scrollBarHeight);
    m_toolbarScroller = new QScrollArea(this);
    m_toolbarScroller->setObjectName(QStringLiteral("PDFToolbarScroller"));
    m_toolbarScroller->setFrameShape(QFrame::NoFrame);
    FocusChain::leaveToControls(m_toolbarScroller);
    m_toolbarScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_toolbarScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_toolbarScroller->setWidgetResizable(false);
    // The toolbar was created without a parent; from here the scroll area owns it.
    m_toolbarScroller->setWidget(m_toolbar);
    m_toolbarScroller->horizontalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal { height: %1px; }").arg(scrollBarHeight));
    m_toolbarScroller->setFixedHeight(36);
    m_toolbarScroller->setAccessibleName(tr("PDF Tools"));
}

// Builds a new menu on each call, so the enabled state is that of the moment it opens. The items
// call the same slots as the toolbar buttons, which keeps the two in step.
QMenu *QuillPDFEditorView::makeContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(QStringLiteral("PDF"), parent);
    auto item = [&](const QString &title, void (QuillPDFEditorView::*action)()) {
        menu->addAction(title, this, action);
    };
    item(QStringLiteral("Highlight Selection"), &QuillPDFEditorView::addHighlight);
    item(QStringLiteral("Underline Selection"), &QuillPDFEditorView::addUnderline);
    item(QStringLiteral("Strike Through Selection"), &QuillPDFEditorView::addStrikeout);
    item(QStringLiteral("Add Comment"), &QuillPDFEditorView::addComment);
    item(QStringLiteral("Delete Annotation"), &QuillPDFEditorView::deleteSelectedAnnotations);
    item(QStringLiteral("Undo PDF Annotation"), &QuillPDFEditorView::undo);
    item(QStringLiteral("Redo PDF Annotation"), &QuillPDFEditorView::redo);
    menu->addSeparator();
    item(QStringLiteral("Draw Ink"), &QuillPDFEditorView::selectInkTool);
    item(QStringLiteral("Stop Drawing Ink"), &QuillPDFEditorView::selectSelectionTool);
    menu->addSeparator();
    item(QStringLiteral("Create Note from Selection"), &QuillPDFEditorView::createNoteFromSelection);
    item(QStringLiteral("Create Note from Annotation"), &QuillPDFEditorView::createNoteFromSelectedAnnotation);
    item(QStringLiteral("Send to Quill Clipboard"), &QuillPDFEditorView::sendSelectionToQuillClipboard);
    item(QStringLiteral("Send Annotation to Quill Clipboard"), &QuillPDFEditorView::sendSelectedAnnotationToQuillClipboard);
    item(QStringLiteral("Copy as Quote"), &QuillPDFEditorView::copySelectionAsQuote);
    item(QStringLiteral("Copy Annotation as Quote"), &QuillPDFEditorView::copySelectedAnnotationAsQuote);
    item(QStringLiteral("Copy Source Reference"), &QuillPDFEditorView::copySourceReference);
    menu->addSeparator();
    item(QStringLiteral("Fit Width"), &QuillPDFEditorView::fitWidth);
    item(QStringLiteral("Fit Page"), &QuillPDFEditorView::fitPage);
    menu->addSeparator();
    item(QStringLiteral("Find Previous Result"), &QuillPDFEditorView::previousSearchMatch);
    item(QStringLiteral("Find Next Result"), &QuillPDFEditorView::nextSearchMatch);
    item(QStringLiteral("Save PDF Annotations"), &QuillPDFEditorView::saveDocument);
    item(QStringLiteral("Export Annotated PDF"), &QuillPDFEditorView::exportAnnotatedPDF);
    // Every item acts on the document: none is offered before it is ready.
    if (toolsState() != ToolsState::ready) {
        const QString reason = unavailableReason();
        // QMenu does not show the tooltips of its actions unless told to, and without this the
        // reason for a disabled item would stay hidden.
        menu->setToolTipsVisible(true);
        for (QAction *action : menu->actions()) {
            action->setEnabled(false);
            action->setToolTip(reason);
        }
    }
    return menu;
}

// Takes the note to show. The reading state decides whether it is another PDF: if not, just the
// stored note and folder are refreshed and the open document stays, which is also how this pane's
// own write passes through without a reload. For another PDF the old document goes first, then the
// asset file is tried, and the note's own bytes serve when no file resolves.
void QuillPDFEditorView::configure(const NoteRecord &note, const std::optional<QString> &projectRootURL)
{
    const bool changed = m_readingState->configure(note, projectRootURL);
    m_note = note;
    m_projectRootURL = projectRootURL;
    if (!changed) {
        updatePageLabel();
        return;
    }
    clearDocument();
    m_assetURL.reset();
    // A page typed for the PDF that was being read is not one of this PDF's.
    if (std::exchange(m_pendingNavigationTyped, false))
        m_pendingNavigation.reset();
    if (!note.isEmbeddedPDF()) {
        showFailure(note.embeddedFilePayload, tr("This note holds no PDF."));
        return;
    }
    if (const std::optional<QString> asset = PDFAssetStore::resolvedPDFURL(note, projectRootURL)) {
        m_assetURL = asset;
        open(PdfPageSource::forFile(*asset));
        return;
    }
    // The refused bytes are empty here because no file was tried. A note whose own copy is empty
    // compares equal to them, and so it ends in the failure message without being opened.
    openInlineCopy(note.embeddedFileAssetID ? PDFAssetStore::unresolvedPDFReason(note, projectRootURL)
                                            : tr("This note holds no PDF."),
                   QByteArray());
}

void QuillPDFEditorView::openInlineCopy(const QString &reason, const QByteArray &refused,
                                        const std::optional<QString> &readFile)
{
    m_assetURL.reset();
    // The bytes already tried are not parsed again when the note's own copy
    // is the same file, which a hostile one makes slow to refuse.
    if (!m_note->embeddedFilePayload || *m_note->embeddedFilePayload == refused) {
        showFailure(m_note->embeddedFilePayload, reason, readFile);
        return;
    }
    open(PdfPageSource::forBytes(*m_note->embeddedFilePayload));
}

void QuillPDFEditorView::open(std::shared_ptr<PdfPageSource> source)
{
    // Nothing saves until the document is read and its reading state restored.
    m_readingState->startRestoring(nullptr);
    // Ink left on for the PDF shown before would take strokes nothing keeps
    // while this one is read; the reading state brings this PDF's tool back.
    m_pageView->setDrawingTool(QuillPDFDrawingTool::none);
    m_failureLabel->hide();
    m_previewButton->hide();
    // The page view shares ownership of the source from here on. The callbacks below hold a plain
    // pointer, since a shared one stored in a connection of the source would keep the source alive
    // by itself.
    m_pageView->setPageSource(source);
    PdfPageSource *shown = source.get();
    // The source is asked to keep its document while it is still measuring, so that sourceMeasured
    // can take it over and the file need not be parsed a second time.
    if (!shown->isMeasured())
        shown->keepDocument();
    connect(shown, &PdfPageSource::measured, this, [this, shown] { sourceMeasured(*shown); });
    shown->whenSettled(this, [this, shown] { sourceOpened(*shown); }, [this, shown] { sourceFailed(*shown); });
    updatePageLabel();
    updateToolAvailability();
}

// Settles which file the PDF viewer would open: the asset file when that is shown, otherwise a
// temporary copy written from the note's bytes. It then calls sourceMeasured, because a source
// that was measured before this view connected to it does not report that again.
void QuillPDFEditorView::sourceOpened(PdfPageSource &source)
{
    if (m_assetURL)
        m_fallbackURL = m_assetURL;
    else if (m_note && m_note->embeddedFilePayload)
        m_fallbackURL = PDFAssetStore::temporaryURL(*m_note->embeddedFilePayload, m_note->id);
    sourceMeasured(source);
    updatePageLabel();
}

// Reached both from the measured signal and from sourceOpened. A source that is open but not yet
// measured just refreshes the tools here, and the later signal starts the preparation. If the
// source kept no document, the null pointer makes prepareDocument open the bytes instead.
void QuillPDFEditorView::sourceMeasured(PdfPageSource &source)
{
    // The source's own document, its page tree walked already, when it kept it for this view.
    if (source.isMeasured())
        prepareDocument(source.takeDocument(), source.bytes(), Arrival::restore);
    updateToolAvailability();
}

// A failed asset file leads to the note's own copy, with the file's bytes passed along so that an
// identical copy is not tried again. A failure without an asset file means the own copy was the
// one that failed, so the message is shown at once.
void QuillPDFEditorView::sourceFailed(const PdfPageSource &source)
{
    if (!m_assetURL) {
        showFailure(m_note->embeddedFilePayload, source.failureReason());
        return;
    }
    // A file read whole but not opened (locked, damaged) can still go to the PDF viewer.
    const std::optional<QString> readFile = source.readFailure() ? std::nullopt : m_assetURL;
    openInlineCopy(source.failureReason(), source.bytes(), readFile);
}

// Each call takes a new load number and the worker's result carries it back. A result whose number
// is no longer current is disposed of, so a slow PDF cannot replace one opened after it.
void QuillPDFEditorView::prepareDocument(std::unique_ptr<AnnotatedPDFDocument> read, const QByteArray &bytes,
                                         Arrival arrival)
{
    const quint64 load = ++m_loadGeneration;
    // Opened (unless read already), its page tree walked, its ids and
    // annotation list read, all beside the main thread: for a PDF of many
    // pages each takes seconds.
    DetachedWork::run(
        this,
        [bytes, read = std::make_shared<std::unique_ptr<AnnotatedPDFDocument>>(std::move(read))] {
            PreparedDocument prepared;
            prepared.document = *read ? std::move(*read) : AnnotatedPDFDocument::fromData(bytes);
            if (prepared.document) {
                prepared.document->prepare();
                prepared.summaries = PDFAssetStore::summaries(*prepared.document, &prepared.annotationPages);
            }
            return prepared;
        },
        [this, load, arrival, bytes](PreparedDocument prepared) {
            // releaseDocument raises the number too, so a document prepared for a pane that has
            // since been cleared ends here and is not shown.
            if (load != m_loadGeneration) {
                DetachedWork::dispose(std::move(prepared.document));
                return;
            }
            documentPrepared(std::move(prepared), arrival, bytes);
        },
        BackgroundPriority::Wait::user);
}

// Back on the main thread, installs the prepared document. The order matters: the page view, the
// selection and the editor get it first, then the reading state is told to restore, and
// finishPDFRestore comes last, once the view and tools are in their final state. With
// Arrival::keepView the position is left as the reader had it.
void QuillPDFEditorView::documentPrepared(PreparedDocument prepared, Arrival arrival, const QByteArray &bytes)
{
    if (!prepared.document) {
        showFailure(m_note ? m_note->embeddedFilePayload : std::nullopt, tr("It is damaged or is not a PDF."));
        return;
    }
    // The map and the set go together: the map is fresh for this document, so the pages changed in
    // the previous one no longer count.
    m_document = std::move(prepared.document);
    m_annotationPages = std::move(prepared.annotationPages);
    m_changedPages.clear();
    m_pageView->setDocument(m_document.get());
    m_selection->setDocument(m_document.get());
    m_editor->setDocument(m_document.get());
    // Another view wrote this note's own bytes. They are put into the stored note and adopted by
    // the reading state, so that the note arriving later through configure with the same bytes is
    // not taken for another PDF.
    if (arrival == Arrival::keepView && !m_assetURL && m_note) {
        NoteRecord written = *m_note;
        written.embeddedFilePayload = bytes;
        m_readingState->adoptOwnWrite(written);
        m_note = written;
    }
    m_readingState->startRestoring(m_document.get(), std::move(prepared.summaries));
    if (arrival == Arrival::restore) {
        // A PDF held in a file has stored reading state to bring back. One held inside the note
        // starts at a scale that fits and then at fit width.
        if (m_assetURL) {
            m_readingState->restoreSidecarState();
        } else {
            m_pageView->setScaleFactor(m_pageView->scaleFactorForSizeToFit());
            m_pageView->applyFitMode(PDFReadingViewport::FitMode::fitWidth);
        }
    }
    updatePageLabel();
    updateToolAvailability();
    m_readingState->finishPDFRestore();
}

// Empties the pane. The page view owns the source that the reference below points to, so the
// connections are cut before setPageSource lets it go; otherwise a late signal from it could still
// start a preparation here.
void QuillPDFEditorView::clearDocument()
{
    resetSearchState(true);
    releaseDocument();
    if (const std::shared_ptr<PdfPageSource> &source = m_pageView->pageSource())
        disconnect(source.get(), nullptr, this, nullptr);
    m_pageView->setPageSource(nullptr);
    updateToolAvailability();
}

// Lets go of the document but leaves the pages on show, which showWriteFromElsewhere relies on to
// keep the reader's place. clearDocument goes further and removes the page source as well.
void QuillPDFEditorView::releaseDocument()
{
    // A gesture in progress belongs to the document going away.
    m_draggedComment.reset();
    m_didDragComment = false;
    m_drawingPage = -1;
    m_drawingPoints.clear();
    m_pageView->setInkStroke(-1, {}, QColor());
    // One being prepared is dropped when it comes.
    ++m_loadGeneration;
    // These three hold plain pointers to the document, so they must drop them before it is handed
    // over for disposal. The move also leaves m_document null, which makes the slots that need a
    // document return early and ends a queued search slice.
    m_editor->setDocument(nullptr);
    m_pageView->setDocument(nullptr);
    m_selection->setDocument(nullptr);
    // Freeing every page poppler read is slow for a long document.
    DetachedWork::dispose(std::move(m_document));
}

// Replaces the pages with the reason and a button for the PDF viewer. The restore is abandoned and
// the document cleared before the fallback is chosen. A copy written from the note's bytes comes
// first, and the file that was read but could not be opened is used when there is none.
void QuillPDFEditorView::showFailure(const std::optional<QByteArray> &payload, const QString &reason,
                                     const std::optional<QString> &readFile)
{
    m_failureLabel->setText(tr("Unable to render PDF") + QLatin1Char('\n') + reason);
    m_readingState->abandonRestore();
    clearDocument();
    m_assetURL.reset();
    m_fallbackURL.reset();
    if (payload && m_note)
        m_fallbackURL = PDFAssetStore::temporaryURL(*payload, m_note->id);
    if (!m_fallbackURL)
        m_fallbackURL = readFile;
    m_failureLabel->adjustSize();
    m_previewButton->adjustSize();
    const QPoint centre = m_pageView->viewport()->rect().center();
    // The label's middle lies 10 pixels above the centre of the viewport and the button starts 10
    // below the label. Both need adjustSize first, because the text, and so the size, differs from
    // one failure to the next.
    m_failureLabel->move(centre.x() - m_failureLabel->width() / 2, centre.y() - 10 - m_failureLabel->height() / 2);
    m_previewButton->move(centre.x() - m_previewButton->width() / 2, m_failureLabel->geometry().bottom() + 10);
    m_failureLabel->show();
    m_previewButton->show();
    updatePageLabel();
    updateToolAvailability();
}

// Names what this view shows for the exchange of writes. A shown file is keyed by its path and not
// by the note, while bytes held in the note are keyed by the note's id. The key is empty when no
// pages are shown.
QString QuillPDFEditorView::writeKey() const
{
    if (!m_pageView->pageSource() || !m_note)
        return {};
    return m_assetURL ? PdfDocumentWrites::fileKey(*m_assetURL) : PdfDocumentWrites::noteKey(m_note->id);
}

// releaseDocument makes the old document unreachable before the new bytes arrive, so no edit can
// be made on content that another view has already replaced. The page source is left in place,
// which is why toolsState reports reading until the new document is prepared.
void QuillPDFEditorView::showWriteFromElsewhere(const QByteArray &bytes)
{
    // The pages keep their sizes: the reader stays where they were, with the
    // tool they had, and the pages show the new bytes as their renders come.
    // The tools wait for the document read from those bytes.
    releaseDocument();
    m_readingState->startRestoring(nullptr);
    m_pageView->setRenderSource(bytes);
    prepareDocument(nullptr, bytes, Arrival::keepView);
    updateToolAvailability();
}

bool QuillPDFEditorView::isRestoringPDF() const
{
    return m_readingState->isRestoringPDF();
}

bool QuillPDFEditorView::isShowingFailure() const
{
    // isHidden tells whether the label itself was hidden, so the answer is the same when the whole
    // pane is off screen.
    return !m_failureLabel->isHidden();
}

// Derives the state on each call and stores nothing, so it cannot fall out of step. A document
// means ready; a source that has not failed, with no failure message up, means reading; anything
// else means there is no PDF to act on.
QuillPDFEditorView::ToolsState QuillPDFEditorView::toolsState() const
{
    if (m_document)
        return ToolsState::ready;
    const std::shared_ptr<PdfPageSource> &source = m_pageView->pageSource();
    return source && source->state() != PdfPageSource::State::failed && !isShowingFailure() ? ToolsState::reading
                                                                                           : ToolsState::none;
}

std::optional<QString> QuillPDFEditorView::readingMessage() const
{
    if (toolsState() != ToolsState::reading)
        return std::nullopt;
    const PdfPageSource &source = *m_pageView->pageSource();
    // The pages are measured first, then the annotations are read (alone after another view's write).
    QString message = source.pageCount() < 1 ? tr("Reading the PDF\u2026")
        : source.isMeasured()               ? tr("Reading the PDF's annotations\u2026")
                                            : tr("Reading the PDF\u2026 %1%")
                                                  .arg(qint64(source.measuredPages()) * 100 / source.pageCount());
    // The line is added for a request that names just a page. With an annotation the page may turn
    // out to be another one, so no number is promised. Page indexes start at 0 and the text at 1:
    // index 6 reads "Page 7".
    if (m_pendingNavigation && m_pendingNavigation->pageIndex && !m_pendingNavigation->annotationID)
        message += QLatin1Char('\n') + tr("Page %1 shows once it is read.").arg(qint64(*m_pendingNavigation->pageIndex) + 1);
    return message;
}

QString QuillPDFEditorView::unavailableReason() const
{
    switch (toolsState()) {
    case ToolsState::ready:
        break;
    case ToolsState::reading:
        return tr("Available once the PDF is read.");
    case ToolsState::none:
        return tr("No PDF is shown.");
    }
    return {};
}

// Brings every control in line with toolsState. It has to be called after each change of the
// document, the source or the failure label, because nothing else here watches them. It also
// refreshes the reading notice, which comes down when readingMessage gives none.
void QuillPDFEditorView::updateToolAvailability()
{
    const ToolsState state = toolsState();
    const QString reason = unavailableReason();
    // The page entry last: focus leaving it must not stop on a control about
    // to be disabled, which would scroll the toolbar over to it. The colour
    // is kept for the tools while the PDF is read.
    m_colorWell->setEnabled(state != ToolsState::none);
    describe(m_colorWell, state == ToolsState::none ? reason : QString());
    for (QWidget *tool : std::as_const(m_documentTools)) {
        tool->setEnabled(state == ToolsState::ready);
        describe(tool, reason);
    }
    for (QWidget *entry : std::as_const(m_pageEntry)) {
        entry->setEnabled(state != ToolsState::none);
        describe(entry, state == ToolsState::reading ? tr("A page typed now is shown once the PDF is read.") : reason);
    }
    m_readingNotice->setMessage(readingMessage());
}

void QuillPDFEditorView::removeTemporaryCopy()
{
    // A fallback equal to the asset file is the user's own PDF, so nothing is removed then.
    // Otherwise the temporary copy is found by the note's id.
    if (m_note && m_fallbackURL && m_fallbackURL != m_assetURL)
        PDFAssetStore::removeTemporaryURL(m_note->id);
}

QString QuillPDFEditorView::pageLabelText() const
{
    return m_pageLabel->text();
}

QString QuillPDFEditorView::searchStatusText() const
{
    return m_searchStatusLabel ? m_searchStatusLabel->text() : QString();
}

QString QuillPDFEditorView::drawingToolLabelText() const
{
    return m_drawingToolLabel->text();
}

QString QuillPDFEditorView::fitMode() const
{
    return m_readingState->fitMode();
}

void QuillPDFEditorView::updatePageLabel()
{
    const int page = m_pageView->currentPageIndex();
    if (m_pageView->pageCount() > 0 && page >= 0)
        m_pageLabel->setText(QStringLiteral("Page %1/%2").arg(page + 1).arg(m_pageView->pageCount()));
    else
        m_pageLabel->setText(QStringLiteral("Page --"));
    // The name stays "Page"; what it reads now is its description.
    m_pageLabel->setAccessibleDescription(m_pageLabel->text());
}

void QuillPDFEditorView::previousPage()
{
    if (!m_document)
        return;
    // Going back from the first page stays on it: max(0 - 1, 0) is 0. nextPage stops at the last
    // page in the same way.
    m_pageView->goToPage(std::max(m_pageView->currentPageIndex() - 1, 0));
    updatePageLabel();
    m_readingState->saveReadingState();
}

void QuillPDFEditorView::nextPage()
{
    if (!m_document)
        return;
    m_pageView->goToPage(std::min(m_pageView->currentPageIndex() + 1, m_pageView->pageCount() - 1));
    updatePageLabel();
    m_readingState->saveReadingState();
}

// Accepts a page number counted from 1 and goes there now or, during reading, once the document is
// ready. Text that is no number, 0, a negative number or an empty pane gives a beep and leaves the
// field as it is.
void QuillPDFEditorView::goToTypedPage()
{
    const std::optional<qint64> number = wholeNumber(m_pageJumpField->text().trimmed());
    const ToolsState state = toolsState();
    if (!number || *number < 1 || state == ToolsState::none) {
        UserInteraction::current().beep();
        return;
    }
    // Still being read: the page is gone to once the document is ready, after
    // its reading state is restored. The page count is known once the file opened.
    if (state == ToolsState::reading) {
        // In a PDF of 120 pages, 7 is kept as index 6 and 500 as index 119. While the page count
        // is still unknown, the number is limited just to what an int holds, and navigate clamps
        // it again later.
        const int count = m_pageView->pageCount();
        const qint64 last = count > 0 ? count - 1 : std::numeric_limits<int>::max();
        m_pendingNavigation = PDFNavigationRequest{int(std::min<qint64>(*number - 1, last)), std::nullopt};
        // Marks the request as typed. configure drops such a request when another PDF comes, and
        // the restore handler saves the page it leads to as the reading position.
        m_pendingNavigationTyped = true;
        m_pageJumpField->clear();
        updateToolAvailability();
        return;
    }
    if (m_pageView->pageCount() < 1) {
        UserInteraction::current().beep();
        return;
    }
    const int index = int(std::min<qint64>(*number - 1, m_pageView->pageCount() - 1));
    m_pageView->goToPage(index);
    m_pageJumpField->clear();
    updatePageLabel();
    m_readingState->saveReadingState();
}

void QuillPDFEditorView::zoomIn()
{
    // The mode is set to manual before the scale changes, so the scale is not taken for a fitted
    // one and the saved state records a free zoom. The two steps are not inverse: 1.0 zoomed in
    // and out again gives 1.15 * 0.85 = 0.9775.
    m_readingState->setFitMode(QStringLiteral("manual"));
    m_pageView->setScaleFactor(std::min(m_pageView->scaleFactor() * 1.15, PdfPageView::maximumScale));
    updatePageLabel();
    m_readingState->saveReadingState();
}

void QuillPDFEditorView::zoomOut()
{
    m_readingState->setFitMode(QStringLiteral("manual"));
    m_pageView->setScaleFactor(std::max(m_pageView->scaleFactor() * 0.85, PdfPageView::minimumScale));
    updatePageLabel();
    m_readingState->saveReadingState();
}

void QuillPDFEditorView::fitWidth()
{
    // The mode is stored before it is applied, so a save set off by the change of scale already
    // records the new mode.
    m_readingState->setFitMode(QStringLiteral("fitWidth"));
    m_pageView->applyFitMode(PDFReadingViewport::FitMode::fitWidth);
    updatePageLabel();
    m_readingState->saveReadingState();
}

void QuillPDFEditorView::fitPage()
{
    m_readingState->setFitMode(QStringLiteral("fitPage"));
    m_pageView->applyFitMode(PDFReadingViewport::FitMode::fitPage);
    updatePageLabel();
    m_readingState->saveReadingState();
}

// With toggle set, choosing the tool that is already on turns it off, so a second press on Ink
// ends drawing. Stop Ink passes none, which stays none either way.
void QuillPDFEditorView::setDrawingTool(QuillPDFDrawingTool tool, bool toggle)
{
    if (toggle && tool == m_pageView->drawingTool())
        tool = QuillPDFDrawingTool::none;
    m_pageView->setDrawingTool(tool);
    m_readingState->saveReadingState();
}

void QuillPDFEditorView::selectInkTool()
{
    setDrawingTool(QuillPDFDrawingTool::ink, true);
}

void QuillPDFEditorView::selectSelectionTool()
{
    setDrawingTool(QuillPDFDrawingTool::none, true);
}

void QuillPDFEditorView::openInPreview()
{
    // Only a file the store resolved: the asset file or the private temporary copy.
    if (m_fallbackURL)
        UserInteraction::current().openUrl(QUrl::fromLocalFile(*m_fallbackURL));
}

// Handles a navigation request sent to all views and drops those meant for another note. The note
// id may come as a QUuid or as text, and a value of another type or text that does not parse
// counts as no match.
void QuillPDFEditorView::handlePDFNavigation(const QVariantMap &userInfo)
{
    if (!m_note)
        return;
    const QVariant noteValue = userInfo.value(QStringLiteral("pdfNoteID"));
    std::optional<QUuid> noteID;
    if (noteValue.typeId() == QMetaType::QUuid)
        noteID = noteValue.toUuid();
    else if (noteValue.typeId() == QMetaType::QString)
        noteID = JsonCodec::parseUuid(noteValue.toString());
    if (!noteID || *noteID != m_note->id)
        return;
    PDFNavigationRequest request;
    const QVariant page = userInfo.value(QStringLiteral("pdfPageIndex"));
    // A page of another type is ignored and not read as 0, which would jump to the first page.
    // Clamping in 64 bits first keeps a large value from wrapping round in the conversion to int.
    if (page.typeId() == QMetaType::Int || page.typeId() == QMetaType::LongLong)
        request.pageIndex = int(std::clamp<qint64>(page.toLongLong(), std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
    const QVariant annotation = userInfo.value(QStringLiteral("pdfAnnotationID"));
    if (annotation.typeId() == QMetaType::QString)
        request.annotationID = annotation.toString();
    // During a restore the request waits: the restore would move the view again.
    if (m_readingState->isRestoringPDF() || !navigate(request)) {
        m_pendingNavigation = request;
        m_pendingNavigationTyped = false;
        m_readingNotice->setMessage(readingMessage());
    }
}

// Returns whether the request is done with; false tells the caller to keep it. An annotation is
// looked for first and wins over a page given with it, and the page serves when the annotation is
// not found.
bool QuillPDFEditorView::navigate(const PDFNavigationRequest &request)
{
    if (!m_document)
        return false;
    if (request.annotationID) {
        for (const int pageIndex : pagesWithAnnotation(*request.annotationID)) {
            const std::unique_ptr<Poppler::Page> page(m_document->poppler().page(pageIndex));
            if (!page)
                continue;
            for (const std::unique_ptr<Poppler::Annotation> &annotation : page->annotations()) {
                // An annotation matches by the id stored with it or by the stable id worked out
                // for it, since one that carries no stored id can still be named by the other. It
                // is passed over when both differ.
                if (m_document->existingQuillsteadID(pageIndex, *annotation) != request.annotationID
                    && PDFAssetStore::stableAnnotationID(*m_document, pageIndex, *annotation) != *request.annotationID)
                    continue;
                const QRectF bounds = m_document->pointsRect(pageIndex, annotation->boundary());
                m_pageView->goToPage(pageIndex);
                // The rectangle is widened by 36 points at the sides and 72 above and below, so
                // the annotation comes into view with some of the page around it.
                m_pageView->goToRect(pageIndex, bounds.adjusted(-36, -72, 36, 72));
                updatePageLabel();
                m_readingState->saveReadingState();
                return true;
            }
        }
    }
    // With neither a page nor an annotation there is nothing to do, which counts as done. An
    // annotation that was not found and came without a page gives false.
    if (!request.pageIndex)
        return !request.annotationID;
    if (m_pageView->pageCount() < 1)
        return false;
    m_pageView->goToPage(std::clamp(*request.pageIndex, 0, m_pageView->pageCount() - 1));
    updatePageLabel();
    m_readingState->saveReadingState();
    return true;
}

// Gathers the candidate pages from three places, so that navigate need not open every page of a
// long PDF: the map made when the document was prepared, the pages edited since, and the current
// summaries. A page may come from more than one of them, and sorting before unique leaves it in
// the list once.
QList<int> QuillPDFEditorView::pagesWithAnnotation(const QString &id) const
{
    QList<int> pages = m_annotationPages.value(id);
    pages.append(QList<int>(m_changedPages.cbegin(), m_changedPages.cend()));
    // A save gives ids to annotations that had none, on any page: the list made after it names them.
    if (const auto &summaries = m_readingState->annotationSummaries()) {
        for (const PDFAnnotationSummary &summary : *summaries) {
            // Summaries are not tied to this document's length, so an index outside it is left out
            // before the conversion to int.
            if (summary.id == id && summary.pageIndex >= 0 && summary.pageIndex < m_document->pageCount())
                pages.append(int(summary.pageIndex));
        }
    }
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

void QuillPDFEditorView::selectText(int fromPage, const QPointF &fromPoint, int toPage, const QPointF &toPoint)
{
    if (!m_document)
        return;
    // The conversion takes rectangles, so each point goes through as one of zero size. The
    // selection works in fractions of the page, while the page view reports page points.
    const QPointF from = m_document->boundaryRect(fromPage, QRectF(fromPoint, QSizeF())).topLeft();
    const QPointF to = m_document->boundaryRect(toPage, QRectF(toPoint, QSizeF())).topLeft();
    m_selection->select(fromPage, from, toPage, to);
    refreshOverlays();
}

// Sends the selection to the page view in page points. The second list is empty, so the mark on a
// search hit goes away at the same time, and with no document or selection all highlights are
// cleared.
void QuillPDFEditorView::refreshOverlays()
{
    QList<QPair<int, QRectF>> selection;
    if (m_document) {
        for (const PdfTextSelection::Line &line : m_selection->lines())
            selection.append({line.pageIndex, m_document->pointsRect(line.pageIndex, line.boundary)});
    }
    m_pageView->setHighlightRects(selection, {});
}

// The editor's guard before a change, also asked before a comment move is finished. The alert
// takes its reason from trying to produce the file's bytes, so it reads the same as a failed save.
// Without a document the answer is true, and the callers check for one themselves.
bool QuillPDFEditorView::mayEdit()
{
    // No encrypted file is ever rewritten, so no change is made that could not be saved.
    if (!m_document || !m_document->isEncrypted())
        return true;
    UserInteraction::current().showAlert({QStringLiteral("Unable to Save PDF"),
                                          QStringLiteral("Quillstead could not save this PDF annotation update.\n\n")
                                              + PDFAssetStore::dataRepresentation(*m_document).errorMessage(),
                                          UserInteraction::AlertStyle::Warning});
    return false;
}

// The lines go to the editor as fractions of the page, as the selection holds them, unlike the
// overlays and the rectangles for deletion, which are in page points. A selection over several
// pages is passed in one call.
void QuillPDFEditorView::addTextMarkup(int kind)
{
    if (!m_document || m_selection->isEmpty())
        return;
    QList<QPair<int, QRectF>> lines;
    for (const PdfTextSelection::Line &line : m_selection->lines())
        lines.append({line.pageIndex, line.boundary});
    m_editor->addTextMarkup(PdfAnnotationSnapshot::Kind(kind), lines, m_selection->text(), annotationColor());
}

void QuillPDFEditorView::addHighlight()
{
    addTextMarkup(int(PdfAnnotationSnapshot::Kind::highlight));
}

void QuillPDFEditorView::addUnderline()
{
    addTextMarkup(int(PdfAnnotationSnapshot::Kind::underline));
}

void QuillPDFEditorView::addStrikeout()
{
    addTextMarkup(int(PdfAnnotationSnapshot::Kind::strikeOut));
}

void QuillPDFEditorView::deleteSelectedAnnotations()
{
    if (!m_document)
        return;
    QList<QPair<int, QRectF>> rects;
    // Each selected page gives one rectangle, the union of its selected lines. With nothing
    // selected the editor is called with an empty list.
    for (const int page : m_selection->pages())
        rects.append({page, m_document->pointsRect(page, m_selection->boundsOnPage(page))});
    m_editor->deleteAnnotations(rects);
}

void QuillPDFEditorView::undo()
{
    if (m_editor->undoStack()->canUndo())
        m_editor->undoStack()->undo();
    else
        UserInteraction::current().beep();
}

void QuillPDFEditorView::redo()
{
    if (m_editor->undoStack()->canRedo())
        m_editor->undoStack()->redo();
    else
        UserInteraction::current().beep();
}

// Turns the document into bytes once and uses the same bytes for the pages, the file or note, and
// the other views. Which way they go depends on m_assetURL: a file is written atomically, while
// bytes held in the note go through the app state. The sidecar is saved last, because it is told
// how the write of the PDF went.
void QuillPDFEditorView::saveDocument()
{
    if (!m_document || !m_note)
        return;
    const Result<QByteArray> bytes = PDFAssetStore::dataRepresentation(*m_document);
    // Pages are rendered from bytes on a worker; these hold the edit.
    if (bytes)
        m_pageView->setRenderSource(*bytes);
    auto outcome = PDFReadingStateController::DocumentWrite::none;
    if (m_assetURL) {
        QString failure = bytes ? QString() : bytes.errorMessage();
        if (bytes) {
            if (const Status written = AtomicFile::write(*m_assetURL, *bytes, m_projectRootURL.value_or(QString()),
                                                         std::nullopt, AtomicFile::Folder::mustExist);
                !written)
                failure = written.errorMessage();
        }
        outcome = failure.isEmpty() ? PDFReadingStateController::DocumentWrite::written
                                    : PDFReadingStateController::DocumentWrite::failed;
        // The other views hear of the bytes once they are in the file. After a failed write they
        // keep what they have, which still matches the disk.
        if (failure.isEmpty())
            PdfDocumentWrites::shared().announce(PdfDocumentWrites::fileKey(*m_assetURL), this, *bytes);
        if (!failure.isEmpty()) {
            UserInteraction::current().beep();
            UserInteraction::current().showAlert(
                {QStringLiteral("Unable to Save PDF"),
                 QStringLiteral("Quillstead could not save this PDF annotation update.\n\n") + failure,
                 UserInteraction::AlertStyle::Warning});
        }
    } else if (bytes && m_appState) {
        // The store's update comes back through configure(): it is this pane's own write.
        NoteRecord written = *m_note;
        written.embeddedFilePayload = *bytes;
        // The reading state and m_note take the new bytes before anyone is told. If the store's
        // update came first, configure would see a note with different bytes and open the PDF
        // again, losing the reader's place and the undo steps.
        m_readingState->adoptOwnWrite(written);
        m_note = written;
        // The others first, so the store's update finds them holding it already.
        PdfDocumentWrites::shared().announce(PdfDocumentWrites::noteKey(written.id), this, *bytes);
        m_appState->updatePDFAttachment(written.id, written.embeddedFileAssetID, *bytes);
        outcome = PDFReadingStateController::DocumentWrite::written;
    }
    // The annotations are marked as changed before the sidecar is saved, so that the save does not
    // go by the list made before this edit.
    m_readingState->annotationsChanged();
    m_readingState->saveSidecar(outcome);
}

void QuillPDFEditorView::addComment()
{
    const int pageIndex = m_pageView->currentPageIndex();
    if (!m_document || pageIndex < 0)
        return;
    const std::optional<QString> typed = UserInteraction::current().promptText(
        {QStringLiteral("PDF Comment"), QStringLiteral("Add a sticky note comment to this page."),
         QStringLiteral("Comment"), QStringLiteral("Add"), QStringLiteral("Cancel"), QString()});
    if (!typed)
        return;
    const QString text = typed->trimmed();
    if (text.isEmpty()) {
        UserInteraction::current().beep();
        return;
    }
    // The unit square converted to page points is the whole crop box. normalized makes the width
    // and height positive, so the limits below can rely on left being less than right.
    const QRectF crop = m_document->pointsRect(pageIndex, QRectF(0, 0, 1, 1)).normalized();
    const QRectF selected = m_document->pointsRect(pageIndex, m_selection->boundsOnPage(pageIndex)).normalized();
    // Without a selection on this page the comment is a square of 24 points in the middle: on a
    // page 612 wide it spans 294 to 318.
    QRectF bounds(crop.center() - QPointF(12, 12), QSizeF(24, 24));
    if (!m_selection->boundsOnPage(pageIndex).isEmpty()) {
        // Beside the selection, top-aligned with it, kept 4 points inside the crop box.
        const QRectF area = crop.adjusted(4, 4, -4, -4);
        // On a page from 0 to 612 the area ends at 608. A selection ending at 600 asks for x =
        // 608, which is brought back to 608 - 24 = 584 so the whole icon stays on the page.
        const double x = std::min(std::max(selected.right() + 8, area.left()), area.right() - 24);
        const double y = std::min(std::max(selected.bottom() - 24, area.top()), area.bottom() - 24);
        bounds = QRectF(x, y, 24, 24);
    }
    m_editor->addComment(pageIndex, bounds, text, annotationColor());
}

// Begins a gesture and answers whether the press is taken. With the ink tool it starts a stroke,
// on a comment it starts a drag, and elsewhere it returns false, which leaves the press to the
// page view for selecting text or following a link. State from an earlier gesture is cleared
// first.
bool QuillPDFEditorView::pointerPressed(int pageIndex, const QPointF &pagePoint)
{
    m_draggedComment.reset();
    m_didDragComment = false;
    if (m_pageView->drawingTool() == QuillPDFDrawingTool::ink) {
        // Taken even over text, so an ink drag selects nothing.
        m_drawingPage = pageIndex;
        m_drawingPoints = {pagePoint};
        m_pageView->setInkStroke(pageIndex, m_drawingPoints, annotationColor());
        return true;
    }
    std::optional<PdfAnnotationSnapshot> comment = m_editor->commentAt(pageIndex, pagePoint);
    if (!comment)
        return false;
    // A press on a comment neither selects text nor follows a link.
    m_draggedComment = std::move(comment);
    // The bounds at the press are kept for the whole drag: each move is measured from them, and
    // finishCommentMove needs them as the position to go back to.
    m_commentDragOriginalBounds = m_document->pointsRect(pageIndex, m_draggedComment->boundary).normalized();
    m_commentDragBounds = m_commentDragOriginalBounds;
    m_commentDragStartPoint = pagePoint;
    m_didDragComment = false;
    return true;
}

// Continues the gesture begun by pointerPressed. A stroke grows by a point and is drawn as a
// preview; a comment is moved live, and the step that can be undone is made on release.
bool QuillPDFEditorView::pointerDragged(const QPointF &viewPoint)
{
    // Points stay in the page the stroke started on, even past its edge.
    if (m_drawingPage >= 0) {
        m_drawingPoints.append(m_pageView->toPageSpace(m_drawingPage, viewPoint));
        m_pageView->setInkStroke(m_drawingPage, m_drawingPoints, annotationColor());
        return true;
    }
    if (!m_draggedComment || !m_document)
        return true;
    const int page = m_draggedComment->pageIndex;
    const QPointF current = m_pageView->toPageSpace(page, viewPoint);
    // Measured from the press and not from the last move, so limiting adds no drift: pulled 50
    // points past the edge and back again, the comment is under the pointer as before.
    const QPointF offset = current - m_commentDragStartPoint;
    const QRectF moved = m_commentDragOriginalBounds.translated(offset);
    // Kept 4 points inside the crop box; the far edge wins on a box too small for the comment.
    const QRectF limit = m_document->pointsRect(page, QRectF(0, 0, 1, 1)).normalized().adjusted(4, 4, -4, -4);
    // With limits of 4 and 608 and a comment 24 wide, an x of 700 becomes 584. The min is applied
    // last, which is what lets the far edge win.
    const double x = std::min(std::max(moved.x(), limit.left()), limit.right() - moved.width());
    const double y = std::min(std::max(moved.y(), limit.top()), limit.bottom() - moved.height());
    // Set anew on each move, so a drag that returns to its start counts as a click again. It is
    // also set before the check for encryption, so that releasing a dragged comment in such a file
    // reaches mayEdit and the user is told why it did not move.
    m_didDragComment = std::max(std::abs(offset.x()), std::abs(offset.y())) > 1.0;
    // A file that is never rewritten keeps its comments where they are.
    if (m_document->isEncrypted())
        return true;
    m_commentDragBounds = QRectF(x, y, moved.width(), moved.height());
    m_editor->moveComment(*m_draggedComment, m_commentDragBounds);
    return true;
}

// Ends the gesture. The comment or stroke is copied and the members reset before the editor is
// called, so nothing that follows from the edit finds a gesture still in progress.
bool QuillPDFEditorView::pointerReleased(const QPointF &viewPoint)
{
    if (m_draggedComment) {
        const PdfAnnotationSnapshot comment = *m_draggedComment;
        m_draggedComment.reset();
        // A drag back to its start, or within a point of it, is a click: nothing to undo or save.
        if (m_didDragComment && mayEdit())
            m_editor->finishCommentMove(comment, m_commentDragOriginalBounds, m_commentDragBounds);
        m_didDragComment = false;
        return true;
    }
    if (m_drawingPage < 0)
        return true;
    QList<QPointF> stroke = m_drawingPoints;
    stroke.append(m_pageView->toPageSpace(m_drawingPage, viewPoint));
    const int page = m_drawingPage;
    m_drawingPage = -1;
    m_drawingPoints.clear();
    m_pageView->setInkStroke(-1, {}, QColor());
    // The tool can change during a stroke, and the points are then dropped without adding an
    // annotation. The preview has been taken away in either case.
    if (m_pageView->drawingTool() == QuillPDFDrawingTool::ink)
        m_editor->addInk(page, stroke, annotationColor());
    return true;
}

QColor QuillPDFEditorView::annotationColor() const
{
    return m_colorWell && m_colorWell->fill().isValid() ? m_colorWell->fill() : systemYellow;
}

bool QuillPDFEditorView::isUndoAvailable() const
{
    return m_editor->undoStack()->canUndo();
}

bool QuillPDFEditorView::isRedoAvailable() const
{
    return m_editor->undoStack()->canRedo();
}

// Handles a click on the page by following the first link whose area contains the point. That link
// settles the matter even if its target is refused, so another link beneath it is not tried.
void QuillPDFEditorView::followLink(int pageIndex, const QPointF &pagePoint)
{
    if (!m_document)
        return;
    const std::unique_ptr<Poppler::Page> page(m_document->poppler().page(pageIndex));
    if (!page)
        return;
    const QPointF point = m_document->boundaryRect(pageIndex, QRectF(pagePoint, QSizeF())).topLeft();
    for (const std::unique_ptr<Poppler::Link> &link : page->links()) {
        // A link area may come with a negative width or height, and contains is asked on the
        // normalized rectangle so that such a link can be hit as well.
        if (!link->linkArea().normalized().contains(point))
            continue;
        // A link is the file's, so outside input: only places inside this
        // document and web or mail addresses are followed; launches,
        // scripts, other files and other schemes never are.
        if (link->linkType() == Poppler::Link::Goto) {
            const auto &jump = static_cast<const Poppler::LinkGoto &>(*link);
            if (jump.isExternal())
                return;
            Poppler::LinkDestination destination = jump.destination();
            // A destination given by name carries no page number until the document looks it up.
            // If the lookup finds nothing, the number stays below 1 and the check below ignores
            // the click.
            if (destination.pageNumber() < 1 && !destination.destinationName().isEmpty()) {
                if (std::unique_ptr<Poppler::LinkDestination> named =
                        m_document->poppler().linkDestination(destination.destinationName()))
                    destination = *named;
            }
            // Poppler counts pages from 1 and the page view from 0, so destination 5 goes to index
            // 4. A number past the end does nothing.
            if (destination.pageNumber() >= 1 && destination.pageNumber() <= m_pageView->pageCount()) {
                m_pageView->goToPage(destination.pageNumber() - 1);
                updatePageLabel();
                m_readingState->saveReadingState();
            }
        } else if (link->linkType() == Poppler::Link::Browse) {
            const QUrl url(static_cast<const Poppler::LinkBrowse &>(*link).url());
            const QString scheme = url.scheme().toLower();
            if (url.isValid()
                && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
                    || scheme == QLatin1String("mailto")))
                UserInteraction::current().openUrl(url);
        }
        return;
    }
}

// Returns the search to its start. Raising the generation stops a slice that is already queued,
// and -1 as the next page means that no search is under way. The highlights go too, while the
// selection itself is kept.
void QuillPDFEditorView::resetSearchState(bool clearField)
{
    ++m_searchGeneration;
    m_searchMatches.clear();
    m_searchIndex = 0;
    m_lastSearchQuery.clear();
    m_searchNextPage = -1;
    if (clearField)
        m_searchField->clear();
    m_pageView->setHighlightRects({}, {});
    updateSearchStatus();
}

// Starts a search from the first page, or steps to the next match when the same query already has
// some. A query that found nothing is searched again from the start.
void QuillPDFEditorView::runSearch()
{
    if (!m_document)
        return;
    const QString query = m_searchField->text().trimmed();
    if (query.isEmpty()) {
        m_selection->clear();
        resetSearchState(false);
        return;
    }
    if (query == m_lastSearchQuery && !m_searchMatches.isEmpty()) {
        nextSearchMatch();
        return;
    }
    // The reset also clears the last query and the next page, so both are set after it. The
    // generation it raised is the one handed to the new search.
    resetSearchState(false);
    m_lastSearchQuery = query;
    m_searchNextPage = 0;
    searchSlice(m_searchGeneration);
}

// Searches some pages and queues itself for the rest, with m_searchNextPage as the place to go on
// from. A slice left over from an earlier search carries an old generation and returns at once;
// one whose document is gone does too.
void QuillPDFEditorView::searchSlice(quint64 generation)
{
    if (generation != m_searchGeneration || !m_document || m_searchNextPage < 0)
        return;
    // A few milliseconds of pages at a time, so a long document never freezes the pane.
    QElapsedTimer timer;
    timer.start();
    const bool hadMatches = !m_searchMatches.isEmpty();
    // The time is checked between pages, so a slice may run past 12 milliseconds by the length of
    // its last page. The page number is raised before the page is opened, so one that cannot be
    // read is passed over and not tried again.
    while (m_searchNextPage < m_document->pageCount() && timer.elapsed() < 12) {
        const int pageIndex = m_searchNextPage++;
        const std::unique_ptr<Poppler::Page> page(m_document->poppler().page(pageIndex));
        const QSizeF size = page ? page->pageSizeF() : QSizeF();
        if (!page || size.isEmpty())
            continue;
        for (const QRectF &hit : page->search(m_lastSearchQuery, Poppler::Page::IgnoreCase)) {
            // Hits come in points of the page as poppler shows it. Dividing by its size gives
            // fractions, such as 153 / 612 = 0.25, which pointsRect turns into the page points
            // that the page view takes.
            const QRectF boundary(hit.x() / size.width(), hit.y() / size.height(), hit.width() / size.width(),
                                  hit.height() / size.height());
            m_searchMatches.append({pageIndex, m_document->pointsRect(pageIndex, boundary)});
        }
        // The first match shows at once; the rest of the slice can wait.
        if (!hadMatches && !m_searchMatches.isEmpty())
            break;
    }
    if (m_searchNextPage >= m_document->pageCount())
        m_searchNextPage = -1;
    // The view jumps once, when the first match turns up. Later slices just raise the total, so
    // the reader is not moved while stepping through the matches.
    if (!hadMatches && !m_searchMatches.isEmpty())
        goToSearchMatch();
    else
        updateSearchStatus();
    if (m_searchNextPage >= 0)
        QTimer::singleShot(0, this, [this, generation] { searchSlice(generation); });
    else if (m_searchMatches.isEmpty())
        UserInteraction::current().beep();
}

void QuillPDFEditorView::nextSearchMatch()
{
    // Without matches this starts a search. runSearch calls back here only when there are matches,
    // so the two cannot call each other endlessly.
    if (m_searchMatches.isEmpty()) {
        runSearch();
        return;
    }
    // Wraps at the matches found so far: from index 4 of 5 it goes to 0, even if a search under
    // way would add more.
    m_searchIndex = int((m_searchIndex + 1) % m_searchMatches.size());
    goToSearchMatch();
}

void QuillPDFEditorView::previousSearchMatch()
{
    if (m_searchMatches.isEmpty()) {
        runSearch();
        return;
    }
    // Adding the size before the remainder keeps the result from going negative: from index 0 of 5
    // it is (0 - 1 + 5) % 5 = 4.
    m_searchIndex = int((m_searchIndex - 1 + m_searchMatches.size()) % m_searchMatches.size());
    goToSearchMatch();
}

void QuillPDFEditorView::clearSearch()
{
    m_selection->clear();
    resetSearchState(true);
}

// Shows the match at m_searchIndex. goToPage comes first and goToRect then brings the hit itself
// into view. The highlight call passes an empty selection list, so the overlay of selected text
// gives way to the match.
void QuillPDFEditorView::goToSearchMatch()
{
    if (m_searchIndex >= m_searchMatches.size())
        return;
    const auto &match = m_searchMatches[m_searchIndex];
    m_pageView->goToPage(match.first);
    m_pageView->goToRect(match.first, match.second);
    m_pageView->setHighlightRects({}, {match});
    updatePageLabel();
    updateSearchStatus();
    // Saved once stepping pauses, so a hit shows without waiting for the disk.
    m_readingState->scheduleReadingStateSave();
}

void QuillPDFEditorView::updateSearchStatus()
{
    const bool typed = !m_searchField->text().trimmed().isEmpty();
    QString text = QStringLiteral("0/0");
    // The third of 17 matches reads "3/17", or "3/17+" while pages are still to be searched and
    // the total may grow.
    if (typed && !m_searchMatches.isEmpty())
        text = QStringLiteral("%1/%2%3").arg(m_searchIndex + 1).arg(m_searchMatches.size())
                   .arg(m_searchNextPage >= 0 ? QStringLiteral("+") : QString());
    m_searchStatusLabel->setText(text);
    // A typed query without matches is red, also after an edit of the field
    // that has not been searched yet; only a search still under way is not.
    // Either colour is taken from the toolbar's look again when it changes.
    const bool failed = typed && m_searchMatches.isEmpty() && m_searchNextPage < 0;
    // The lambda keeps the outcome and not a colour, so it can work out the right one for each
    // palette it is given.
    PaletteFollowing::keepTextColor(m_searchStatusLabel, [failed](const QPalette &tools) {
        return failed ? SignalColors::readableOn(SignalColors::red(), SignalColors::window(tools))
                      : tools.color(QPalette::PlaceholderText);
    });
}
