#include "QuillsteadTextView.h"

#include "Platform/UuidKey.h"
#include "Utilities/RichText/DocumentArrival.h"
#include "Utilities/RichText/DocumentSlices.h"

#include "EditorSelectionSnapshotPost.h"
#include "EditorTextBridge.h"
#include "Views/Editor/TextView/TextServices/ListContinuationHelper.h"
#include "Views/Editor/TextView/TextServices/AutoBracketing.h"
#include "Views/Editor/TextView/TextServices/ContinuousSpellChecking.h"
#include "NoteTextAccessibility.h"
#include "TextEditUndoRecorder.h"
#include "DragAutoScroll.h"
#include "Views/Editor/TextView/TextServices/WordCompletion.h"
#include "TextLayoutDevice.h"
#include "TextViewMagnification.h"
#include "Views/Editor/Objects/ChartMouseTracker.h"
#include "Views/Editor/Objects/EditorChartCommands.h"
#include "Views/Editor/Objects/ImageMouseTracker.h"
#include "Views/Editor/Objects/NoteOverlayPainter.h"
#include "Views/Editor/Objects/NoteShapesLayer.h"
#include "Views/Editor/Objects/ShapeMouseTracker.h"
#include "Views/Editor/Objects/ShapeAndTableActions.h"
#include "TextViewContextMenu.h"
#include "Views/Editor/Objects/TextViewObjectLayout.h"

#include "Models/Editor/EditorMode.h"
#include "Models/Records/QXChartAttachment.h"
#include "Models/Records/QuillNoteImageAttachment.h"
#include "Models/Tables/TableEngine.h"
#include "Views/Editor/Tables/NoteTableAccessibility.h"
#include "Views/Editor/Tables/TableEditing.h"
#include "Views/Editor/Tables/TableGridPainter.h"
#include "Platform/HandedOverMimeData.h"
#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"
#include "Platform/SelectionHandOver.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"
#include "Platform/Widgets/FocusChain.h"
#include "Utilities/Charts/ChartObjectHandler.h"
#include "Utilities/Formatting/EditorHighlightStrength.h"
#include "Utilities/Formatting/LinkFormat.h"
#include "Utilities/Text/AutomaticLinkDetection.h"
#include "Utilities/Text/FocusedTextRange.h"
#include "Utilities/Text/ParagraphLength.h"
#include "Utilities/Text/LineWrapChoice.h"
#include "Utilities/Text/PastedTextCap.h"
#include "Utilities/Images/ImageObjectHandler.h"
#include "Utilities/RichText/NoteFragmentMimeData.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Images/PasteboardImageReader.h"
#include "Utilities/Process/DetachedWork.h"
#include "Utilities/RichText/PasteboardHandOver.h"
#include "Utilities/RichText/PasteboardRichText.h"
#include "Utilities/RichText/RichPasteCleaner.h"
#include "Utilities/RichText/Rtf/RtfWriter.h"
#include "Utilities/RichText/SafeHtmlDocument.h"
#include "Utilities/Formatting/TextFormatProperties.h"
#include "Utilities/Text/TallDocumentPaging.h"
#include "Utilities/Text/TextObjectIndex.h"
#include "Utilities/Formatting/ToolbarFontSettingName.h"
#include "Models/Tables/TableGridForm.h"

#include <QTextTable>
#include <QAccessible>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyleOption>
#include <QTimer>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QUndoStack>

#include <limits>
#include <utility>

namespace {

// Keys that only move the caret or the view within what is in of a note
// still arriving; the note's end (Ctrl+End) is where all of it is.
bool movesWithinArrivedText(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_End:
        return !(event->modifiers() & Qt::ControlModifier);
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return true;
    default:
        return false;
    }
}

void clearCharProperty(QTextCursor selection, int property)
{
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    QTextDocument *document = selection.document();
    QTextCursor cursor(document);
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from >= to || !fragment.charFormat().hasProperty(property))
                continue;
            QTextCharFormat format = fragment.charFormat();
            format.clearProperty(property);
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}

// Pasted text joins the paragraphs around the caret; none of them may grow
// past what lays out at once. Called inside the paste's edit, so the breaks
// are part of its undo step and nothing is laid out before them.
void breakPastedParagraphs(QTextEdit *view, int from)
{
    ParagraphLength::breakLongParagraphs(*view->document(), from, view->textCursor().position());
}

// The clipboard as another program offers it, when it is handed over beside
// the window (see SelectionHandOver); none for Qt's own path.
std::optional<SelectionHandOver::Source> clipboardHandOver(const QMimeData *source)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        if (source && source == clipboard->mimeData(mode))
            return SelectionHandOver::clipboard(mode);
    }
    return std::nullopt;
}

} // namespace

QuillsteadTextView::QuillsteadTextView(QWidget *parent)
    : QTextEdit(parent)
    , m_editorMode(EditorModes::richText)
    , m_focusModeGranularity(FocusedTextRange::paragraphGranularity)
{
    assertMainThread();
    NoteTextAccessibility::install();
    NoteTableAccessibility::install();
    setAccessibleName(tr("Note Text"));
    setAcceptRichText(true);
    m_ownUndoStack = new QUndoStack(this);
    m_recorder = new TextEditUndoRecorder(this, m_ownUndoStack);
    connect(m_recorder, &TextEditUndoRecorder::batchStarted, this, &QuillsteadTextView::batchStarted);
    connect(m_recorder, &TextEditUndoRecorder::batchFinished, this, &QuillsteadTextView::batchFinished);
    connect(m_recorder, &TextEditUndoRecorder::stepRestored, this, &QuillsteadTextView::didChangeText);
    connect(m_recorder, &TextEditUndoRecorder::historyReset, this, [this] {
        ++m_shownContent;
        // What was still to come of a paste belongs to the text shown before.
        delete m_pasteArrival;
    });
    m_pending = new PendingInsertions(this, [this] { return m_shownContent; });
    connect(m_pending, &PendingInsertions::placesChanged, this, &QuillsteadTextView::repaintPendingMarks);
    // The marks are children of the note's accessible text.
    connect(m_pending, &PendingInsertions::placesChanged, this, [this] {
        QAccessibleEvent changed(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&changed);
    });
    SelectionHandOver::watch();
    // Text typed into an empty table cell takes the cell's font, not its fill.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        if (const std::optional<QTextCharFormat> typing = TableEngine::emptyCellTypingFormat(textCursor()))
            setTypingAttributes(*typing);
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, &QuillsteadTextView::selectionSettled);
    connect(this, &QTextEdit::currentCharFormatChanged, this, &QuillsteadTextView::postSelectionSnapshot);
    for (QObject *child : children()) {
        if (child->inherits("QWidgetTextControl")) {
            m_textControl = child;
            m_textControl->installEventFilter(this);
        }
    }
    m_magnification = new TextViewMagnification(this, m_textControl);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &QuillsteadTextView::extendScrollRange);
    // QTextEdit lays its own document out for the viewport itself.
    m_layoutDevice = std::make_unique<TextLayoutDevice>(viewport());
    watchDocument();
    m_imageTracker = new ImageMouseTracker(this);
    m_shapesLayer = new NoteShapesLayer(this);
    m_chartTracker = new ChartMouseTracker(this);
    m_shapeTracker = new ShapeMouseTracker(this);
    m_selectionDragScroll = new DragAutoScroll(this, 0, [this](const QPointF &point) { dragSelectionTo(point); });
    m_dropDragScroll = new DragAutoScroll(this, DragAutoScroll::dropEdgeBand,
                                          [this](const QPointF &point) { dropDragRestsAt(point); });
    m_objectActions = new ShapeAndTableActions(this);
    connect(this, &QTextEdit::cursorPositionChanged, this, &QuillsteadTextView::objectSelectionChanged);
    connect(this, &QTextEdit::selectionChanged, this, &QuillsteadTextView::objectSelectionChanged);
    // A picture an insertion selected is only that while it stays the selection.
    connect(this, &QTextEdit::selectionChanged, this, [this] {
        if (!landedPictureSelected())
            m_landedPicture.reset();
    });
    preserveForegroundColorsDuringSelection();

    // QTextEdit paints its caret in the palette's text colour, which also
    // colours text without a colour of its own; the view draws it instead.
    m_caretWidth = std::max(1, style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this));
    setCursorWidth(0);
    m_caretBlink = new QTimer(this);
    connect(m_caretBlink, &QTimer::timeout, this, &QuillsteadTextView::blinkCaret);
    connect(this, &QTextEdit::cursorPositionChanged, this, &QuillsteadTextView::restartCaretBlink);
}

void QuillsteadTextView::watchDocument()
{
    QTextDocument *document = this->document();
    connect(document, &QTextDocument::contentsChanged, this, &QuillsteadTextView::documentContentsChanged);
    m_objectIndex = new TextObjectIndex(document);
    ImageObjectHandler::install(document);
    ChartObjectHandler::install(document);
    TallDocumentPaging::install(document);
    connect(document, &QTextDocument::contentsChanged, this, &QuillsteadTextView::restartCaretBlink);
    document->documentLayout()->setPaintDevice(m_layoutDevice.get());
    connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &QuillsteadTextView::caretLayoutProgressed);
    // After the paging's own handler, before Qt lays the change out.
    connect(document, &QTextDocument::contentsChange, this,
            [this](int, int, int added) { holdLayoutOfLongRestore(added); });
    // Laying out a change to a part, Qt would first lay out all the text
    // before it anew in the new way, at once; held back, the note is laid out
    // anew lazily. A note filled anew is laid out lazily as it is.
    LineWrapChoice::install(document, [this](QTextOption::WrapMode mode, bool partial) {
        if (partial)
            holdLayout();
        setWordWrapMode(mode);
        if (partial)
            QTimer::singleShot(0, this, &QuillsteadTextView::releaseLayout);
    });
}

std::unique_ptr<QTextDocument> QuillsteadTextView::setDocumentAside()
{
    QTextDocument *previous = document();
    disconnect(previous, nullptr, this, nullptr);
    disconnect(previous->documentLayout(), nullptr, this, nullptr);
    // Its wrap choice would set this view's wrap mode.
    qDeleteAll(previous->findChildren<LineWrapChoice *>(QString(), Qt::FindDirectChildrenOnly));
    // An empty document set up as the one it takes the place of; the
    // text control owns it, as it owned the first.
    auto *fresh = new QTextDocument(previous->parent());
    fresh->setDefaultFont(previous->defaultFont());
    fresh->setDocumentMargin(previous->documentMargin());
    fresh->setDefaultTextOption(previous->defaultTextOption());
    fresh->setIndentWidth(previous->indentWidth());
    fresh->setUseDesignMetrics(previous->useDesignMetrics());
    fresh->setDefaultStyleSheet(previous->defaultStyleSheet());
    fresh->setDefaultCursorMoveStyle(previous->defaultCursorMoveStyle());
    fresh->setPageSize(previous->pageSize());
    fresh->setUndoRedoEnabled(previous->isUndoRedoEnabled());
    // Not the control's any more, so it does not delete it.
    previous->setParent(nullptr);
    setDocument(fresh);
    watchDocument();
    m_recorder->followDocument(previous);
    // Spelling and completion start over with the new text.
    if (m_spelling) {
        delete std::exchange(m_spelling, nullptr);
        setContinuousSpellCheckingEnabled(true);
    }
    if (m_completion) {
        delete std::exchange(m_completion, nullptr);
        setWordCompletionEnabled(true);
    }
    return std::unique_ptr<QTextDocument>(previous);
}

bool QuillsteadTextView::eventFilter(QObject *watched, QEvent *event)
{
    // The text control's caret blink waits for the caret's paragraph to be laid out.
    if (watched == m_textControl && event->type() == QEvent::Timer && !isCaretLaidOut())
        return true;
    return QTextEdit::eventFilter(watched, event);
}

QVariant QuillsteadTextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query != Qt::ImCursorRectangle && query != Qt::ImAnchorRectangle)
        return QTextEdit::inputMethodQuery(query);
    if (!isCaretLaidOut())
        return QRectF();
    // QTextEdit answers in the viewport's coordinates, but the input method
    // counts in the view's own, where the text inset moves the viewport.
    return m_magnification->magnified(QTextEdit::inputMethodQuery(query).toRectF()).translated(viewport()->pos());
}

void QuillsteadTextView::inputMethodEvent(QInputMethodEvent *event)
{
    if (m_completion)
        m_completion->dismiss();
    if (!event->commitString().isEmpty() || !event->preeditString().isEmpty()) {
        userActed();
        if (!isReadOnly())
            stepPastLandedPicture();
    }
    // Text the input method puts in, as a typed key (see keyPressEvent).
    if (isCaretLaidOut() || isReadOnly()) {
        QTextEdit::inputMethodEvent(event);
        return;
    }
    holdLayout();
    QTextEdit::inputMethodEvent(event);
    releaseLayout();
}

bool QuillsteadTextView::isCaretLaidOut() const
{
    const QTextBlock block = textCursor().block();
    const QTextLayout *layout = block.isValid() ? block.layout() : nullptr;
    return !layout || layout->lineCount() > 0;
}

QuillsteadTextView::~QuillsteadTextView()
{
    // The recorder goes first: the stack, a child too, reports while it is torn down.
    delete m_recorder;
    m_recorder = nullptr;
    disconnect(document(), nullptr, this, nullptr);
    // The document, a child, outlives this body; its layout must not keep the device.
    if (document()->documentLayout()->paintDevice() == m_layoutDevice.get())
        document()->documentLayout()->setPaintDevice(nullptr);
}

void QuillsteadTextView::setEditorMode(const QString &mode)
{
    m_editorMode = mode;
}

bool QuillsteadTextView::isRichMode() const
{
    return EditorModes::isRich(m_editorMode);
}

void QuillsteadTextView::setEditorNoteID(const std::optional<QUuid> &noteID)
{
    if (noteID != m_editorNoteID)
        ++m_shownContent;
    m_editorNoteID = noteID;
    if (noteID)
        EditorTextBridge::registerTextView(this, *noteID);
}

void QuillsteadTextView::setContinuousSpellCheckingEnabled(bool enabled)
{
    if (enabled == bool(m_spelling))
        return;
    if (enabled) {
        m_spelling = new ContinuousSpellChecking(this);
        connect(m_spelling, &ContinuousSpellChecking::marksChanged, this,
                [this](const QRectF &documentRect) { viewport()->update(m_magnification->updateRect(documentRect)); });
    } else {
        m_spelling->removeMarks();
        delete std::exchange(m_spelling, nullptr);
    }
}

void QuillsteadTextView::setWordCompletionEnabled(bool enabled)
{
    if (enabled == bool(m_completion))
        return;
    if (enabled)
        m_completion = new WordCompletion(this);
    else
        delete std::exchange(m_completion, nullptr);
}

void QuillsteadTextView::correctSpelling(int start, int length, const QString &replacement)
{
    if (!shouldChangeText(this))
        return;
    runCommand([&] {
        performUndoableDocumentEdit(QStringLiteral("Spelling Correction"), this, [&] {
            QTextCursor cursor(document());
            cursor.setPosition(start);
            cursor.setPosition(start + length, QTextCursor::KeepAnchor);
            // The word keeps the format of its first letter.
            cursor.insertText(replacement);
            setTextCursor(cursor);
            didChangeText();
        });
    });
}

void QuillsteadTextView::setFocusModeEnabled(bool enabled)
{
    m_focusModeEnabled = enabled;
    updateFocusDimming();
}

void QuillsteadTextView::setFocusModeGranularity(const QString &granularity)
{
    m_focusModeGranularity = granularity;
    updateFocusDimming();
}

void QuillsteadTextView::setFocusModeDimOpacity(double opacity)
{
    m_focusModeDimOpacity = opacity;
    updateFocusDimming();
}

QUndoStack *QuillsteadTextView::undoStack() const
{
    return m_recorder->undoStack();
}

void QuillsteadTextView::setUndoStack(QUndoStack *stack)
{
    m_recorder->setUndoStack(stack ? stack : m_ownUndoStack);
}

QTextCharFormat QuillsteadTextView::typingAttributes() const
{
    return textCursor().charFormat();
}

void QuillsteadTextView::setTypingAttributes(const QTextCharFormat &format)
{
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        return;
    cursor.setCharFormat(format);
    setTextCursor(cursor);
}

void QuillsteadTextView::didChangeText()
{
    if (m_batchDepth > 0) {
        m_contentPending = true;
        return;
    }
    emit contentEdited();
}

void QuillsteadTextView::loadDocumentContent(const std::function<void()> &load)
{
    batchStarted();
    load();
    m_contentPending = false;
    m_recorder->resetHistory();
    m_snapshotPending = true;
    batchFinished();
}

bool QuillsteadTextView::isUndoAvailable() const
{
    const QUndoStack *stack = undoStack();
    return stack && stack->canUndo();
}

bool QuillsteadTextView::isRedoAvailable() const
{
    const QUndoStack *stack = undoStack();
    return stack && stack->canRedo();
}

void QuillsteadTextView::undo()
{
    if (QUndoStack *stack = undoStack())
        stack->undo();
}

void QuillsteadTextView::redo()
{
    if (QUndoStack *stack = undoStack())
        stack->redo();
}

// --- Class-level services ---

void QuillsteadTextView::performUndoableDocumentEdit(const QString &actionName, QTextEdit *view,
                                                     const std::function<void()> &edit)
{
    if (TextEditUndoRecorder *recorder = TextEditUndoRecorder::of(view))
        recorder->performNamedEdit(actionName, edit);
    else
        edit();
}

void QuillsteadTextView::performDirectDocumentEdit(QTextEdit *view, const std::function<void()> &edit)
{
    if (TextEditUndoRecorder *recorder = TextEditUndoRecorder::of(view))
        recorder->performDirectEdit(edit);
    else
        edit();
}

void QuillsteadTextView::applyAttribute(int property, const QVariant &value, QTextEdit *view, const QString &actionName)
{
    performUndoableDocumentEdit(actionName, view, [&] {
        QTextCursor cursor = view->textCursor();
        if (cursor.hasSelection()) {
            if (value.isValid()) {
                QTextCharFormat change;
                change.setProperty(property, value);
                cursor.mergeCharFormat(change);
            } else {
                clearCharProperty(cursor, property);
            }
            notifyTextChanged(view);
            return;
        }
        // With only a caret the attribute goes to the typing format alone.
        QTextCharFormat typing = cursor.charFormat();
        if (value.isValid())
            typing.setProperty(property, value);
        else
            typing.clearProperty(property);
        cursor.setCharFormat(typing);
        view->setTextCursor(cursor);
    });
}

void QuillsteadTextView::applyHighlight(const std::optional<QColor> &color, QTextEdit *view)
{
    const std::optional<QColor> normalized = EditorHighlightStrengths::normalizeHighlight(color);
    applyAttribute(QTextFormat::BackgroundBrush, normalized ? QVariant(QBrush(*normalized)) : QVariant(), view,
                   normalized ? QStringLiteral("Highlight") : QStringLiteral("Clear Highlight"));
}

QFont QuillsteadTextView::currentFont(const QTextEdit *view)
{
    return view->textCursor().charFormat().font().resolve(view->document()->defaultFont());
}

void QuillsteadTextView::applyFontManagerChange(const FontConversion &change, QTextEdit *view)
{
    QTextCursor selection = view->textCursor();
    const QFont typingFont = change.convert(currentFont(view));
    if (!selection.hasSelection()) {
        QTextCharFormat typing = selection.charFormat();
        typing.setFont(typingFont, QTextCharFormat::FontPropertiesSpecifiedOnly);
        selection.setCharFormat(typing);
        view->setTextCursor(selection);
        return;
    }
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    const QFont defaultFont = view->document()->defaultFont();
    performDirectDocumentEdit(view, [&] {
        QTextDocument *document = view->document();
        QTextCursor cursor(document);
        for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
             block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const int from = std::max(start, fragment.position());
                const int to = std::min(end, fragment.position() + fragment.length());
                if (from >= to)
                    continue;
                QTextCharFormat format = fragment.charFormat();
                format.setFont(change.convert(format.font().resolve(defaultFont)), QTextCharFormat::FontPropertiesAll);
                cursor.setPosition(from);
                cursor.setPosition(to, QTextCursor::KeepAnchor);
                cursor.setCharFormat(format);
            }
        }
        notifyTextChanged(view);
    });
    QTextCursor restored = view->textCursor();
    restored.setPosition(start);
    restored.setPosition(end, QTextCursor::KeepAnchor);
    view->setTextCursor(restored);
}

void QuillsteadTextView::storeEditorFontDefaults(const QTextEdit *view)
{
    const QFont font = currentFont(view);
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setDouble(QStringLiteral("settings.editor.fontSize"), font.pointSizeF());
    defaults.setString(QStringLiteral("settings.editor.fontFamily"), toolbarFontSettingName(font));
}

bool QuillsteadTextView::shouldChangeText(const QTextEdit *view)
{
    return !view->isReadOnly();
}

void QuillsteadTextView::notifyTextChanged(QTextEdit *view)
{
    if (auto *noteView = qobject_cast<QuillsteadTextView *>(view))
        noteView->didChangeText();
}

// --- Colour and font panels ---

void QuillsteadTextView::changeColor(const QColor &color)
{
    if (!isRichMode()) {
        beep();
        return;
    }
    runCommand([&] { applyAttribute(QTextFormat::ForegroundBrush, QBrush(color), this, QStringLiteral("Text Color")); });
}

void QuillsteadTextView::changeFont(const FontConversion &change)
{
    if (!isRichMode()) {
        beep();
        return;
    }
    runCommand([&] {
        applyFontManagerChange(change, this);
        if (!m_editorNoteID)
            storeEditorFontDefaults(this);
    });
}

// --- Geometry ---

void QuillsteadTextView::setTextContainerInset(int horizontal, int vertical, int scrollBarRoom)
{
    const QMargins inset(horizontal, vertical, std::max(0, horizontal - scrollBarRoom), vertical);
    if (viewportMargins() != inset)
        setViewportMargins(inset);
    // The bar's place is always laid out; the bar shows only when there is something to scroll.
    m_keepsScrollBarRoom = scrollBarRoom > 0;
    const Qt::ScrollBarPolicy policy = m_keepsScrollBarRoom ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
    showScrollBarIfNeeded();
}

void QuillsteadTextView::showScrollBarIfNeeded()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setVisible(!m_keepsScrollBarRoom || bar->maximum() > bar->minimum());
}

void QuillsteadTextView::setBottomOverscroll(int points)
{
    if (m_bottomOverscroll == points)
        return;
    m_bottomOverscroll = std::max(0, points);
    refitScrollRange();
}

void QuillsteadTextView::refitScrollRange()
{
    QResizeEvent relayout(viewport()->size(), viewport()->size());
    QCoreApplication::sendEvent(viewport(), &relayout);
}

// QTextEdit sets the range from the document's height after every layout, for
// a page as tall as the viewport; it is fitted to the page a magnified view
// shows, and the overscroll goes on top each time. Text that fits needs no
// room and no scroll bar.
void QuillsteadTextView::extendScrollRange(int minimum, int maximum)
{
    showScrollBarIfNeeded();
    if (m_extendingScrollRange)
        return;
    if (m_magnification->isMagnified())
        m_magnification->fitPageStepLater();
    const int fitted = m_magnification->fittedMaximum(maximum);
    const int extended = fitted > minimum ? fitted + m_bottomOverscroll : minimum;
    if (extended == maximum)
        return;
    m_extendingScrollRange = true;
    verticalScrollBar()->setRange(minimum, extended);
    m_extendingScrollRange = false;
}

void QuillsteadTextView::setWrapWidth(std::optional<int> fixedWidth)
{
    m_fixedWrapWidth = fixedWidth;
    applyWrapWidth();
}

// Magnified, the text is as wide as the viewport shows: its width over the zoom.
void QuillsteadTextView::applyWrapWidth()
{
    const double zoom = visualZoom();
    if (!m_fixedWrapWidth && zoom == 1) {
        if (lineWrapMode() != QTextEdit::WidgetWidth)
            setLineWrapMode(QTextEdit::WidgetWidth);
        return;
    }
    const int width = m_fixedWrapWidth.value_or(std::max(1, int(std::lround(viewport()->width() / zoom))));
    if (lineWrapMode() != QTextEdit::FixedPixelWidth || lineWrapColumnOrWidth() != width) {
        setLineWrapMode(QTextEdit::FixedPixelWidth);
        setLineWrapColumnOrWidth(width);
    }
}

double QuillsteadTextView::visualZoom() const
{
    return m_magnification->zoom();
}

void QuillsteadTextView::setVisualZoom(double zoom)
{
    if (!m_magnification->setZoom(zoom))
        return;
    applyWrapWidth();
    refitScrollRange();
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImAnchorRectangle);
    emit visualZoomChanged();
}

void QuillsteadTextView::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    if (!m_fixedWrapWidth && m_magnification->isMagnified())
        applyWrapWidth();
}

void QuillsteadTextView::scrollContentsBy(int dx, int dy)
{
    if (!m_magnification->isMagnified()) {
        QTextEdit::scrollContentsBy(dx, dy);
        return;
    }
    // A move of the text's units is seldom a whole number of pixels on the viewport.
    viewport()->update();
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImAnchorRectangle);
}

QRect QuillsteadTextView::magnifiedRect(const QRect &unmagnified) const
{
    if (!m_magnification->isMagnified())
        return unmagnified;
    return m_magnification->magnified(unmagnified).toAlignedRect().adjusted(-1, -1, 1, 1);
}

// --- Caret ---

void QuillsteadTextView::setCaretColor(const QColor &color)
{
    if (m_caretColor == color)
        return;
    m_caretColor = color;
    viewport()->update(magnifiedRect(caretRect()));
}

bool QuillsteadTextView::isCaretShown() const
{
    return m_caretBlinkOn && hasFocus() && !isReadOnly() && !textCursor().hasSelection() && m_dropCaret.isNull();
}

QRect QuillsteadTextView::caretRect() const
{
    // A caret in text not laid out yet is drawn once it is.
    if (!isCaretLaidOut())
        return QRect();
    return caretRectAt(textCursor());
}

QRect QuillsteadTextView::caretRectAt(const QTextCursor &cursor) const
{
    const QRect line = cursorRect(cursor);
    return QRect(line.left(), line.top(), m_caretWidth, line.height());
}

void QuillsteadTextView::restartCaretBlink()
{
    // Called after the caret has moved, so one rectangle serves; the text
    // control repaints where the caret was.
    const QRect caret = caretRect();
    m_caretBlinkOn = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        m_caretBlink->start(flash / 2);
    else
        m_caretBlink->stop();
    viewport()->update(magnifiedRect(caret));
}

void QuillsteadTextView::blinkCaret()
{
    m_caretBlinkOn = !m_caretBlinkOn;
    viewport()->update(magnifiedRect(caretRect()));
}

void QuillsteadTextView::drawCaret(QPainter &painter) const
{
    // A drag over the note shows where it would drop in place of the caret, blinking or not.
    const QRect line = !m_dropCaret.isNull() ? caretRectAt(m_dropCaret) : isCaretShown() ? caretRect() : QRect();
    if (line.isNull())
        return;
    const QColor color = m_caretColor.isValid() ? m_caretColor : palette().color(QPalette::Text);
    if (!m_magnification->isMagnified()) {
        painter.fillRect(line, color);
        return;
    }
    // On whole pixels of the viewport, as sharp as at 1.
    QRect caret = m_magnification->magnified(line).toAlignedRect();
    caret.setWidth(std::max(1, int(std::lround(m_caretWidth * visualZoom()))));
    painter.save();
    painter.resetTransform();
    painter.fillRect(caret, color);
    painter.restore();
}

std::optional<QRect> QuillsteadTextView::pendingMarkAt(const QTextCursor &place) const
{
    // A place in text not laid out yet is marked once it is.
    const QTextLayout *layout = place.block().layout();
    if (layout && layout->lineCount() == 0)
        return std::nullopt;
    const QRect line = cursorRect(place);
    return QRect(line.left() - pendingMarkWidth / 2, line.top(), pendingMarkWidth, line.height());
}

QList<QRect> QuillsteadTextView::pendingMarks() const
{
    QList<QRect> marks;
    for (const PendingInsertions::Mark &pending : m_pending->marks()) {
        if (const std::optional<QRect> mark = pendingMarkAt(pending.at); mark && !marks.contains(*mark))
            marks.append(*mark);
    }
    return marks;
}

QList<QuillsteadTextView::PendingMark> QuillsteadTextView::pendingMarksOnScreen() const
{
    QList<PendingMark> marks;
    for (const PendingInsertions::Mark &pending : m_pending->marks()) {
        QRect onScreen;
        if (const std::optional<QRect> mark = pendingMarkAt(pending.at)) {
            const QRect shown = magnifiedRect(*mark);
            onScreen = QRect(viewport()->mapToGlobal(shown.topLeft()), shown.size());
        }
        marks.append({pending.awaited, onScreen});
    }
    return marks;
}

void QuillsteadTextView::repaintPendingMarks()
{
    const QList<QRect> marks = pendingMarks();
    if (marks == m_pendingMarks)
        return;
    for (const QRect &mark : std::as_const(m_pendingMarks))
        viewport()->update(magnifiedRect(mark));
    m_pendingMarks = marks;
    for (const QRect &mark : std::as_const(m_pendingMarks))
        viewport()->update(magnifiedRect(mark));
}

void QuillsteadTextView::drawPendingMarks(QPainter &painter)
{
    // Where something being read will go: a bar in the selection colour, so
    // it is not taken for the caret.
    // Found again at each paint: the text may have scrolled since.
    m_pendingMarks = pendingMarks();
    const QColor color = palette().color(QPalette::Highlight);
    for (const QRect &mark : std::as_const(m_pendingMarks)) {
        if (!m_magnification->isMagnified()) {
            painter.fillRect(mark, color);
            continue;
        }
        painter.save();
        painter.resetTransform();
        painter.fillRect(m_magnification->magnified(QRectF(mark)).toAlignedRect(), color);
        painter.restore();
    }
}

// --- Selection colours and focus mode ---

void QuillsteadTextView::preserveForegroundColorsDuringSelection()
{
    m_keepSelectionForeground = true;
    viewport()->update();
}

void QuillsteadTextView::updateFocusDimming()
{
    QList<ExtraSelection> dimmed;
    const int length = document()->characterCount() - 1;
    const std::optional<FocusedTextRange::Range> focused =
        m_focusModeEnabled && length > 0 ? FocusedTextRange::compute(document(), textCursor().position(), m_focusModeGranularity)
                                         : std::nullopt;
    if (focused) {
        const QBrush typingForeground = typingAttributes().foreground();
        QColor dim = typingForeground.style() != Qt::NoBrush ? typingForeground.color() : palette().color(QPalette::Text);
        dim.setAlphaF(float(m_focusModeDimOpacity));
        QTextCharFormat format;
        format.setForeground(dim);
        const auto addRange = [&](int from, int to) {
            ExtraSelection selection;
            selection.cursor = QTextCursor(document());
            selection.cursor.setPosition(from);
            selection.cursor.setPosition(to, QTextCursor::KeepAnchor);
            selection.format = format;
            dimmed.append(selection);
        };
        if (focused->start > 0)
            addRange(0, focused->start);
        if (focused->start + focused->length < length)
            addRange(focused->start + focused->length, length);
    }
    if (dimmed.isEmpty() && extraSelections().isEmpty())
        return;
    setExtraSelections(dimmed);
}

void QuillsteadTextView::toggleFocusMode()
{
    m_focusModeEnabled = !m_focusModeEnabled;
    updateFocusDimming();
    UserDefaults::standard().setBool(focusModeEnabledKey, m_focusModeEnabled);
    NotificationCenter::defaultCenter().post(focusModeChangedNotification);
}

void QuillsteadTextView::setFocusParagraph()
{
    setFocusModeGranularity(FocusedTextRange::paragraphGranularity);
    UserDefaults::standard().setString(focusModeGranularityKey, FocusedTextRange::paragraphGranularity);
}

void QuillsteadTextView::setFocusSentence()
{
    setFocusModeGranularity(FocusedTextRange::sentenceGranularity);
    UserDefaults::standard().setString(focusModeGranularityKey, FocusedTextRange::sentenceGranularity);
}

// --- Keys ---

void QuillsteadTextView::keyPressEvent(QKeyEvent *event)
{
    const int pressed = event->key();
    if (pressed != Qt::Key_Shift && pressed != Qt::Key_Control && pressed != Qt::Key_Alt && pressed != Qt::Key_Meta
        && pressed != Qt::Key_AltGr)
        userActed();
    // Tab types a tab; Ctrl+Tab and Ctrl+Shift+Tab leave the text, as in any
    // text area that takes tabs.
    if (bool forward = true; FocusChain::leavesTextArea(event, forward)) {
        QWidget::focusNextPrevChild(forward);
        event->accept();
        return;
    }
    if (event == QKeySequence::Undo) {
        undo();
        event->accept();
        return;
    }
    if (event == QKeySequence::Redo) {
        redo();
        event->accept();
        return;
    }
    if (isReadOnly()) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    if (const QString typed = event->text(); !typed.isEmpty()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        && (typed.at(0).isPrint() || pressed == Qt::Key_Return || pressed == Qt::Key_Enter || pressed == Qt::Key_Tab))
        stepPastLandedPicture();
    if (m_completion && m_completion->handleKey(event)) {
        event->accept();
        return;
    }
    if (typeEndingLink(event))
        return;
    // Once the key is in: letters and Backspace offer completions, anything else puts them away.
    const auto offerCompletions = qScopeGuard([this, event] {
        if (!m_completion)
            return;
        const QString typed = event->text();
        const bool letter = !typed.isEmpty() && typed.back().isLetter()
            && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        if ((letter || event->key() == Qt::Key_Backspace) && isCaretLaidOut())
            m_completion->textTyped();
        else
            m_completion->dismiss();
    });
    // QTextEdit's own paste key then asks where the caret is, which lays a
    // large paste out whole at once; paste() reveals it once laid out, and
    // holds the layout itself (a refused paste's alert must not find it held).
    if (event == QKeySequence::Paste) {
        paste();
        if (!m_revealCaretWhenLaidOut)
            revealCaret();
        event->accept();
        return;
    }
    // Qt's handling of a key (even a lone modifier) where the text is not laid
    // out yet, just after a long paste, or of one that goes to the end before
    // it is, asks where the caret is and lays out all the text in front of it
    // at once. Only moves by lines or pages need the layout to know where to go.
    const int key = event->key();
    const bool byLineOrPage = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    const bool toEnd = event == QKeySequence::MoveToEndOfDocument || event == QKeySequence::SelectEndOfDocument;
    const QTextLayout *end = document()->lastBlock().layout();
    const bool holdsLayout = (!isCaretLaidOut() && !byLineOrPage) || (toEnd && end && end->lineCount() == 0);
    if (holdsLayout)
        holdLayout();
    const auto release = qScopeGuard([&] {
        if (holdsLayout)
            releaseLayout();
    });
    if (deleteSelectedShapesByKey(event->key()) || handleBoundaryTableDeletionKey(event->key())) {
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers == Qt::NoModifier) {
            // QTextEdit's own Return only clears the format of an empty
            // paragraph that has one (a centred line, a line that left a
            // list); here Return always starts a new paragraph.
            if (!ListContinuationHelper::handleReturn(this)) {
                QTextCursor cursor = textCursor();
                cursor.insertBlock();
                setTextCursor(cursor);
            }
            revealCaret();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Tab:
        if (modifiers == Qt::NoModifier && (handleTableTabKey(true) || handleListIndentKey(+1))) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Backtab:
        if (handleTableTabKey(false) || handleListIndentKey(-1)) {
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    const bool pageDown = event == QKeySequence::MoveToNextPage || event == QKeySequence::SelectNextPage;
    const bool pageUp = event == QKeySequence::MoveToPreviousPage || event == QKeySequence::SelectPreviousPage;
    if (m_magnification->isMagnified() && (pageDown || pageUp)) {
        const bool select = event == QKeySequence::SelectNextPage || event == QKeySequence::SelectPreviousPage;
        moveByPage(pageDown ? QTextCursor::Down : QTextCursor::Up, select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        event->accept();
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !(modifiers & (Qt::ControlModifier | Qt::MetaModifier))
        && handleTypedText(text)) {
        revealCaret();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

// QTextEdit moves the caret by the viewport's height in text units, which
// magnified is more than a page; this moves it by the page shown, as Qt does
// (line by line, keeping its x), and scrolls by the fitted page step.
void QuillsteadTextView::moveByPage(QTextCursor::MoveOperation direction, QTextCursor::MoveMode mode)
{
    QTextCursor cursor = textCursor();
    const double page = m_magnification->visibleHeight();
    double lastTop = cursorRect(cursor).top();
    double distance = 0;
    bool moved = false;
    do {
        const double top = cursorRect(cursor).top();
        distance += std::abs(top - lastTop);
        lastTop = top;
        moved = cursor.movePosition(direction, mode);
    } while (moved && distance < page);
    if (moved) {
        const bool down = direction == QTextCursor::Down;
        cursor.movePosition(down ? QTextCursor::Up : QTextCursor::Down, mode);
        verticalScrollBar()->triggerAction(down ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub);
    }
    setTextCursor(cursor);
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (mode == QTextCursor::KeepAnchor && cursor.hasSelection() && clipboard->supportsSelection())
        clipboard->setMimeData(createMimeDataFromSelection(), QClipboard::Selection);
}

bool QuillsteadTextView::typeEndingLink(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (m_typingEndOfLink || !isRichMode() || modifiers != Qt::NoModifier
        || !(lineBreak || AutomaticLinkDetection::endsAddress(event->text())))
        return false;
    const QTextCursor caret = textCursor();
    if (caret.hasSelection())
        return false;
    const QTextBlock block = caret.block();
    const std::optional<AutomaticLinkDetection::DetectedLink> link =
        AutomaticLinkDetection::addressEndingAt(block.text(), caret.position() - block.position());
    if (!link)
        return false;
    const int start = block.position() + link->start;
    // Text already inside a link stays as it is.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() < start + link->length && fragment.position() + fragment.length() > start
            && isLinkFormat(fragment.charFormat()))
            return false;
    }
    m_typingEndOfLink = true;
    const auto done = qScopeGuard([this] { m_typingEndOfLink = false; });
    performUndoableDocumentEdit(TextEditUndoRecorder::typingActionName, this, [&] {
        keyPressEvent(event);
        // The key's own text went in first, so it does not take the link's format.
        QTextCursor address(document());
        address.setPosition(start);
        address.setPosition(start + link->length, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorHref(link->href);
        address.mergeCharFormat(format);
        didChangeText();
    });
    return true;
}

bool QuillsteadTextView::handleTableTabKey(bool forward)
{
    const QTextCursor cursor = textCursor();
    QTextTable *table = cursor.currentTable();
    if (!table || isReadOnly())
        return false;
    const QTextTableCell current = table->cellAt(cursor);
    if (!current.isValid())
        return false;
    const int columns = table->columns();
    const int cells = table->rows() * columns;
    // Merged cells cover several grid places: step until another cell.
    QTextTableCell target;
    for (int index = current.row() * columns + current.column() + (forward ? 1 : -1); index >= 0 && index < cells;
         index += forward ? 1 : -1) {
        const QTextTableCell candidate = table->cellAt(index / columns, index % columns);
        if (candidate.isValid() && candidate.firstPosition() != current.firstPosition()) {
            target = candidate;
            break;
        }
    }
    if (!target.isValid()) {
        // Shift+Tab in the first cell stays there; Tab in the last adds a row.
        if (!forward)
            return true;
        const int rows = table->rows();
        TableEngine::insertRowAfter(rows - 1, this, TableEngine::TableStyle::standard());
        table = textCursor().currentTable();
        if (!table || table->rows() <= rows)
            return true;
        target = table->cellAt(rows, 0);
    }
    QTextCursor selection = target.firstCursorPosition();
    selection.setPosition(target.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    setTextCursor(selection);
    ensureCursorVisible();
    return true;
}

// Attached connectors of removed shapes stay, detached, as free lines.
bool QuillsteadTextView::deleteSelectedShapesByKey(int key)
{
    if ((key != Qt::Key_Backspace && key != Qt::Key_Delete) || !m_shapesLayer->selectedShapeID())
        return false;
    QSet<UuidKey> removed;
    for (const QuillNoteShape &shape : m_shapesLayer->selectedShapes())
        removed.insert(shape.id);
    m_shapesLayer->shapes().removeIf([&removed](const QuillNoteShape &shape) { return removed.contains(shape.id); });
    m_shapesLayer->setSelection(std::nullopt, {});
    m_shapesLayer->shapesDidChange();
    return true;
}

bool QuillsteadTextView::handleBoundaryTableDeletionKey(int key)
{
    const QTextCursor caret = textCursor();
    if ((key != Qt::Key_Backspace && key != Qt::Key_Delete) || caret.hasSelection())
        return false;
    const int p = caret.position();
    const int end = document()->characterCount() - 1;
    int at = -1;
    if (key == Qt::Key_Backspace && p > 0) {
        if (!TableEngine::table(document(), p - 1) || (p < end && TableEngine::table(document(), p)))
            return false;
        at = p - 1;
    } else if (key == Qt::Key_Delete) {
        if (p >= end || !TableEngine::table(document(), p) || (p > 0 && TableEngine::table(document(), p - 1)))
            return false;
        at = p;
    }
    if (at < 0)
        return false;
    QTextCursor moved(document());
    moved.setPosition(at);
    setTextCursor(moved);
    TableEngine::deleteTable(this);
    return true;
}

bool QuillsteadTextView::handleListIndentKey(int delta)
{
    if (textCursor().hasSelection())
        return false;
    const std::optional<ListContinuationHelper::Context> context =
        ListContinuationHelper::listContext(this, textCursor().position());
    if (!context)
        return false;
    performUndoableDocumentEdit(delta > 0 ? QStringLiteral("Indent") : QStringLiteral("Outdent"), this,
                                [&] { ListContinuationHelper::updateListIndent(this, *context, delta); });
    return true;
}

bool QuillsteadTextView::handleTypedText(const QString &text)
{
    if (!m_autoBracketingEnabled || !(m_editorMode == EditorModes::richText || m_editorMode == EditorModes::plainText))
        return false;
    return AutoBracketing::handleTypedText(this, text);
}

// --- Becoming first responder, painting and appearance ---

void QuillsteadTextView::focusInEvent(QFocusEvent *event)
{
    tellTextControlOfFocus(event);
    restartCaretBlink();
    preserveForegroundColorsDuringSelection();
    EditorTextBridge::noteBecameFirstResponder(this);
    postEditorSelectionSnapshot(this);
}

// Floating pictures behind the text go under it; Qt has filled the viewport's
// background by now, so they stay visible over an opaque note background.
// A selected picture's handles, pictures in front and the page-break markers
// go over it, in that order, and the shapes over everything. Magnified, every
// painter draws in the text's units, scaled by the zoom.
void QuillsteadTextView::paintEvent(QPaintEvent *event)
{
    const QPoint offset = scrollOffset();
    const double zoom = visualZoom();
    const QRectF exposed(m_magnification->documentPoint(event->rect().topLeft()), QSizeF(event->rect().size()) / zoom);
    const auto magnify = [zoom](QPainter &painter) {
        if (zoom != 1)
            painter.scale(zoom, zoom);
    };
    const bool hasObjects = !m_objectIndex->entries().empty();
    const QList<FloatingAttachmentLayout> floating = hasObjects ? objectLayout().floatingAttachmentLayouts()
                                                                : QList<FloatingAttachmentLayout>();
    const QTextCursor cursor = textCursor();
    const int selectionStart = cursor.selectionStart();
    const QList<ContinuousSpellChecking::Wave> waves = m_spelling ? m_spelling->waves(exposed)
                                                                   : QList<ContinuousSpellChecking::Wave>();
    if (!floating.isEmpty()) {
        QPainter painter(viewport());
        magnify(painter);
        painter.translate(-offset);
        NoteOverlayPainter::drawFloatingAttachments(&painter, floating, QuillNoteImageWrapMode::behindText, exposed,
                                                    selectionStart);
    }
    if (zoom == 1 && (!m_keepSelectionForeground || !cursor.hasSelection())) {
        QTextEdit::paintEvent(event);
    } else {
        QPainter painter(viewport());
        magnify(painter);
        painter.translate(-offset);
        paintText(painter, exposed);
    }
    QPainter painter(viewport());
    magnify(painter);
    if (!waves.isEmpty()) {
        painter.save();
        painter.translate(-offset);
        ContinuousSpellChecking::paint(&painter, waves);
        painter.restore();
    }
    painter.save();
    painter.translate(-offset);
    TableGridPainter::paint(&painter, document(), exposed);
    painter.restore();
    if (hasObjects) {
        painter.save();
        painter.translate(-offset);
        if (const std::optional<QRectF> selected = selectedInlinePictureFrame();
            selected && ImageObjectHandler::selectionFrameBounds(*selected).intersects(exposed))
            ImageObjectHandler::drawSelectionFrame(&painter, *selected, palette().color(QPalette::Highlight));
        const QRectF grown = exposed.adjusted(-16, -16, 16, 16);
        for (const ChartObjectHandler::SelectionLook &look :
             ChartObjectHandler::selectionLooks(document(), m_objectIndex, cursor)) {
            if (look.cellFrame.intersects(grown))
                ChartObjectHandler::drawSelection(&painter, look.cellFrame, palette().color(QPalette::Highlight),
                                                  look.cellSelected, look.frameSelected);
        }
        NoteOverlayPainter::drawFloatingAttachments(&painter, floating, QuillNoteImageWrapMode::inFrontOfText, exposed,
                                                    selectionStart);
        NoteOverlayPainter::drawPageBreaks(&painter, document(), m_objectIndex, exposed, palette());
        painter.restore();
    }
    if (!m_shapesLayer->shapes().isEmpty()) {
        painter.save();
        painter.translate(-offset);
        m_shapesLayer->drawShapes(&painter, exposed);
        painter.restore();
    }
    drawPendingMarks(painter);
    // The caret stays visible over pictures in front of the text.
    drawCaret(painter);
}

// The text as QTextEdit draws it, in a painter set to the text's coordinates;
// selected text keeps its own colours when the view asks for that.
void QuillsteadTextView::paintText(QPainter &painter, const QRectF &exposed)
{
    painter.setClipRect(exposed);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.clip = exposed;
    // The view draws its own caret.
    context.cursorPosition = -1;
    for (const ExtraSelection &extra : extraSelections())
        context.selections.append({extra.cursor, extra.format});
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        const QColor highlight = palette().color(group, QPalette::Highlight);
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = cursor;
        if (m_keepSelectionForeground) {
            // The palette's highlight is made for white text on top; text that keeps its
            // own colours needs the lighter tint selected text gets on the original platform.
            const QColor base = palette().color(group, QPalette::Base);
            constexpr float tint = 0.4f;
            selection.format.setBackground(
                QColor::fromRgbF(base.redF() + (highlight.redF() - base.redF()) * tint,
                                 base.greenF() + (highlight.greenF() - base.greenF()) * tint,
                                 base.blueF() + (highlight.blueF() - base.blueF()) * tint));
        } else {
            selection.format.setBackground(highlight);
            selection.format.setForeground(palette().color(group, QPalette::HighlightedText));
        }
        QStyleOption option;
        option.initFrom(this);
        if (style()->styleHint(QStyle::SH_RichText_FullWidthSelection, &option, this))
            selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        context.selections.append(selection);
    }
    document()->documentLayout()->draw(&painter, context);
    painter.setClipping(false);
}

QPoint QuillsteadTextView::scrollOffset() const
{
    const int x = isRightToLeft() ? horizontalScrollBar()->maximum() - horizontalScrollBar()->value()
                                  : horizontalScrollBar()->value();
    return {x, verticalScrollBar()->value()};
}

QPointF QuillsteadTextView::documentPoint(const QPointF &viewportPoint) const
{
    return m_magnification->documentPoint(viewportPoint);
}

QRectF QuillsteadTextView::viewportRect(const QRectF &documentRect) const
{
    return m_magnification->viewportRect(documentRect);
}

QRect QuillsteadTextView::viewportCursorRect() const
{
    return m_magnification->magnified(cursorRect()).toAlignedRect();
}

QString QuillsteadTextView::linkAt(const QPointF &viewportPoint) const
{
    return document()->documentLayout()->anchorAt(documentPoint(viewportPoint));
}

QPointF QuillsteadTextView::unmagnifiedPoint(const QPointF &viewportPoint) const
{
    return m_magnification->unmagnified(viewportPoint);
}

TextViewObjectLayout QuillsteadTextView::objectLayout() const
{
    return TextViewObjectLayout(document(), m_objectIndex, [this] {
        const QSizeF text = document()->documentLayout()->documentSize();
        return QSizeF(text.width(), std::max(text.height(), double(viewport()->height())));
    });
}

std::optional<QRectF> QuillsteadTextView::selectedInlinePictureFrame() const
{
    const QTextCursor cursor = textCursor();
    if (cursor.selectionEnd() - cursor.selectionStart() != 1)
        return std::nullopt;
    const TextObjectIndex::Entry *entry = m_objectIndex->at(cursor.selectionStart());
    const auto *image = entry ? dynamic_cast<const QuillNoteImageAttachment *>(entry->attachment.get()) : nullptr;
    if (!image || QuillNoteImageWrapModes::isFloating(image->wrapMode()))
        return std::nullopt;
    return objectLayout().cellFrame(cursor.selectionStart());
}

QList<QRectF> QuillsteadTextView::overlayFrames() const
{
    QList<QRectF> frames;
    if (m_objectIndex->entries().empty())
        return frames;
    for (const FloatingAttachmentLayout &layout : objectLayout().floatingAttachmentLayouts())
        frames.append(layout.frame);
    if (const std::optional<QRectF> selected = selectedInlinePictureFrame())
        frames.append(ImageObjectHandler::selectionFrameBounds(*selected));
    for (const ChartObjectHandler::SelectionLook &look :
         ChartObjectHandler::selectionLooks(document(), m_objectIndex, textCursor()))
        frames.append(ChartObjectHandler::selectionBounds(look.cellFrame));
    return frames;
}

// An edit moves floating pictures with their anchors (and the clamp with the
// text's height) and a selected picture's handles beyond its line, but Qt
// repaints only the text that changed; repaint where they were and where they
// are now. Queued, so a batch of edits checks once, with the text laid out.
void QuillsteadTextView::queueOverlayCheck()
{
    if (m_overlayCheckQueued)
        return;
    m_overlayCheckQueued = true;
    QMetaObject::invokeMethod(this, &QuillsteadTextView::repaintMovedOverlays, Qt::QueuedConnection);
}

void QuillsteadTextView::repaintMovedOverlays()
{
    m_overlayCheckQueued = false;
    QList<QRectF> frames = overlayFrames();
    if (frames == m_overlayFrames)
        return;
    QRegion dirty;
    for (const QList<QRectF> *list : {&m_overlayFrames, &frames}) {
        for (const QRectF &frame : *list)
            dirty += m_magnification->updateRect(frame);
    }
    m_overlayFrames = frames;
    viewport()->update(dirty);
}

// A selected picture draws handles beyond its line, and a floating one whose
// character starts the selection a stronger outline; both need more than the
// text's own repaint. A caret merely next to a picture needs nothing.
void QuillsteadTextView::objectSelectionChanged()
{
    const QTextCursor cursor = textCursor();
    const std::pair<int, int> selection{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    if (selection == m_paintedSelection)
        return;
    const auto drawsSelection = [this](const std::pair<int, int> &range) {
        // A chart shows a caret on either side of it, or any selection over it.
        const int from = range.second == 0 ? range.first - 1 : range.first;
        for (const TextObjectIndex::Entry &entry : m_objectIndex->entries()) {
            if (entry.position >= from && entry.position <= std::max(range.first, from + range.second - 1)
                && dynamic_cast<const QXChartAttachment *>(entry.attachment.get()))
                return true;
        }
        const TextObjectIndex::Entry *entry = m_objectIndex->at(range.first);
        if (!entry || !entry->attachment)
            return false;
        if (range.second == 1)
            return true;
        const auto *image = dynamic_cast<const QuillNoteImageAttachment *>(entry->attachment.get());
        return image && QuillNoteImageWrapModes::isFloating(image->wrapMode());
    };
    const bool drawn = drawsSelection(selection);
    const bool repaint = drawn || m_paintedSelectionDrawn;
    m_paintedSelection = selection;
    m_paintedSelectionDrawn = drawn;
    if (repaint) {
        viewport()->update();
        // Records where the handles are now, for the next edit to clear.
        queueOverlayCheck();
    }
}

// --- Pictures under the mouse ---

// A left click goes to the topmost shape, then to the pictures, then to the text.
bool QuillsteadTextView::pressLeftShapes(QMouseEvent *event, int clickCount)
{
    m_shapePress = m_shapeTracker->press(documentPoint(event->position()), event->modifiers(), clickCount);
    if (!m_shapePress)
        leaveShapes();
    return m_shapePress;
}

void QuillsteadTextView::leaveShapes()
{
    m_shapesLayer->finishShapeTextEditing(true);
    if (m_shapesLayer->selectedShapeID() || !m_shapesLayer->selectedShapeIDs().isEmpty()) {
        m_shapesLayer->setSelection(std::nullopt, {});
        m_shapesLayer->update();
        m_shapesLayer->postShapeSelectionSnapshot();
    }
}

template<typename Handler>
void QuillsteadTextView::forwardMouseEvent(QMouseEvent *event, Handler &&handler, std::optional<QPointF> at)
{
    if (!m_magnification->isMagnified() && (!at || *at == event->position())) {
        handler(event);
        return;
    }
    QMouseEvent mapped(event->type(), unmagnifiedPoint(at.value_or(event->position())), event->scenePosition(),
                       event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
                       event->pointingDevice());
    mapped.setTimestamp(event->timestamp());
    mapped.setAccepted(event->isAccepted());
    handler(&mapped);
    event->setAccepted(mapped.isAccepted());
}

template<typename DragEvent, typename Handler>
void QuillsteadTextView::forwardDragEvent(DragEvent *event, Handler &&handler)
{
    // Within the viewport: the text inset around it is the nearest text.
    const QPointF at = m_dropDragScroll->withinViewport(event->position());
    if (!m_magnification->isMagnified() && at == event->position()) {
        handler(event);
        return;
    }
    deliverDragAt(event, unmagnifiedPoint(at), handler);
}

template<typename DragEvent, typename Handler>
void QuillsteadTextView::deliverDragAt(DragEvent *event, const QPointF &at, Handler &&handler)
{
    DragEvent moved(at.toPoint(), event->possibleActions(), event->mimeData(), event->buttons(), event->modifiers());
    moved.setDropAction(event->dropAction());
    handler(&moved);
    event->setDropAction(moved.dropAction());
    event->setAccepted(moved.isAccepted());
}

bool QuillsteadTextView::dragOverInset(QEvent *event)
{
    // The text container's inset lies around the viewport, within the view:
    // a drag there is a drag beyond the viewport's edge.
    if (event->type() == QEvent::DragLeave) {
        dragLeaveEvent(static_cast<QDragLeaveEvent *>(event));
        return true;
    }
    const auto toViewport = [this](const QDropEvent *drop) { return drop->position() - QPointF(viewport()->pos()); };
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        deliverDragAt(enter, toViewport(enter), [this](QDragEnterEvent *moved) { dragEnterEvent(moved); });
        return true;
    }
    case QEvent::DragMove: {
        auto *move = static_cast<QDragMoveEvent *>(event);
        deliverDragAt(move, toViewport(move), [this](QDragMoveEvent *moved) { dragMoveEvent(moved); });
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        deliverDragAt(drop, toViewport(drop), [this](QDropEvent *moved) { dropEvent(moved); });
        return true;
    }
    default:
        return false;
    }
}

void QuillsteadTextView::mousePressEvent(QMouseEvent *event)
{
    userActed();
    if (m_completion)
        m_completion->dismiss();
    m_selectionDragScroll->stop();
    const QPointF point = documentPoint(event->position());
    if (event->button() == Qt::LeftButton) {
        if (pressLeftShapes(event, 1) || m_imageTracker->press(point) || m_chartTracker->press(point, false)) {
            event->accept();
            return;
        }
    } else if (event->button() == Qt::RightButton) {
        // Selects before the context menu asks what it acts on.
        m_shapeTracker->rightPress(point);
    }
    forwardMouseEvent(event, [this](QMouseEvent *mapped) { QTextEdit::mousePressEvent(mapped); });
}

void QuillsteadTextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPointF point = documentPoint(event->position());
    if (event->button() == Qt::LeftButton) {
        if (pressLeftShapes(event, 2) || m_imageTracker->press(point) || m_chartTracker->press(point, true)) {
            event->accept();
            return;
        }
    }
    forwardMouseEvent(event, [this](QMouseEvent *mapped) { QTextEdit::mouseDoubleClickEvent(mapped); });
}

void QuillsteadTextView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = documentPoint(event->position());
    if (m_shapePress) {
        if (!m_shapeTracker->move(point, event->buttons()) && !(event->buttons() & Qt::LeftButton))
            m_shapePress = false;
        event->accept();
        return;
    }
    if (m_imageTracker->move(point, event->buttons()) || m_chartTracker->move(point, event->buttons())) {
        event->accept();
        return;
    }
    // A selection drag past the edge selects to the edge and keeps scrolling
    // while the pointer rests there.
    const std::optional<QPointF> at = event->buttons() & Qt::LeftButton
        ? std::optional(m_selectionDragScroll->pointerMoved(event->position()))
        : std::nullopt;
    forwardMouseEvent(event, [this](QMouseEvent *mapped) { QTextEdit::mouseMoveEvent(mapped); }, at);
}

void QuillsteadTextView::dragSelectionTo(const QPointF &point)
{
    QMouseEvent move(QEvent::MouseMove, point, viewport()->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                     QGuiApplication::keyboardModifiers());
    forwardMouseEvent(&move, [this](QMouseEvent *mapped) { QTextEdit::mouseMoveEvent(mapped); });
}

void QuillsteadTextView::mouseReleaseEvent(QMouseEvent *event)
{
    m_selectionDragScroll->stop();
    const QPointF point = documentPoint(event->position());
    if (event->button() == Qt::LeftButton && m_shapePress) {
        m_shapePress = false;
        m_shapeTracker->release(point);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && (m_imageTracker->release(point) || m_chartTracker->release(point))) {
        event->accept();
        return;
    }
    forwardMouseEvent(event, [this](QMouseEvent *mapped) { QTextEdit::mouseReleaseEvent(mapped); });
}

// A popup or another grab takes the mouse from the viewport mid-drag.
bool QuillsteadTextView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::UngrabMouse)
        abandonMouseGestures();
    return QTextEdit::viewportEvent(event);
}

void QuillsteadTextView::abandonMouseGestures()
{
    m_shapePress = false;
    m_shapeTracker->endWithoutRelease();
    m_imageTracker->endWithoutRelease();
    m_chartTracker->endWithoutRelease();
    m_selectionDragScroll->stop();
}

void QuillsteadTextView::focusOutEvent(QFocusEvent *event)
{
    if (m_completion)
        m_completion->dismiss();
    abandonMouseGestures();
    tellTextControlOfFocus(event);
    m_caretBlink->stop();
    viewport()->update(magnifiedRect(caretRect()));
}

void QuillsteadTextView::hideEvent(QHideEvent *event)
{
    abandonMouseGestures();
    QTextEdit::hideEvent(event);
}

bool QuillsteadTextView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (movesWithinArrivedText(static_cast<QKeyEvent *>(event)))
            break;
        [[fallthrough]];
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
        // An edit goes into the whole note, as a step undo can take back:
        // what is still arriving of it comes in first.
        DocumentArrival::complete(document());
        break;
    case QEvent::ScreenChangeInternal:
    case QEvent::Show:
    case QEvent::ParentChange:
        // Parent changes arrive before the constructor has made the device.
        if (m_layoutDevice)
            m_layoutDevice->refresh();
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return dragOverInset(event);
    default:
        break;
    }
    return QTextEdit::event(event);
}

void QuillsteadTextView::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        preserveForegroundColorsDuringSelection();
}

void QuillsteadTextView::contextMenuEvent(QContextMenuEvent *event)
{
    const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    // As in any desktop text view, a right click outside the selection first
    // puts the caret where it lands, so the menu acts on what was clicked
    // (the table cell under the pointer, not the one the caret was in).
    if (!fromKeyboard) {
        const QTextCursor current = textCursor();
        const int clicked = cursorForPosition(unmagnifiedPoint(event->pos()).toPoint()).position();
        if (!current.hasSelection() || clicked < current.selectionStart() || clicked > current.selectionEnd()) {
            QTextCursor caret = current;
            caret.setPosition(clicked);
            setTextCursor(caret);
        }
    }
    std::unique_ptr<QMenu> menu(createContextMenu(event->pos(), fromKeyboard));
    menu->exec(event->globalPos());
}

QMenu *QuillsteadTextView::createContextMenu(const QPoint &viewportPoint, bool fromKeyboard)
{
    const QPoint at = fromKeyboard ? viewportCursorRect().center() : viewportPoint;
    QMenu *menu = createStandardContextMenu(documentPoint(at).toPoint());
    // The stock menu's Undo and Redo would bypass the editor's stack.
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-undo")) {
            disconnect(action, nullptr, nullptr, nullptr);
            action->setEnabled(isUndoAvailable());
            connect(action, &QAction::triggered, this, &QuillsteadTextView::undo);
        } else if (action->objectName() == QLatin1String("edit-redo")) {
            disconnect(action, nullptr, nullptr, nullptr);
            action->setEnabled(isRedoAvailable());
            connect(action, &QAction::triggered, this, &QuillsteadTextView::redo);
        }
    }
    return TextViewContextMenu::build(this, m_objectActions, menu,
                                      fromKeyboard ? std::nullopt : std::optional(documentPoint(viewportPoint)));
}

QVariant QuillsteadTextView::loadResource(int type, const QUrl &name)
{
    return SafeHtmlDocument::safeResource(type, name);
}

// --- Pictures from outside ---

template <typename Refusal>
void QuillsteadTextView::insertPictureWhenRead(std::function<Result<QByteArray, Refusal>()> read,
                                               const PendingInsertions::Place &place,
                                               std::function<void(const Refusal &)> refused)
{
    struct Picture {
        Result<QByteArray, Refusal> bytes;
        std::shared_ptr<QuillNoteImageAttachment> image;
    };
    // A picture goes in before the selection, which it does not replace.
    m_pending->insertWhenRead<Picture>(
        {place.start, place.start, place.untouched, place.held, PendingInsertions::Awaited::picture},
        [read = std::move(read)] {
            Picture picture{read(), nullptr};
            if (picture.bytes)
                picture.image = std::make_shared<QuillNoteImageAttachment>(*picture.bytes);
            return picture;
        },
        [this, refused = std::move(refused)](Picture &&picture, PendingInsertions::Place at) -> std::optional<int> {
            if (!picture.bytes) {
                refused(picture.bytes.error());
                return std::nullopt;
            }
            // Plain and Markdown notes save plain text only; a picture would be lost.
            if (!isRichMode() || !shouldChangeText(this)) {
                beep();
                return std::nullopt;
            }
            return insertImageAt(picture.image, at.start, at.untouched);
        },
        [this] {
            tellNotAdded(QStringLiteral("Picture Not Added"),
                         QStringLiteral("Another note was shown before the picture was read, so it was not added. "
                                        "Paste, drop or insert it again in the note it is for."));
        });
}

void QuillsteadTextView::insertChosenPicture(const QString &path, const std::function<void(const Error &)> &refused)
{
    insertPictureWhenRead<Error>([path] { return AttachmentManager::imageData(path); }, selectionPlace(), refused);
}

void QuillsteadTextView::pastePicture(const QMimeData *source, const PendingInsertions::Place &place)
{
    const PasteboardImageReader::Offer picture = PasteboardImageReader::offer(source);
    const PasteboardRichText::Offer page = PasteboardRichText::offer(source);
    if (page.isEmpty()) {
        insertPictureWhenRead<PictureIntake::Refusal>(
            [picture] { return PasteboardImageReader::imageData(picture); }, place,
            [this](const PictureIntake::Refusal &why) {
                beep();
                PictureIntake::tell(why);
            });
        return;
    }
    // A picture copied from a page comes with the page: should the picture
    // not be taken, the page stands in for it, both read beside the main thread.
    struct PictureOrPage {
        Result<QByteArray, PictureIntake::Refusal> picture;
        PasteboardRichText::Read page;
        std::shared_ptr<QuillNoteImageAttachment> image;
    };
    QThread *main = thread();
    PendingInsertions::Place pictureOrPage = place;
    pictureOrPage.awaited = PendingInsertions::Awaited::picture;
    m_pending->insertWhenRead<PictureOrPage>(
        pictureOrPage,
        [picture, page, look = pasteLook(), main] {
            PictureOrPage read{PasteboardImageReader::imageData(picture), {}, nullptr};
            if (read.picture)
                read.image = std::make_shared<QuillNoteImageAttachment>(*read.picture);
            else
                read.page = readPastedRichText(page, look, main);
            return read;
        },
        [this](PictureOrPage &&read, PendingInsertions::Place at) -> std::optional<int> {
            if (read.picture) {
                if (!isRichMode() || !shouldChangeText(this)) {
                    beep();
                    return std::nullopt;
                }
                return insertImageAt(read.image, at.start, at.untouched);
            }
            return insertPastedRichText(std::move(read.page), QString(), at, Arrival::pasted,
                                        PictureIntake::LeftOut::of(read.picture.error()));
        },
        [this] { tellPasteNotAdded(); });
}

// --- Paste ---

void QuillsteadTextView::selectAll()
{
    DocumentArrival::complete(document());
    QTextEdit::selectAll();
}

bool QuillsteadTextView::canInsertFromMimeData(const QMimeData *source) const
{
    return QTextEdit::canInsertFromMimeData(source) || PasteboardRichText::hasRtf(source)
        || PasteboardImageReader::containsImageData(source);
}

void QuillsteadTextView::insertFromMimeData(const QMimeData *source)
{
    DocumentArrival::complete(document());
    // Another program's clipboard is handed over beside the window: Qt reads
    // it on the main thread, seconds for a large picture.
    if (!m_inDrop) {
        if (const std::optional<SelectionHandOver::Source> handOver = clipboardHandOver(source)) {
            pasteHandedOver(*handOver);
            return;
        }
    }
    // An empty clipboard has nothing to paste; Qt's own insertion must not see it.
    if (!source || source->formats().isEmpty())
        return;
    if (m_inDrop) {
        // Text dragged within or into the note is inserted as it comes.
        const auto *note = qobject_cast<const NoteFragmentMimeData *>(source);
        const int from = textCursor().selectionStart();
        if (isRichMode() && note) {
            QTextCursor cursor = textCursor();
            cursor.insertFragment(note->fragment());
            setTextCursor(cursor);
            breakPastedParagraphs(this, from);
        } else if (isRichMode()) {
            pasteRichText(source, std::nullopt, Arrival::dropped, selectionPlace());
        } else {
            pastePlainText(source, selectionPlace());
        }
        return;
    }
    pasteRouted(source, selectionPlace());
}

PendingInsertions::Place QuillsteadTextView::selectionPlace() const
{
    const QTextCursor selection = textCursor();
    return {selection.selectionStart(), selection.selectionEnd(), true};
}

void QuillsteadTextView::pasteHandedOver(const SelectionHandOver::Source &source)
{
    using HandedOver = Result<std::unique_ptr<QMimeData>, SelectionHandOver::Failure>;
    PendingInsertions::Place place = selectionPlace();
    place.awaited = PendingInsertions::Awaited::handOver;
    m_pending->insertWhenRead<HandedOver>(
        place, [source, main = thread()] { return PasteboardHandOver::read(source, main); },
        [this](HandedOver &&handed, PendingInsertions::Place at) -> std::optional<int> {
            if (!handed) {
                PasteboardHandOver::tell(handed.error(), PasteboardHandOver::From::clipboard);
                return std::nullopt;
            }
            // What it holds goes in as any paste does, at the place held; what
            // is still to be read keeps the place.
            const std::unique_ptr<QMimeData> mime = std::move(handed).value();
            if (mime->formats().isEmpty())
                return std::nullopt;
            return pasteRouted(mime.get(), at);
        },
        [this] { tellPasteNotAdded(); });
}

QMimeData *QuillsteadTextView::createMimeDataFromSelection() const
{
    // A drag of the selection starts here too: no selection drag goes on
    // scrolling under it.
    m_selectionDragScroll->stop();
    const QTextDocumentFragment fragment = textCursor().selection();
    auto *mime = new NoteFragmentMimeData(fragment);
    mime->setText(fragment.toPlainText());
    if (isRichMode() && !fragment.isEmpty()) {
        // Other applications get tables as they are stored, not as shown here.
        QTextDocument selected;
        QTextCursor(&selected).insertFragment(fragment);
        const bool restored = TableGridForm::restoreStoredForms(&selected);
        mime->setHtml(restored ? QTextDocumentFragment(&selected).toHtml() : fragment.toHtml());
        mime->setData(QStringLiteral("text/rtf"), RtfWriter::write(selected));
    }
    return mime;
}

std::optional<int> QuillsteadTextView::pasteRouted(const QMimeData *source, const PendingInsertions::Place &place)
{
    // Text handed over larger than it was taken is more than the cap.
    const qsizetype textLength = HandedOverMimeData::isOverBound(source, QStringLiteral("text/plain"))
        ? std::numeric_limits<qsizetype>::max()
        : source->hasText() ? source->text().size() : 0;
    if (source->hasText() && PastedTextCap::refuse(textLength, isRichMode()))
        return std::nullopt;
    const bool hasText = PasteboardRichText::hasRtf(source) || source->hasText()
        || qobject_cast<const NoteFragmentMimeData *>(source);
    if (!hasText && PasteboardImageReader::containsImageData(source)) {
        // Plain and Markdown notes save plain text only; a picture would be lost.
        if (!isRichMode())
            beep();
        else
            pastePicture(source, place);
        return std::nullopt;
    }
    if (!isRichMode())
        return pastePlainText(source, place);
    return pasteRichText(source, m_smartPasteEnabled ? std::optional(pasteLook()) : std::nullopt, Arrival::pasted,
                         place);
}

QuillsteadTextView::PasteLook QuillsteadTextView::pasteLook() const
{
    // Typing without a colour of its own pastes without one too.
    const QBrush typingForeground = typingAttributes().foreground();
    return {currentFont(this), typingForeground.style() != Qt::NoBrush ? typingForeground.color() : QColor()};
}

PasteboardRichText::Read QuillsteadTextView::readPastedRichText(const PasteboardRichText::Offer &offer,
                                                               const std::optional<PasteLook> &look, QThread *into)
{
    PasteboardRichText::Read read = PasteboardRichText::read(offer);
    if (read.document)
        readyPastedDocument(*read.document, look);
    if (read.document && read.document->thread() != into)
        read.document->moveToThread(into);
    return read;
}

void QuillsteadTextView::readyPastedDocument(QTextDocument &pasted, const std::optional<PasteLook> &look)
{
    if (look)
        RichPasteCleaner::clean(&pasted, look->font, look->textColor);
    TableGridForm::showDrawnGrids(&pasted);
    ParagraphLength::breakLongParagraphs(pasted);
}

std::optional<int> QuillsteadTextView::pasteRichText(const QMimeData *source, const std::optional<PasteLook> &look,
                                                     Arrival arrival, const PendingInsertions::Place &place)
{
    const QString plainText = source->hasText() ? source->text() : QString();
    if (std::unique_ptr<QTextDocument> note = PasteboardRichText::readNoteFragment(source)) {
        readyPastedDocument(*note, look);
        return insertPastedRichText({std::move(note)}, plainText, place, arrival);
    }
    const PasteboardRichText::Offer offer = PasteboardRichText::offer(source);
    if (offer.isEmpty())
        return insertPastedRichText({}, plainText, place, arrival);
    if (!offer.readsLong())
        return insertPastedRichText(readPastedRichText(offer, look, thread()), plainText, place, arrival);
    // Rich text that does not read (longer than a note takes, damaged) has
    // its plain text stand in, which may be megabytes: read beside the main
    // thread too, to go in a part per turn.
    struct RichOrPlain {
        PasteboardRichText::Read read;
        std::unique_ptr<QTextDocument> plain;
    };
    PendingInsertions::Place text = place;
    text.awaited = PendingInsertions::Awaited::text;
    m_pending->insertWhenRead<RichOrPlain>(
        text,
        [offer, look, plainText, main = thread()] {
            RichOrPlain read{readPastedRichText(offer, look, main), nullptr};
            if (!read.read.document && plainText.size() > 8 * pastePartCharacters) {
                read.plain = std::make_unique<QTextDocument>();
                read.plain->setPlainText(plainText);
                ParagraphLength::breakLongParagraphs(*read.plain);
                read.plain->moveToThread(main);
            }
            return read;
        },
        [this, plainText, arrival](RichOrPlain &&read, PendingInsertions::Place at) {
            return insertPastedRichText(std::move(read.read), plainText, at, arrival, {}, std::move(read.plain));
        },
        [this] { tellPasteNotAdded(); });
    return std::nullopt;
}

std::optional<int> QuillsteadTextView::insertPastedRichText(PasteboardRichText::Read read, const QString &plainText,
                                                            PendingInsertions::Place place, Arrival arrival,
                                                            PictureIntake::LeftOut leftOut,
                                                            std::unique_ptr<QTextDocument> plainDocument)
{
    leftOut.add(read.picturesLeftOut());
    const QString cut = PasteboardRichText::cutMessage(read, !plainText.isEmpty());
    const auto tell = [this, cut, leftOut, plainTaken = !plainText.isEmpty()] {
        // One notice for all the paste left out.
        if (cut.isEmpty()) {
            PictureIntake::tell(leftOut);
            return;
        }
        beep();
        UserInteraction::current().showAlert(
            {plainTaken ? QStringLiteral("Pasted as Plain Text") : QStringLiteral("Unable to Paste"),
             leftOut.any() ? cut + u' ' + leftOut.message() : cut,
             plainTaken ? UserInteraction::AlertStyle::Informational : UserInteraction::AlertStyle::Warning});
    };
    if (!read.document && plainText.isEmpty()) {
        tell();
        return std::nullopt;
    }
    if (!shouldChangeText(this))
        return std::nullopt;
    // The plain text read already goes in as a document read does; what was cut is told as before.
    if (!read.document && plainDocument)
        read.document = std::move(plainDocument);
    // A drop is part of the view's own drop step; one read beside it is a step of its own.
    const auto asPasteStep = [this, arrival](const std::function<void()> &edit) {
        if (arrival == Arrival::pasted)
            performUndoableDocumentEdit(QStringLiteral("Paste"), this, edit);
        else if (m_inDrop)
            edit();
        else
            performDirectDocumentEdit(this, edit);
    };
    // Text that goes in within a frame or two goes in whole.
    const int firstPart = read.document && read.document->characterCount() > 8 * pastePartCharacters
        ? pastePartCharacters
        : std::numeric_limits<int>::max();
    const qsizetype length = read.document ? DocumentSlices::partLength(*read.document, firstPart) : plainText.size();
    auto parts = std::make_shared<PasteParts>(
        PasteParts{read.document ? std::make_optional<DocumentSlices>(std::move(read.document)) : std::nullopt,
                   QTextCursor(document()), 0, tell});
    insertWithLazyLayout(length, [&] {
        runCommand([&] {
            asPasteStep([&] {
                QTextCursor cursor(document());
                const int last = document()->characterCount() - 1;
                cursor.setPosition(std::clamp(place.start, 0, last));
                // A selection the user left since the paste is not replaced.
                if (place.untouched)
                    cursor.setPosition(std::clamp(place.end, 0, last), QTextCursor::KeepAnchor);
                parts->from = cursor.selectionStart();
                if (parts->slices) {
                    cursor.removeSelectedText();
                    parts->slices->insertNext(cursor, firstPart);
                } else {
                    cursor.insertFragment(QTextDocumentFragment::fromPlainText(plainText));
                }
                parts->end.setPosition(cursor.position());
                if (place.untouched) {
                    cursor.clearSelection();
                    setTextCursor(cursor);
                }
                if (!parts->slices || parts->slices->atEnd())
                    ParagraphLength::breakLongParagraphs(*document(), parts->from, parts->end.position());
                didChangeText();
            });
        });
    });
    const int end = parts->end.position();
    if (parts->slices && !parts->slices->atEnd()) {
        insertRestOfPaste(parts);
        return end;
    }
    freeBeside(parts->slices);
    tell();
    return end;
}

void QuillsteadTextView::freeBeside(std::optional<DocumentSlices> &slices)
{
    if (!slices)
        return;
    std::unique_ptr<QTextDocument> source = slices->takeSource();
    slices.reset();
    // No thread's events reach it any more, so any thread may free it.
    source->moveToThread(nullptr);
    DetachedWork::dispose(std::move(source));
}

void QuillsteadTextView::insertRestOfPaste(const std::shared_ptr<PasteParts> &parts)
{
    // Each part is laid out as it goes in: held back till the end, the rest
    // would be laid out by Qt's lazy layout, whose steps grow to some 200,000
    // characters a turn. The caret, at the paste's end, goes along with it.
    m_pasteArrival = DocumentArrival::start(document(), [this, parts] {
        const int start = parts->end.position();
        const auto insertPart = [&] { parts->slices->insertNext(parts->end, pastePartCharacters); };
        // Whatever else is done to the note waits for the rest of the paste,
        // which stays one step; should a step come between all the same, the
        // rest is one more.
        if (!m_recorder->extendLastStep(insertPart))
            performDirectDocumentEdit(this, insertPart);
        m_pending->followPart(start, parts->end.position());
        return !parts->slices->atEnd();
    });
    connect(m_pasteArrival, &QObject::destroyed, this, [parts] {
        freeBeside(parts->slices);
    });
    connect(m_pasteArrival, &DocumentArrival::arrived, this, [this, parts] {
        runCommand([&] {
            // Where it joins the text before and after it, in the same step.
            const auto breakLong = [&] { ParagraphLength::breakLongParagraphs(*document(), parts->from, parts->end.position()); };
            if (!m_recorder->extendLastStep(breakLong))
                performDirectDocumentEdit(this, breakLong);
            didChangeText();
        });
        parts->tell();
    });
}

void QuillsteadTextView::tellPasteNotAdded()
{
    tellNotAdded(QStringLiteral("Paste Not Added"),
                 QStringLiteral("Another note was shown before what was pasted was read, so it was not added. Paste "
                                "it again in the note it is for."));
}

void QuillsteadTextView::tellNotAdded(const QString &title, const QString &message)
{
    // What was read belongs to the note it was meant for; the user is told it
    // did not land rather than left to wonder.
    beep();
    UserInteraction::current().showAlert({title, message, UserInteraction::AlertStyle::Informational});
}

std::optional<int> QuillsteadTextView::pastePlainText(const QMimeData *source, const PendingInsertions::Place &place)
{
    if (!source->hasText() || !shouldChangeText(this))
        return std::nullopt;
    const QString text = source->text();
    int end = 0;
    insertWithLazyLayout(text.size(), [&] {
        performUndoableDocumentEdit(QStringLiteral("Paste"), this, [&] {
            // Over the selection while it is the one the paste was asked
            // over (with its typing format); else at the place's start,
            // the caret left where the user put it.
            QTextCursor cursor = place.untouched ? textCursor() : QTextCursor(document());
            if (!place.untouched)
                cursor.setPosition(std::clamp(place.start, 0, document()->characterCount() - 1));
            const int from = cursor.selectionStart();
            cursor.insertText(text);
            end = cursor.position();
            if (place.untouched)
                setTextCursor(cursor);
            ParagraphLength::breakLongParagraphs(*document(), from, end);
            didChangeText();
        });
    });
    return end;
}

void QuillsteadTextView::insertWithLazyLayout(qsizetype length, const std::function<void()> &insert)
{
    // Shorter insertions lay out within a frame or two where they are, unless
    // the text in front of them is not laid out yet.
    if (length < ParagraphLength::maximumCharacters && isCaretLaidOut()) {
        insert();
        return;
    }
    holdLayout();
    insert();
    releaseLayout();
}

void QuillsteadTextView::holdLayoutOfLongRestore(int added)
{
    if (added >= ParagraphLength::maximumCharacters && m_recorder && m_recorder->isRestoringStep() && !m_restoreHeld) {
        m_restoreHeld = true;
        holdLayout();
    }
}

void QuillsteadTextView::holdLayout()
{
    // Without a page size Qt's layout only forgets the changed paragraphs.
    // A document held back already (being filled) is left to its holder.
    if (m_layoutHolds++ > 0)
        return;
    QTextDocument *text = document();
    if (text->pageSize().isNull())
        return;
    m_heldPageSize = text->pageSize();
    text->setPageSize(QSizeF(0, 0));
}

void QuillsteadTextView::releaseLayout()
{
    // Setting the page size again (with pages if the note now wants them)
    // lays the document out anew, lazily.
    if (m_layoutHolds == 0 || --m_layoutHolds > 0 || !m_heldPageSize)
        return;
    const QSizeF pageSize = *std::exchange(m_heldPageSize, std::nullopt);
    document()->setPageSize(TallDocumentPaging::pageSizeAfterFilling(document(), pageSize));
    revealCaret();
}

void QuillsteadTextView::revealCaret()
{
    if (isCaretLaidOut())
        ensureCursorVisible();
    else
        m_revealCaretWhenLaidOut = true;
}

void QuillsteadTextView::caretLayoutProgressed()
{
    if (!isCaretLaidOut())
        return;
    if (m_textControlFocused != hasFocus()) {
        QFocusEvent focus(hasFocus() ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
        tellTextControlOfFocus(&focus);
    }
    if (std::exchange(m_revealCaretWhenLaidOut, false))
        ensureCursorVisible();
}

void QuillsteadTextView::tellTextControlOfFocus(QFocusEvent *event)
{
    if (!isCaretLaidOut()) {
        if (event->gotFocus())
            QAbstractScrollArea::focusInEvent(event);
        else
            QAbstractScrollArea::focusOutEvent(event);
        return;
    }
    m_textControlFocused = event->gotFocus();
    if (event->gotFocus())
        QTextEdit::focusInEvent(event);
    else
        QTextEdit::focusOutEvent(event);
}

// --- Drops ---

void QuillsteadTextView::dragEnterEvent(QDragEnterEvent *event)
{
    if (PasteboardImageReader::containsImageData(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    forwardDragEvent(event, [this](QDragEnterEvent *mapped) { QTextEdit::dragEnterEvent(mapped); });
}

void QuillsteadTextView::dragMoveEvent(QDragMoveEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!m_dropDrag || m_dropDrag->mimeData != data) {
        endDropDrag();
        m_dropDrag = DropDrag{.mimeData = data};
        if (data) {
            m_dropDrag->dataGone = connect(data, &QObject::destroyed, this, [this] {
                QDragLeaveEvent leave;
                dragLeaveEvent(&leave);
            });
        }
    }
    m_dropDrag->actions = event->possibleActions();
    m_dropDrag->action = event->dropAction();
    m_dropDrag->buttons = event->buttons();
    m_dropDrag->modifiers = event->modifiers();
    m_dropDragScroll->pointerMoved(event->position());
    showDropPoint(event);
}

// QTextEdit's own answer to a move would repaint all of the viewport for its
// drop caret (as wide as its caret, 0) and start its drag scroll, whose band it
// measures on unmagnified points: the view answers as it would, by itself.
void QuillsteadTextView::showDropPoint(QDragMoveEvent *event)
{
    const QMimeData *data = event->mimeData();
    // The point QTextEdit's drop takes, within the viewport.
    const QTextCursor at = cursorForPosition(unmagnifiedPoint(m_dropDragScroll->withinViewport(event->position())).toPoint());
    if (PasteboardImageReader::containsImageData(data)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // Only rich text takes a picture.
        setDropCaret(isRichMode() ? at : QTextCursor());
        return;
    }
    if (!(textInteractionFlags() & Qt::TextEditable) || !data || !canInsertFromMimeData(data)) {
        event->ignore();
        setDropCaret(QTextCursor());
        return;
    }
    event->acceptProposedAction();
    setDropCaret(at);
}

void QuillsteadTextView::setDropCaret(const QTextCursor &at)
{
    if (at.isNull() == m_dropCaret.isNull() && (at.isNull() || at.position() == m_dropCaret.position()))
        return;
    // The view's own caret hides while a drop caret shows, and comes back after.
    const QRect ownCaret = at.isNull() != m_dropCaret.isNull() ? caretRect() : QRect();
    if (!m_dropCaret.isNull())
        viewport()->update(magnifiedRect(caretRectAt(m_dropCaret)));
    m_dropCaret = at;
    if (!m_dropCaret.isNull())
        viewport()->update(magnifiedRect(caretRectAt(m_dropCaret)));
    if (!ownCaret.isNull())
        viewport()->update(magnifiedRect(ownCaret));
}

void QuillsteadTextView::dropDragRestsAt(const QPointF &point)
{
    if (!m_dropDrag)
        return;
    QDragMoveEvent move(point.toPoint(), m_dropDrag->actions, m_dropDrag->mimeData, m_dropDrag->buttons, m_dropDrag->modifiers);
    move.setDropAction(m_dropDrag->action);
    showDropPoint(&move);
}

void QuillsteadTextView::dragLeaveEvent(QDragLeaveEvent *event)
{
    QTextEdit::dragLeaveEvent(event);
    endDropDrag();
}

void QuillsteadTextView::endDropDrag()
{
    m_dropDragScroll->stop();
    if (m_dropDrag)
        disconnect(m_dropDrag->dataGone);
    m_dropDrag.reset();
    setDropCaret(QTextCursor());
}

void QuillsteadTextView::dropEvent(QDropEvent *event)
{
    m_dropDragScroll->stop();
    // Gone before the text it marks moves.
    setDropCaret(QTextCursor());
    DocumentArrival::complete(document());
    if (dropHandedOver(event))
        return;
    const QPoint dropPoint = m_dropDragScroll->withinViewport(event->position()).toPoint();
    const int position = cursorForPosition(unmagnifiedPoint(dropPoint).toPoint()).position();
    if (dropPicture(event, {position, position, true}))
        return;
    m_inDrop = true;
    forwardDragEvent(event, [this](QDropEvent *mapped) { QTextEdit::dropEvent(mapped); });
    m_inDrop = false;
    endDropDrag();
}

bool QuillsteadTextView::dropPicture(QDropEvent *event, const PendingInsertions::Place &place)
{
    const QMimeData *mime = event->mimeData();
    if (!PasteboardImageReader::containsImageData(mime))
        return false;
    endDropDrag();
    if (!isRichMode()) {
        beep();
        event->ignore();
        return true;
    }
    const PasteboardImageReader::Offer offered = PasteboardImageReader::offer(mime);
    insertPictureWhenRead<PictureIntake::Refusal>([offered] { return PasteboardImageReader::imageData(offered); },
                                                  place,
                                                  [](const PictureIntake::Refusal &why) { PictureIntake::tell(why); });
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

bool QuillsteadTextView::dropHandedOver(QDropEvent *event)
{
    if (event->source())
        return false;
    const std::optional<SelectionHandOver::Source> source = SelectionHandOver::takeDrop();
    if (!source)
        return false;
    endDropDrag();
    // Where it goes, kept as the text moves meanwhile, and marked there.
    const QPointF at = unmagnifiedPoint(m_dropDragScroll->withinViewport(event->position()));
    const QTextCursor dropAt = cursorForPosition(at.toPoint());
    setDropCaret(dropAt);
    const quint64 actionsBefore = m_userActions;
    const quint64 shownBefore = m_shownContent;
    // The drag's program hands the data over only while its drag lasts,
    // which it ends once the drop is answered: the answer waits for the
    // data, the window answering meanwhile. The loop is the receiver, so
    // the wait ends even if the view goes.
    using HandedOver = Result<std::unique_ptr<QMimeData>, SelectionHandOver::Failure>;
    std::optional<HandedOver> handed;
    const QPointer<QuillsteadTextView> self(this);
    QEventLoop waiting;
    DetachedWork::run(
        &waiting, [from = *source, main = thread()] { return PasteboardHandOver::read(from, main); },
        [&handed, &waiting](HandedOver &&outcome) {
            handed = std::move(outcome);
            waiting.quit();
        },
        BackgroundPriority::Wait::user);
    waiting.exec();
    if (self)
        setDropCaret(QTextCursor());
    // Gone, or the app quitting (which ends every loop) before it was handed over.
    if (!self || !handed) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return true;
    }
    if (!*handed) {
        event->ignore();
        // Told once the drag has its answer.
        QTimer::singleShot(0, this,
                           [why = handed->error()] { PasteboardHandOver::tell(why, PasteboardHandOver::From::drop); });
        return true;
    }
    // The place kept is in the text shown before: what was dropped belongs
    // to that note, not to the one shown now.
    if (m_shownContent != shownBefore || dropAt.document() != document()) {
        event->ignore();
        QTimer::singleShot(0, this, [this] {
            tellNotAdded(QStringLiteral("Drop Not Added"),
                         QStringLiteral("Another note was shown before what was dropped was handed over, so it was not "
                                        "added. Drop it again in the note it is for."));
        });
        return true;
    }
    const std::unique_ptr<QMimeData> mime = std::move(*handed).value();
    // At the place kept, as QTextEdit counts its points.
    QDropEvent drop(QPointF(QTextEdit::cursorRect(dropAt).center()), event->possibleActions(), mime.get(),
                    event->buttons(), event->modifiers());
    drop.setDropAction(event->dropAction());
    if (!dropPicture(&drop, {dropAt.position(), dropAt.position(), m_userActions == actionsBefore})) {
        m_inDrop = true;
        QTextEdit::dropEvent(&drop);
        m_inDrop = false;
    }
    event->setDropAction(drop.dropAction());
    event->setAccepted(drop.isAccepted());
    return true;
}

// --- Attachments ---

void QuillsteadTextView::insertImageAttachment(const QByteArray &imageData)
{
    insertImageAt(imageData, textCursor().selectionStart(), true);
}

int QuillsteadTextView::insertImageAt(const QByteArray &imageData, int position, bool select)
{
    return insertImageAt(std::make_shared<QuillNoteImageAttachment>(imageData), position, select);
}

int QuillsteadTextView::insertImageAt(const std::shared_ptr<QuillNoteImageAttachment> &image, int position, bool select)
{
    const int end = insertAttachmentRun(QStringLiteral("Insert Image"), TextAttachment::objectFormat(image), position,
                                        select);
    if (select)
        m_landedPicture = textCursor();
    return end;
}

bool QuillsteadTextView::landedPictureSelected() const
{
    const QTextCursor selection = textCursor();
    return m_landedPicture && selection.hasSelection() && selection.anchor() == m_landedPicture->anchor()
        && selection.position() == m_landedPicture->position();
}

void QuillsteadTextView::stepPastLandedPicture()
{
    if (!landedPictureSelected()) {
        m_landedPicture.reset();
        return;
    }
    m_landedPicture.reset();
    QTextCursor after = textCursor();
    const int end = after.selectionEnd();
    // After its line break, where what is typed while it is read goes too.
    const bool lineBreak = document()->characterAt(end) == QChar::ParagraphSeparator;
    after.setPosition(std::min(end + (lineBreak ? 1 : 0), document()->characterCount() - 1));
    setTextCursor(after);
}

void QuillsteadTextView::userActed()
{
    ++m_userActions;
    m_pending->userActed();
}

void QuillsteadTextView::insertChartAttachment(const QXChartBlock &block)
{
    const auto attachment = std::make_shared<QXChartAttachment>(block);
    QTextCharFormat format = TextAttachment::objectFormat(attachment);
    QXChartBlock stamp = attachment->chartBlock();
    stamp.normalizeForPersistence();
    format.setProperty(TextFormatProperties::ChartBlockData, stamp.toJsonData());
    insertAttachmentRun(QStringLiteral("Insert Chart"), format, textCursor().selectionStart(), true);
}

// The object character and a plain line break; a selection is not replaced,
// the run goes before it and, when `select`, the new object becomes the selection.
int QuillsteadTextView::insertAttachmentRun(const QString &actionName, const QTextCharFormat &objectFormat, int position,
                                            bool select)
{
    int end = 0;
    runCommand([&] { performUndoableDocumentEdit(actionName, this, [&] {
        QTextCursor cursor(document());
        cursor.setPosition(std::clamp(position, 0, document()->characterCount() - 1));
        const int index = cursor.position();
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), objectFormat);
        cursor.insertText(QStringLiteral("\n"), QTextCharFormat());
        end = cursor.position();
        if (select) {
            cursor.setPosition(index);
            cursor.setPosition(index + 1, QTextCursor::KeepAnchor);
            setTextCursor(cursor);
        }
        didChangeText();
    }); });
    return end;
}

// --- Reports ---

void QuillsteadTextView::beep() const
{
    UserInteraction::current().beep();
}

void QuillsteadTextView::runCommand(const std::function<void()> &command)
{
    batchStarted();
    command();
    m_snapshotPending = true;
    batchFinished();
}

void QuillsteadTextView::batchStarted()
{
    ++m_batchDepth;
}

void QuillsteadTextView::batchFinished()
{
    if (--m_batchDepth > 0)
        return;
    if (m_contentPending) {
        m_contentPending = false;
        emit contentEdited();
    }
    if (m_snapshotPending) {
        m_snapshotPending = false;
        if (m_focusModeEnabled)
            updateFocusDimming();
        postEditorSelectionSnapshot(this);
    }
    if (std::exchange(m_restoreHeld, false))
        releaseLayout();
}

void QuillsteadTextView::documentContentsChanged()
{
    if (!m_pendingMarks.isEmpty())
        repaintPendingMarks();
    if (!m_objectIndex->entries().empty() || !m_overlayFrames.isEmpty())
        queueOverlayCheck();
    didChangeText();
}

void QuillsteadTextView::selectionSettled()
{
    if (m_batchDepth > 0) {
        m_snapshotPending = true;
        return;
    }
    if (m_focusModeEnabled)
        updateFocusDimming();
    postEditorSelectionSnapshot(this);
}

void QuillsteadTextView::postSelectionSnapshot()
{
    if (m_batchDepth > 0) {
        m_snapshotPending = true;
        return;
    }
    postEditorSelectionSnapshot(this);
}
