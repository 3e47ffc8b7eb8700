#include "RichTextViewCoordinator.h"

#include "Views/Editor/TextView/TextServices/AutoTagEngine.h"
#include "Views/Editor/Pane/DeferredRichContent.h"
#include "EditorCommandRouter.h"
#include "EditorSelectionSnapshotPost.h"
#include "EditorTextBridge.h"
#include "QuillsteadTextView.h"
#include "RichTextViewConfiguration.h"
#include "TextEditUndoRecorder.h"
#include "Views/Editor/Objects/NoteShapesLayer.h"

#include "Platform/Logging.h"
#include "Platform/MainThread.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Formatting/CharacterFormatting.h"
#include "Utilities/Formatting/EditorFont.h"
#include "Utilities/Formatting/LinkTextAppearance.h"
#include "Utilities/Formatting/MarkdownSyntaxHighlighter.h"
#include "Utilities/RichText/DocumentArrival.h"
#include "Utilities/RichText/NoteEditorTypingAttributesCodec.h"
#include "Utilities/RichText/RichTextEncodingCache.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"
#include "Utilities/Formatting/TextFormatProperties.h"
#include "Utilities/Formatting/TextRuns.h"
#include "Utilities/Formatting/ThemeDefaultTextColor.h"
#include "Utilities/Text/ParagraphLength.h"
#include "Utilities/Text/TallDocumentPaging.h"
#include "Models/Tables/TableGridForm.h"

#include <QAbstractTextDocumentLayout>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

QUILLSTEAD_LOGGING_CATEGORY(lcSelectionSync, "SelectionSync")

bool hasText(const QTextDocument *document)
{
    return document && document->characterCount() > 1;
}

bool hasFont(const QTextCharFormat &format)
{
    return format.hasProperty(QTextFormat::FontFamilies)
        || format.hasProperty(QTextFormat::FontPointSize);
}

// Text gets no colour unless the user gives it one: the view's palette draws
// it in the editor text colour, so it follows a change of theme without
// touching the document, its undo steps or what is saved, and export puts it
// in the page's readable colour.
QTextCharFormat baseFormat(const RichTextViewInputs &inputs)
{
    QTextCharFormat format;
    format.setFont(editorFont(inputs.fontName, inputs.fontSize), QTextCharFormat::FontPropertiesAll);
    return format;
}

// The plain text put straight into `document`, as a copy of it built apart
// would land: a long note is built once instead of built, copied and copied
// again. Paragraphs take the editor font; an empty first paragraph followed
// by more text takes no format, as such a copy leaves it.
void insertPlainText(QTextDocument *document, const RichTextViewInputs &inputs)
{
    const QString &text = inputs.plainFallback;
    const QTextCharFormat format = baseFormat(inputs);
    QTextCursor cursor(document);
    const bool startsWithBreak = !text.isEmpty()
        && (text.front() == QLatin1Char('\n') || text.front() == QLatin1Char('\r') || text.front() == QChar::ParagraphSeparator);
    if (!startsWithBreak)
        cursor.setBlockCharFormat(format);
    cursor.insertText(text, format);
}

// Text that carries no font of its own gets the editor font; fonts stay.
void applyDefaultFontToFullDocument(QTextDocument *document, const RichTextViewInputs &inputs)
{
    const QFont font = editorFont(inputs.fontName, inputs.fontSize);
    TextRuns::transform(document, 0, document->characterCount() - 1, [&](const QTextCharFormat &format) {
        if (hasFont(format))
            return format;
        QTextCharFormat updated = format;
        updated.setFontFamilies(QStringList{font.family()});
        updated.setFontPointSize(font.pointSizeF());
        return updated;
    });
}

// In rich text, the RTF to show when the payload gives no text; absent when
// there is none or it holds no text either, and the plain text is shown.
std::unique_ptr<QTextDocument> rtfText(const RichTextViewInputs &inputs)
{
    if (EditorModes::isRich(inputs.editorMode) && inputs.rtfData) {
        if (std::unique_ptr<QTextDocument> rtf = RtfDocumentReader::read(*inputs.rtfData); hasText(rtf.get()))
            return rtf;
    }
    return nullptr;
}

// A long note shows its first part at once and the rest over the next turns
// of the event loop: this much first, at least a tall screen's worth.
constexpr int firstPartCharacters = 32'768;
// Each later part; a turn builds as many as fit in it.
constexpr int laterPartCharacters = 8'192;

// What showing needs done to the paragraphs of [from, to] once they are in.
void readyText(QTextDocument *document, bool rich, int from, int to)
{
    // A paragraph of megabytes would hold the window while Qt lays it out in one
    // piece; it is shown broken, and saved so only once the note is edited.
    const int made = ParagraphLength::breakLongParagraphs(*document, from, to);
    if (to != INT_MAX)
        to += made;
    // Runs an earlier version coloured with a theme's text colour read as uncoloured.
    if (rich && hasText(document))
        ThemeDefaultTextColor::clear(*document, from, to);
}

// Puts the note into the empty `document` as one edit, so listeners hear of it
// once. The payload, the usual form, is decoded in place: a long note is then
// built once instead of built and copied. A long payload is built only in
// part; what is left of it comes back, to be built on.
std::unique_ptr<AttachmentManager::PartialAttributedString> fillDocument(QTextDocument *document,
                                                                         const RichTextViewInputs &inputs)
{
    const bool rich = EditorModes::isRich(inputs.editorMode);
    QTextCursor edit(document);
    edit.beginEditBlock();
    bool filled = false;
    std::unique_ptr<AttachmentManager::PartialAttributedString> rest;
    // The payload's text takes the editor font as it is built.
    if (rich && inputs.richContentPayload
        && (rest = AttachmentManager::PartialAttributedString::start(inputs.richContentPayload, *document,
                                                                     editorFont(inputs.fontName, inputs.fontSize),
                                                                     TableGridForm::TableForm::DrawnGrid))) {
        rest->buildPart(firstPartCharacters);
        filled = hasText(document);
        if (!filled) {
            rest.reset();
            // Qt clears a document only outside an edit block.
            edit.endEditBlock();
            const QFont font = document->defaultFont();
            document->clear();
            document->setDefaultFont(font);
            edit = QTextCursor(document);
            edit.beginEditBlock();
        }
    }
    if (!filled) {
        if (const std::unique_ptr<QTextDocument> rtf = rtfText(inputs))
            QTextCursor(document).insertFragment(QTextDocumentFragment(rtf.get()));
        else
            insertPlainText(document, inputs);
        if (rich && hasText(document))
            applyDefaultFontToFullDocument(document, inputs);
    }
    readyText(document, rich, 0, INT_MAX);
    edit.endEditBlock();
    // The payload's tables were built in their drawn-grid form; others (RTF's)
    // go into it now that Qt has filed them under their frames.
    edit.beginEditBlock();
    TableGridForm::showDrawnGrids(document);
    edit.endEditBlock();
    if (rest && rest->atEnd())
        rest.reset();
    return rest;
}

// Colouring a laid-out document line by line makes Qt place every later line
// again after each one: quadratic in lines. With the layout suspended the
// colours go on unlaid, and giving the page size back lays the document out
// lazily once. That starts again from the top, so the line at the top of the
// view goes back to where it was; the caret and selection stay as they are.
template <typename Recolour>
void recolourKeepingPlace(QTextEdit *view, Recolour recolour)
{
    QTextDocument *document = view->document();
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    QScrollBar *scroll = view->verticalScrollBar();
    const QTextBlock anchor = view->cursorForPosition(QPoint(0, 0)).block();
    const qreal offset = scroll->value() - layout->blockBoundingRect(anchor).top();
    const QSizeF pageSize = document->pageSize();
    document->setPageSize(QSizeF(0, 0));
    recolour();
    document->setPageSize(pageSize);
    const QRectF anchorRect = layout->blockBoundingRect(anchor);
    scroll->setValue(qRound(anchorRect.top() + std::clamp(offset, 0.0, anchorRect.height())));
}

// Object characters (images, charts) must not hand their object to typed text.
QTextCharFormat withoutObjectProperties(QTextCharFormat format)
{
    for (const int property : {int(QTextFormat::ObjectType), int(QTextFormat::ObjectIndex),
                               int(TextFormatProperties::Attachment), int(TextFormatProperties::ChartBlockData)})
        format.clearProperty(property);
    return format;
}

} // namespace

RichTextViewCoordinator::RichTextViewCoordinator(Inputs inputs, QObject *parent)
    : QObject(parent)
    , m_parent(std::move(inputs))
    , m_router(new EditorCommandRouter(this))
    , m_linkAppearance(new LinkTextAppearance(this))
{
    assertMainThread();
}

RichTextViewCoordinator::~RichTextViewCoordinator()
{
    freezeReportedRichContent();
    stopArrival();
}

void RichTextViewCoordinator::setTextView(QuillsteadTextView *view)
{
    assertMainThread();
    if (m_textView == view)
        return;
    freezeReportedRichContent();
    stopArrival();
    if (m_textView) {
        disconnect(m_textView, nullptr, this, nullptr);
        if (TextEditUndoRecorder *recorder = m_textView->undoRecorder())
            disconnect(recorder, nullptr, this, nullptr);
    }
    m_textView = view;
    if (!view)
        return;
    // Undo and redo put back text as it was; automatic tagging must not act on it again.
    if (TextEditUndoRecorder *recorder = view->undoRecorder())
        connect(recorder, &TextEditUndoRecorder::stepRestored, this, [this] { m_stepRestored = true; });
    connect(view, &QuillsteadTextView::contentEdited, this, &RichTextViewCoordinator::textDidChange);
    connect(view, &QTextEdit::cursorPositionChanged, this, &RichTextViewCoordinator::selectionDidChange);
    connect(view, &QTextEdit::currentCharFormatChanged, this, &RichTextViewCoordinator::typingAttributesDidChange);
}

bool RichTextViewCoordinator::needsReload(const Inputs &inputs) const
{
    return !(m_loadedNoteID == inputs.noteID && m_appliedEditorMode && *m_appliedEditorMode == inputs.editorMode
             && m_loadedContentGeneration == inputs.contentGeneration);
}

void RichTextViewCoordinator::applyParent(Inputs inputs, bool reloadContent)
{
    assertMainThread();
    m_parent = std::move(inputs);
    QuillsteadTextView *view = m_textView;
    if (!view)
        return;
    RichTextViewConfiguration::configureView(view, m_parent);
    // Only rich text keeps links; the other modes show what they will save.
    QTextDocument *linkDocument = EditorModes::isRich(m_parent.editorMode) ? view->document() : nullptr;
    if (m_linkAppearance->document() != linkDocument)
        m_linkAppearance->setDocument(linkDocument);
    updateMarkdownHighlighter();
    if (!reloadContent && m_loadedNoteID == m_parent.noteID) {
        m_appliedEditorMode = m_parent.editorMode;
        mergeTypingAttributes();
        postEditorSelectionSnapshot(view);
        return;
    }
    reload();
}

void RichTextViewCoordinator::updateMarkdownHighlighter()
{
    QuillsteadTextView *view = m_textView;
    if (m_parent.editorMode != EditorModes::markdown) {
        // Detaching takes its colours off the text, which is no edit: read
        // as one, the text shown as Markdown would be taken for the note's
        // rich text before the note is shown in its new mode.
        const QScopedValueRollback<bool> quiet(m_loading, true);
        delete m_markdownHighlighter;
        return;
    }
    const QFont base = editorFont(m_parent.fontName, m_parent.fontSize);
    if (m_markdownHighlighter && m_markdownHighlighter->document() == view->document()) {
        // Re-colouring marks the document changed; the text itself is not.
        if (m_markdownHighlighter->baseFont() == base && m_markdownHighlighter->textColor() == m_parent.textColor
            && m_markdownHighlighter->surface() == m_parent.backgroundColor)
            return;
        const QScopedValueRollback<bool> quiet(m_loading, true);
        recolourKeepingPlace(view, [&] {
            m_markdownHighlighter->setBaseStyle(base, m_parent.textColor, m_parent.backgroundColor);
        });
        return;
    }
    delete m_markdownHighlighter;
    // Attached to text already there, Qt would colour it all on the next turn,
    // over the laid-out text, and colour no edit (not even a reload) before.
    const QScopedValueRollback<bool> quiet(m_loading, true);
    recolourKeepingPlace(view, [&] {
        m_markdownHighlighter =
            new MarkdownSyntaxHighlighter(view->document(), base, m_parent.textColor, m_parent.backgroundColor);
        m_markdownHighlighter->setParent(this);
        m_markdownHighlighter->rehighlight();
    });
}

void RichTextViewCoordinator::installFormatObserversIfNeeded()
{
    m_router->installFormatObserversIfNeeded();
}

void RichTextViewCoordinator::removeFormatObservers()
{
    m_router->removeFormatObservers();
}

void RichTextViewCoordinator::loadText()
{
    QTextDocument *document = m_textView->document();
    stopArrival();
    document->clear();
    document->setDefaultFont(editorFont(m_parent.fontName, m_parent.fontSize));
    // Qt lays a document out lazily (the visible part first, the rest on a timer)
    // only after a change that covers the whole document; an insertion is laid out
    // at once, all of it. With a zero page size nothing is laid out, and giving the
    // size back counts as such a whole-document change.
    const QSizeF pageSize = document->pageSize();
    document->setPageSize(QSizeF(0, 0));
    // Loading is no undo step; recording one would keep a second copy of the note.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    std::unique_ptr<AttachmentManager::PartialAttributedString> rest = fillDocument(document, m_parent);
    if (rest)
        startArrival(std::move(rest), undo);
    else
        endLoading(document, undo);
    // A long note's first save, or a switch away once it is edited, takes
    // what is readied meanwhile instead of encoding the whole note.
    if (EditorModes::isRich(m_parent.editorMode))
        RichTextEncodingCache::readyInParts(document);
    // The insertion pushed the caret to the end; asking where it is drawn there
    // would lay out the whole note, so it goes back to the start first.
    m_textView->setTextCursor(QTextCursor(document));
    document->setPageSize(TallDocumentPaging::pageSizeAfterFilling(document, pageSize));
}

void RichTextViewCoordinator::endLoading(QTextDocument *document, bool undo)
{
    // Changes made without undo mark a document modified for good once undo is back on.
    document->setModified(false);
    document->setUndoRedoEnabled(undo);
}

void RichTextViewCoordinator::startArrival(std::unique_ptr<AttachmentManager::PartialAttributedString> rest, bool undo)
{
    QuillsteadTextView *view = m_textView;
    QTextDocument *document = view->document();
    const bool rich = EditorModes::isRich(m_parent.editorMode);
    // The document stays without undo until all is in: an undo step must not
    // take a part back out. Edits wait for the rest (see QuillsteadTextView).
    const std::shared_ptr<AttachmentManager::PartialAttributedString> parts(std::move(rest));
    m_undoAfterArrival = undo;
    m_arrival = DocumentArrival::start(document, [this, view, document, parts, rich] {
        const QScopedValueRollback<bool> quiet(m_loading, true);
        // A caret left at the end stays where it was, before what comes in.
        const QTextCursor caret = view->textCursor();
        QTextCursor edit(document);
        edit.beginEditBlock();
        const AttachmentManager::PartialAttributedString::Part part = parts->buildPart(laterPartCharacters);
        readyText(document, rich, part.from, part.to);
        edit.endEditBlock();
        edit.beginEditBlock();
        TableGridForm::showDrawnGrids(document, part.from, part.to);
        edit.endEditBlock();
        const QTextCursor moved = view->textCursor();
        if (moved.anchor() != caret.anchor() || moved.position() != caret.position()) {
            QTextCursor kept = moved;
            kept.setPosition(caret.anchor());
            kept.setPosition(caret.position(), QTextCursor::KeepAnchor);
            // Nor does the view scroll to it.
            QScrollBar *scroll = view->verticalScrollBar();
            const int shown = scroll->value();
            view->setTextCursor(kept);
            scroll->setValue(shown);
        }
        return !parts->atEnd();
    });
    connect(m_arrival, &DocumentArrival::arrived, this, [this, document] {
        endLoading(document, m_undoAfterArrival);
        // Typing goes on in the format the note ends in, now that its end is in.
        if (!m_typingFromDocument || !m_textView)
            return;
        const QScopedValueRollback<bool> quiet(m_loading, true);
        QTextCursor cursor = m_textView->textCursor();
        if (cursor.hasSelection() || cursor.position() != 0)
            return;
        cursor.setCharFormat(withoutObjectProperties(
            normalizedTypingAttributes(documentTypingAttributes(*document, m_parent), m_parent)));
        m_textView->setTextCursor(cursor);
        m_lastEmittedTypingAttributesData = encodedTypingAttributes();
    });
}

void RichTextViewCoordinator::stopArrival()
{
    if (!m_arrival)
        return;
    // Ending it early leaves a part of the note; only a reload or a goodbye
    // does that, and both set the text aside.
    if (auto *document = qobject_cast<QTextDocument *>(m_arrival->parent()))
        endLoading(document, m_undoAfterArrival);
    delete m_arrival;
}

void RichTextViewCoordinator::freezeReportedRichContent()
{
    // Only a report someone still holds may be read later.
    if (m_reportedRichContent && m_reportedRichContent.use_count() > 1)
        m_reportedRichContent->freeze();
    m_reportedRichContent.reset();
}

void RichTextViewCoordinator::setReportedRichContentAside()
{
    if (!m_reportedRichContent || m_reportedRichContent.use_count() == 1 || !EditorModes::isRich(m_parent.editorMode)
        || !m_reportedRichContent->wantsDocumentKept()) {
        freezeReportedRichContent();
        return;
    }
    const std::shared_ptr<DeferredRichContent> report = std::exchange(m_reportedRichContent, nullptr);
    stopArrival();
    report->keepDocument(m_textView->setDocumentAside());
    if (m_linkAppearance->document())
        m_linkAppearance->setDocument(m_textView->document());
}

void RichTextViewCoordinator::reload()
{
    QuillsteadTextView *view = m_textView;
    m_loading = true;
    setReportedRichContentAside();
    view->shapesLayer()->clearShapes();
    const std::optional<QUuid> previouslyLoaded = m_loadedNoteID;
    m_loadedNoteID = m_parent.noteID;
    m_loadedContentGeneration = m_parent.contentGeneration;
    m_appliedEditorMode = m_parent.editorMode;
    m_lastEditorMode = m_parent.editorMode;
    m_lastMergedFontName = m_parent.fontName;
    m_lastMergedFontSize = m_parent.fontSize;
    const bool rich = EditorModes::isRich(m_parent.editorMode);
    loadText();

    QTextCharFormat typing;
    bool fromDocument = false;
    if (!rich) {
        typing = baseFormat(m_parent);
    } else if (const std::optional<QTextFormat> stored = m_parent.editorTypingAttributesData
                   ? NoteEditorTypingAttributesCodec::unarchive(*m_parent.editorTypingAttributesData)
                   : std::nullopt;
               stored && stored->isCharFormat()) {
        typing = stored->toCharFormat();
    } else {
        typing = documentTypingAttributes(*view->document(), m_parent);
        fromDocument = true;
    }
    m_typingFromDocument = fromDocument && m_arrival;
    QTextCursor cursor(view->document());
    cursor.setCharFormat(withoutObjectProperties(normalizedTypingAttributes(typing, m_parent)));
    view->setTextCursor(cursor);
    m_lastEmittedTypingAttributesData = encodedTypingAttributes();

    // The steps of the note shown before mean nothing for this text.
    if (TextEditUndoRecorder *recorder = view->undoRecorder())
        recorder->resetHistory();
    // Reports go to whatever callback the latest inputs hold, while this coordinator lives.
    QPointer<RichTextViewCoordinator> self(this);
    view->shapesLayer()->loadShapes(m_parent.shapesPayload, m_parent.noteID, m_parent.appState,
                                    [self](const QUuid &noteID, const std::optional<QByteArray> &payload) {
                                        if (self && self->m_parent.onShapesChange)
                                            self->m_parent.onShapesChange(noteID, payload);
                                    });
    m_loading = false;

    qCDebug(lcSelectionSync).noquote().nospace()
        << "richTextReload selectedDocumentID=" << m_parent.noteID.toString(QUuid::WithoutBraces).toUpper()
        << " editorLoadedDocumentID="
        << (previouslyLoaded ? previouslyLoaded->toString(QUuid::WithoutBraces).toUpper() : QStringLiteral("nil"))
        << " plainFallbackChars=" << m_parent.plainFallback.size() << " mode=" << m_parent.editorMode;
    postEditorSelectionSnapshot(view);
}

void RichTextViewCoordinator::mergeTypingAttributes()
{
    QuillsteadTextView *view = m_textView;
    const bool fontChanged = !m_lastMergedFontName || *m_lastMergedFontName != m_parent.fontName
        || !m_lastMergedFontSize || *m_lastMergedFontSize != m_parent.fontSize;
    const bool modeChanged = !m_lastEditorMode || *m_lastEditorMode != m_parent.editorMode;
    m_lastMergedFontName = m_parent.fontName;
    m_lastMergedFontSize = m_parent.fontSize;
    m_lastEditorMode = m_parent.editorMode;

    QTextCursor cursor = view->textCursor();
    if (cursor.hasSelection())
        return;
    QTextCharFormat typing = cursor.charFormat();
    bool changed = false;
    if (fontChanged || modeChanged || !hasFont(typing)) {
        const QFont editor = editorFont(m_parent.fontName, m_parent.fontSize);
        const QFont current = CharacterFormatting::resolvedFont(typing, view->document()->defaultFont());
        const bool same = hasFont(typing) && current.family() == editor.family()
            && std::abs(current.pointSizeF() - editor.pointSizeF()) <= 0.01;
        if (!same) {
            typing = CharacterFormatting::withFont(typing, editor);
            changed = true;
        }
    }
    if (changed) {
        cursor.setCharFormat(typing);
        view->setTextCursor(cursor);
    }
}

QTextCharFormat RichTextViewCoordinator::documentTypingAttributes(const QTextDocument &text, const Inputs &inputs)
{
    QTextCharFormat attributes = baseFormat(inputs);
    if (!hasText(&text))
        return attributes;
    // The format of the last character, read from the fragments: moving a
    // cursor there would lay the whole document out to place it.
    const QTextBlock block = text.lastBlock();
    QTextCharFormat last = block.charFormat();
    for (auto it = block.begin(); !it.atEnd(); ++it)
        last = it.fragment().charFormat();
    attributes.merge(last);
    return withoutObjectProperties(attributes);
}

QTextCharFormat RichTextViewCoordinator::normalizedTypingAttributes(const QTextCharFormat &format, const Inputs &inputs)
{
    // The format's own properties win; the editor font fills in only when it
    // has none. A theme's colour stored by an earlier version is no choice.
    const QTextCharFormat own = ThemeDefaultTextColor::withoutThemeDefault(format);
    if (hasFont(own))
        return own;
    QTextCharFormat normalized;
    normalized.setFont(editorFont(inputs.fontName, inputs.fontSize), QTextCharFormat::FontPropertiesAll);
    normalized.merge(own);
    return normalized;
}

std::optional<QByteArray> RichTextViewCoordinator::encodedTypingAttributes() const
{
    if (!m_textView)
        return std::nullopt;
    return NoteEditorTypingAttributesCodec::archive(m_textView->textCursor().charFormat());
}

void RichTextViewCoordinator::emitChange()
{
    QuillsteadTextView *view = m_textView;
    // The text belongs to the note and mode loaded last, which lag behind the
    // inputs until the reload; the report says so, and its receiver drops it
    // when that note is no longer the one it edits.
    if (!view || !m_loadedNoteID || !m_appliedEditorMode)
        return;
    QTextDocument *text = view->document();
    // Each report supersedes the one before; only the latest can still be read.
    m_reportedRichContent = std::make_shared<DeferredRichContent>(text, EditorModes::isRich(*m_appliedEditorMode));
    if (m_parent.onContentChange)
        m_parent.onContentChange(*m_loadedNoteID, m_reportedRichContent);
}

void RichTextViewCoordinator::emitTypingAttributesChange()
{
    const std::optional<QByteArray> encoded = encodedTypingAttributes();
    if (encoded == m_lastEmittedTypingAttributesData)
        return;
    m_lastEmittedTypingAttributesData = encoded;
    if (m_parent.onTypingAttributesChange && m_loadedNoteID)
        m_parent.onTypingAttributesChange(*m_loadedNoteID, encoded);
}

void RichTextViewCoordinator::textDidChange()
{
    if (m_loading || !m_textView)
        return;
    emitChange();
    emitTypingAttributesChange();
    if (!std::exchange(m_stepRestored, false) && m_parent.appState && m_loadedNoteID)
        AutoTagEngine::processTextChange(m_textView, *m_loadedNoteID, m_parent.appState);
    RichTextViewConfiguration::maintainTypewriterViewportIfNeeded(m_textView, m_parent);
}

void RichTextViewCoordinator::selectionDidChange()
{
    if (m_loading || !m_textView)
        return;
    EditorTextBridge::setTextView(m_textView);
    EditorTextBridge::setHostScrollView(m_textView);
    EditorTextBridge::setLastActiveNoteID(m_parent.noteID);
    if (!m_textView->textCursor().hasSelection())
        emitTypingAttributesChange();
    RichTextViewConfiguration::maintainTypewriterViewportIfNeeded(m_textView, m_parent);
}

void RichTextViewCoordinator::typingAttributesDidChange()
{
    if (m_loading || !m_textView)
        return;
    emitTypingAttributesChange();
}
