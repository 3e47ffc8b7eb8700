#pragma once

#include "PendingInsertions.h"

#include "Utilities/Formatting/FontConversion.h"
#include "Utilities/RichText/DocumentSlices.h"
#include "Utilities/Images/PictureIntake.h"
#include "Utilities/RichText/PasteboardRichText.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QTextEdit>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class ChartMouseTracker;
class DocumentArrival;
class ContinuousSpellChecking;
class WordCompletion;
class ImageMouseTracker;
class ShapeMouseTracker;
class DragAutoScroll;
class ShapeAndTableActions;
class QMenu;
class NoteShapesLayer;
class QuillNoteImageAttachment;
class QMimeData;
class QPainter;
class QTimer;
class QUndoStack;
class TextEditUndoRecorder;
class TextLayoutDevice;
class TextObjectIndex;
class TextViewMagnification;
class TextViewObjectLayout;
struct QXChartBlock;
namespace SelectionHandOver {
struct Source;
}

// The rich-text editing view of a note body. Every programmatic change goes
// through the class-level services below, so it is reported like typing and
// becomes one named undo step where the editor's conventions ask for one.
//
// The view also publishes the selection snapshot after every settled selection,
// typing-format or content change, so its host does not need to.
class QuillsteadTextView : public QTextEdit {
    Q_OBJECT
public:
    static inline const QString focusModeChangedNotification = QStringLiteral("Quillstead.FocusMode.Changed");
    static inline const QString focusModeEnabledKey = QStringLiteral("settings.editor.focusMode.enabled");
    static inline const QString focusModeGranularityKey = QStringLiteral("settings.editor.focusMode.granularity");

    explicit QuillsteadTextView(QWidget *parent = nullptr);
    ~QuillsteadTextView() override;

    QString editorMode() const { return m_editorMode; }
    void setEditorMode(const QString &mode);
    bool isRichMode() const;
    std::optional<QUuid> editorNoteID() const { return m_editorNoteID; }
    // Also registers the view under the note in EditorTextBridge.
    void setEditorNoteID(const std::optional<QUuid> &noteID);

    bool focusModeEnabled() const { return m_focusModeEnabled; }
    void setFocusModeEnabled(bool enabled);
    QString focusModeGranularity() const { return m_focusModeGranularity; }
    void setFocusModeGranularity(const QString &granularity);
    double focusModeDimOpacity() const { return m_focusModeDimOpacity; }
    void setFocusModeDimOpacity(double opacity);
    bool smartPasteEnabled() const { return m_smartPasteEnabled; }
    void setSmartPasteEnabled(bool enabled) { m_smartPasteEnabled = enabled; }
    bool autoBracketingEnabled() const { return m_autoBracketingEnabled; }
    void setAutoBracketingEnabled(bool enabled) { m_autoBracketingEnabled = enabled; }
    // Misspelt words are marked as the text changes; off by default.
    void setContinuousSpellCheckingEnabled(bool enabled);
    // The spell checking of this view, or null while it is off.
    ContinuousSpellChecking *spellChecking() const { return m_spelling; }
    // Completions are offered after a few letters of a word; off by default.
    void setWordCompletionEnabled(bool enabled);
    WordCompletion *wordCompletion() const { return m_completion; }
    // Replaces a misspelt word by a suggestion, as one undo step.
    void correctSpelling(int start, int length, const QString &replacement);

    // The view's own stack until the window shares one across its editors and shapes.
    QUndoStack *undoStack() const;
    void setUndoStack(QUndoStack *stack);
    TextEditUndoRecorder *undoRecorder() const { return m_recorder; }

    // The format the next typed character gets.
    QTextCharFormat typingAttributes() const;
    // Without a selection only; with one, typing takes the selected text's format.
    void setTypingAttributes(const QTextCharFormat &format);

    // Reports a programmatic change like typing: contentEdited() now, or once
    // when the running edit ends.
    void didChangeText();
    // Replaces the content (a note is loaded) without reporting an edit, and
    // starts a fresh undo history.
    void loadDocumentContent(const std::function<void()> &load);

    // --- Class-level editing services; each takes any text edit. ---

    // Runs `edit` at once as one undo step named `actionName` when it changed
    // the text, the selection or the typing format. Without a recorder on the
    // view the edit simply stays.
    static void performUndoableDocumentEdit(const QString &actionName, QTextEdit *view, const std::function<void()> &edit);
    // A change the menus show as plain "Undo" (formatting commands, links).
    static void performDirectDocumentEdit(QTextEdit *view, const std::function<void()> &edit);
    // Sets (or with an invalid value removes) a character property over the
    // selection; with only a caret it goes to the typing format alone.
    static void applyAttribute(int property, const QVariant &value, QTextEdit *view, const QString &actionName);
    // Normalised to the highlight strength; "Highlight", or "Clear Highlight" without a colour.
    static void applyHighlight(const std::optional<QColor> &color, QTextEdit *view);
    // Converts each font run of the selection on its own, or only the typing font.
    static void applyFontManagerChange(const FontConversion &change, QTextEdit *view);
    static QFont currentFont(const QTextEdit *view);
    static void storeEditorFontDefaults(const QTextEdit *view);
    // Whether the view accepts a change of its text.
    static bool shouldChangeText(const QTextEdit *view);
    // Reports the change of any text edit (didChangeText for a note view).
    static void notifyTextChanged(QTextEdit *view);

    // Colour and font panel messages.
    void changeColor(const QColor &color);
    void changeFont(const FontConversion &change);

    // Space between the view's edges and its text, left and right, top and bottom.
    // `scrollBarRoom` of the right inset is left to the vertical scroll bar, which
    // then keeps that room while it is hidden: the text's viewport keeps its width
    // when the bar comes and goes, so Qt need not lay the whole note out again.
    void setTextContainerInset(int horizontal, int vertical, int scrollBarRoom = 0);
    QMargins textContainerInset() const { return viewportMargins(); }
    // The text's width: `fixedWidth`, or without it as wide as the viewport shows.
    void setWrapWidth(std::optional<int> fixedWidth);
    // The text is drawn this many times larger (0.75…2), laid out as at 1.
    double visualZoom() const;
    void setVisualZoom(double zoom);
    // Extra room to scroll the end of the text up into the view.
    void setBottomOverscroll(int points);
    int bottomOverscroll() const { return m_bottomOverscroll; }

    // Selected text keeps its own colours; only the background shows the selection.
    void preserveForegroundColorsDuringSelection();

    // The caret is drawn by the view in this colour (the text colour of the
    // palette when invalid); the text's own colours stay as they are.
    QColor caretColor() const { return m_caretColor; }
    void setCaretColor(const QColor &color);
    // Whether the blinking caret is drawn now.
    bool isCaretShown() const;

    void updateFocusDimming();
    void toggleFocusMode();
    void setFocusParagraph();
    void setFocusSentence();

    // A new picture at the selection start, as the undo step "Insert Image";
    // the picture becomes the selection.
    void insertImageAttachment(const QByteArray &imageData);
    // A picture file chosen by the user, read and checked beside the main
    // thread as every pasted or dropped picture is (a large one takes seconds
    // to decode), then inserted where the selection started, before what was
    // typed there meanwhile, unless another note is shown by then (see
    // PendingInsertions). `refused` tells why a file is not taken.
    void insertChosenPicture(const QString &path, const std::function<void(const Error &)> &refused);
    void insertChartAttachment(const QXChartBlock &block);

    // The pictures, charts and page breaks of the text, kept current.
    const TextObjectIndex *objectIndex() const { return m_objectIndex; }
    // Gives the view an empty document set up as the one it had, and hands
    // that one over with its text as it stands: a note left can still be
    // read for its save while the view shows the next.
    std::unique_ptr<QTextDocument> setDocumentAside();
    // Where the pictures are now, in document coordinates; the text area is
    // the laid-out text, at least as tall as the viewport.
    TextViewObjectLayout objectLayout() const;
    // Document coordinates of a point on the viewport, and a rectangle of the text on the viewport.
    QPointF documentPoint(const QPointF &viewportPoint) const;
    QRectF viewportRect(const QRectF &documentRect) const;
    // The caret's line on the viewport, magnified as drawn.
    QRect viewportCursorRect() const;
    // The link drawn under a point of the viewport, at the view's
    // magnification; empty off a link (QTextEdit::anchorAt takes the
    // viewport for the text's own size).
    QString linkAt(const QPointF &viewportPoint) const;

    // The places held for what is being read, for a screen reader: what each
    // waits for and where its mark is on screen (none before it is laid out).
    struct PendingMark {
        PendingInsertions::Awaited awaited;
        QRect onScreen;
    };
    QList<PendingMark> pendingMarksOnScreen() const;

    // The note's floating shapes, drawn over everything else.
    NoteShapesLayer *shapesLayer() const { return m_shapesLayer; }
    ShapeMouseTracker *shapeMouseTracker() const { return m_shapeTracker; }
    ShapeAndTableActions *shapeAndTableActions() const { return m_objectActions; }
    // The context menu for a point on the viewport, or for the caret when the
    // keyboard asked; the caller owns it.
    QMenu *createContextMenu(const QPoint &viewportPoint, bool fromKeyboard);

    // Whether this view's stack has a step to undo or redo; the responder
    // chain asks these before it sends undo() or redo().
    Q_INVOKABLE bool isUndoAvailable() const;
    Q_INVOKABLE bool isRedoAvailable() const;

public slots:
    // The undo and redo of this view's stack, for menus, toolbars and the
    // responder chain (they replace QTextEdit's slots of the same name).
    void undo();
    void redo();
    // Selects the whole note, taking in first what is still arriving of it
    // (replaces QTextEdit's slot for the menus and the responder chain).
    void selectAll();

signals:
    // The text changed by typing or by a reported programmatic change.
    void contentEdited();
    // The magnification changed; overlays placed in viewport pixels follow it.
    void visualZoomChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    QVariant loadResource(int type, const QUrl &name) override;

private:
    bool handleTypedText(const QString &text);
    // In rich text, a key that ends a web or e-mail address goes in with the
    // address made a link, as one undo step. False when the key ends none.
    bool typeEndingLink(QKeyEvent *event);
    void moveByPage(QTextCursor::MoveOperation direction, QTextCursor::MoveMode mode);
    bool handleListIndentKey(int delta);
    // Tab and Shift+Tab in a table cell move to the next or previous cell and
    // select its text; Tab in the last cell adds a row first.
    bool handleTableTabKey(bool forward);
    // Backspace just after a table, or Delete just before one, removes it whole.
    bool handleBoundaryTableDeletionKey(int key);
    bool deleteSelectedShapesByKey(int key);
    // A left press off the shapes: the inline editor commits, the shape selection goes.
    void leaveShapes();
    // Presses the shapes took; their moves and releases are theirs too.
    bool pressLeftShapes(QMouseEvent *event, int clickCount);
    // The view's selection, as the place a paste or drop asked for now goes.
    PendingInsertions::Place selectionPlace() const;
    // Pastes what another program's clipboard hands over beside the window,
    // its place held meanwhile as a read's is.
    void pasteHandedOver(const SelectionHandOver::Source &source);
    // A drop from another program's drag, handed over while the window goes
    // on answering; the drag is told it ended only once it is. False when
    // the drop is not one of those.
    bool dropHandedOver(QDropEvent *event);
    // A drop of a picture (a picture file or its data), read beside the
    // window and put in at `place`; false for any other drop.
    bool dropPicture(QDropEvent *event, const PendingInsertions::Place &place);
    // A key, click or input-method text reached the view.
    void userActed();
    // Where what went in ends, when it went in now.
    std::optional<int> pasteRouted(const QMimeData *source, const PendingInsertions::Place &place);
    // A picture alone on the clipboard, or with the page it was copied from,
    // which stands in for it should the picture not be taken.
    void pastePicture(const QMimeData *source, const PendingInsertions::Place &place);
    // The font and colour smart paste gives pasted rich text.
    struct PasteLook {
        QFont font;
        QColor textColor;
    };
    PasteLook pasteLook() const;
    enum class Arrival { pasted, dropped };
    // The clipboard's note fragment, RTF or HTML as the bounded readers read
    // it, made the note's by `look` when given; the plain text where none
    // reads. Rich text that may take long to read (long, or holding pictures)
    // is read beside the main thread.
    std::optional<int> pasteRichText(const QMimeData *source, const std::optional<PasteLook> &look, Arrival arrival,
                                     const PendingInsertions::Place &place);
    // Any thread: the document belongs to `into`.
    static PasteboardRichText::Read readPastedRichText(const PasteboardRichText::Offer &offer,
                                                       const std::optional<PasteLook> &look, QThread *into);
    static void readyPastedDocument(QTextDocument &pasted, const std::optional<PasteLook> &look);
    // What was read, else `plainText`, in place of the place's selection
    // while it is untouched and else at its start, as the undo step "Paste";
    // then one notice of what the paste left out or cut, `leftOut` (those
    // the routing refused already) among it. Where what went in ends.
    // `plainDocument`, when given, is `plainText` read already, which goes
    // in a part per turn as long rich text does.
    std::optional<int> insertPastedRichText(PasteboardRichText::Read read, const QString &plainText,
                                            PendingInsertions::Place place, Arrival arrival,
                                            PictureIntake::LeftOut leftOut = {},
                                            std::unique_ptr<QTextDocument> plainDocument = nullptr);
    // A long paste goes in a part per turn of the event loop, as one undo step.
    struct PasteParts {
        std::optional<DocumentSlices> slices;
        // After what went in so far.
        QTextCursor end;
        int from = 0;
        // Tells what the paste left out, once all is in.
        std::function<void()> tell;
    };
    static constexpr int pastePartCharacters = 2048;
    void insertRestOfPaste(const std::shared_ptr<PasteParts> &parts);
    // Frees what was pasted beside the main thread.
    static void freeBeside(std::optional<DocumentSlices> &slices);
    // Another note was shown before what a paste, drop or chosen file gave was read.
    void tellNotAdded(const QString &title, const QString &message);
    void tellPasteNotAdded();
    std::optional<int> pastePlainText(const QMimeData *source, const PendingInsertions::Place &place);
    // Runs an insertion of `length` characters. Qt lays all of an inserted
    // range out when the edit ends, seconds for a paste of megabytes; a long
    // one is made with the layout held back instead, which then starts again
    // from the top in steps between turns of the event loop, and the caret is
    // scrolled into view once its paragraph is laid out. An undo or redo that
    // brings back as much is held back the same way, till its batch ends.
    void insertWithLazyLayout(qsizetype length, const std::function<void()> &insert);
    void holdLayoutOfLongRestore(int added);
    // Held while any holder holds it; given back, the caret is scrolled into
    // view once laid out.
    void holdLayout();
    void releaseLayout();
    // Scrolls the caret into view now, or once its paragraph is laid out.
    void revealCaret();
    // Catches up, once the caret's paragraph is laid out, with what waited for
    // it: the text control's focus and the caret scrolled into view.
    void caretLayoutProgressed();
    // Whether the caret's paragraph is laid out: asking where the caret is
    // before then lays out all the text in front of it at once.
    bool isCaretLaidOut() const;
    // The text control asks for the caret and the selection as it gains or
    // loses the focus; it hears of a focus change once the caret is laid out.
    void tellTextControlOfFocus(QFocusEvent *event);
    // Where the run ends.
    int insertAttachmentRun(const QString &actionName, const QTextCharFormat &objectFormat, int position, bool select);
    int insertImageAt(const QByteArray &imageData, int position, bool select);
    int insertImageAt(const std::shared_ptr<QuillNoteImageAttachment> &image, int position, bool select);
    // The picture `read` gives beside the main thread, its attachment made
    // there too (its bytes hashed and measured), inserted at `place`;
    // `refused` tells why it was not taken.
    template <typename Refusal>
    void insertPictureWhenRead(std::function<Result<QByteArray, Refusal>()> read, const PendingInsertions::Place &place,
                               std::function<void(const Refusal &)> refused);
    // A key that types text over the picture an insertion selected goes
    // after the picture instead (and its line break): what is typed straight
    // after a paste, a drop or Insert Image never replaces what came in.
    void stepPastLandedPicture();
    bool landedPictureSelected() const;
    void beep() const;
    // Runs a command as one batch: one content report and one snapshot at its end.
    void runCommand(const std::function<void()> &command);
    void batchStarted();
    void batchFinished();
    // Follows the document's changes and lays it out for the view.
    void watchDocument();
    void documentContentsChanged();
    void selectionSettled();
    void postSelectionSnapshot();
    void extendScrollRange(int minimum, int maximum);
    void showScrollBarIfNeeded();
    QPoint scrollOffset() const;
    // Where QTextEdit, which counts the viewport in the text's units, takes a point of the viewport to be.
    QPointF unmagnifiedPoint(const QPointF &viewportPoint) const;
    // Hands QTextEdit's own handler `handler` the event at the point it counts the viewport in;
    // `at` (in the viewport) in place of the event's own position.
    template<typename Handler>
    void forwardMouseEvent(QMouseEvent *event, Handler &&handler, std::optional<QPointF> at = std::nullopt);
    // Extends a selection drag to a point of the viewport.
    void dragSelectionTo(const QPointF &point);
    // The mouse went elsewhere mid-gesture: shape, picture and selection drags end.
    void abandonMouseGestures();
    // Hands QTextEdit's own handler `handler` the drag event at the point it
    // counts the viewport in, from the nearest point of the viewport.
    template<typename DragEvent, typename Handler>
    void forwardDragEvent(DragEvent *event, Handler &&handler);
    // `handler` gets the event as if it were at `at`; its answer comes back.
    template<typename DragEvent, typename Handler>
    void deliverDragAt(DragEvent *event, const QPointF &at, Handler &&handler);
    // A drag over the view's own area, around the viewport.
    bool dragOverInset(QEvent *event);
    // The text scrolled under a drag's resting pointer: the drop point is
    // told again, at `point` of the viewport.
    void dropDragRestsAt(const QPointF &point);
    // Accepts or refuses the drag's move; the drop caret goes where it would drop.
    void showDropPoint(QDragMoveEvent *event);
    // The drop caret at `at`, or none for a null cursor; repaints where it was and is.
    void setDropCaret(const QTextCursor &at);
    void endDropDrag();
    void applyWrapWidth();
    // QTextEdit recomputes its scroll range; extendScrollRange() then fits it.
    void refitScrollRange();
    // A rectangle QTextEdit counts in the text's units, on the viewport.
    QRect magnifiedRect(const QRect &unmagnified) const;
    void paintText(QPainter &painter, const QRectF &exposed);
    // The cell frame of the picture in the text flow whose character alone is selected.
    std::optional<QRectF> selectedInlinePictureFrame() const;
    // What the view draws beyond the text's own repaint: floating pictures and
    // a selected picture's frame and handles.
    QList<QRectF> overlayFrames() const;
    void objectSelectionChanged();
    void queueOverlayCheck();
    void repaintMovedOverlays();
    void restartCaretBlink();
    void blinkCaret();
    QRect caretRect() const;
    // A caret's line at `cursor`, in the text's units.
    QRect caretRectAt(const QTextCursor &cursor) const;
    void drawCaret(QPainter &painter) const;
    // The mark of a held place, in the text's units as a caret is; none
    // while its text is not laid out.
    std::optional<QRect> pendingMarkAt(const QTextCursor &place) const;
    // The marks of the places m_pending holds, in the text's units, as a caret is.
    QList<QRect> pendingMarks() const;
    void repaintPendingMarks();
    void drawPendingMarks(QPainter &painter);
    static constexpr int pendingMarkWidth = 3;

    QString m_editorMode;
    std::optional<QUuid> m_editorNoteID;
    bool m_focusModeEnabled = false;
    QString m_focusModeGranularity;
    double m_focusModeDimOpacity = 0.3;
    bool m_smartPasteEnabled = true;
    bool m_autoBracketingEnabled = true;
    ContinuousSpellChecking *m_spelling = nullptr;
    WordCompletion *m_completion = nullptr;
    bool m_typingEndOfLink = false;

    QUndoStack *m_ownUndoStack = nullptr;
    TextEditUndoRecorder *m_recorder = nullptr;
    bool m_keepSelectionForeground = false;
    QColor m_caretColor;
    int m_caretWidth = 1;
    bool m_caretBlinkOn = true;
    bool m_revealCaretWhenLaidOut = false;
    // The page size to give back while the layout is held back.
    std::optional<QSizeF> m_heldPageSize;
    int m_layoutHolds = 0;
    // Whether an undo or redo holds it till its batch ends.
    bool m_restoreHeld = false;
    // Whether the text control was last told the view has the focus.
    bool m_textControlFocused = false;
    // QTextEdit's own text control, whose caret blink asks where the caret is.
    QObject *m_textControl = nullptr;
    QTimer *m_caretBlink = nullptr;
    std::unique_ptr<TextLayoutDevice> m_layoutDevice;
    TextViewMagnification *m_magnification = nullptr;
    std::optional<int> m_fixedWrapWidth;
    int m_bottomOverscroll = 0;
    bool m_extendingScrollRange = false;
    bool m_keepsScrollBarRoom = false;
    bool m_inDrop = false;
    int m_batchDepth = 0;
    bool m_contentPending = false;
    bool m_snapshotPending = false;
    TextObjectIndex *m_objectIndex = nullptr;
    ImageMouseTracker *m_imageTracker = nullptr;
    ShapeMouseTracker *m_shapeTracker = nullptr;
    ShapeAndTableActions *m_objectActions = nullptr;
    bool m_shapePress = false;
    NoteShapesLayer *m_shapesLayer = nullptr;
    ChartMouseTracker *m_chartTracker = nullptr;
    DragAutoScroll *m_selectionDragScroll = nullptr;
    DragAutoScroll *m_dropDragScroll = nullptr;
    // The drag over the view, as its last move told it. Its data goes with
    // the drag, should no leave or drop ever come: that counts as a leave.
    struct DropDrag {
        const QMimeData *mimeData;
        QMetaObject::Connection dataGone;
        Qt::DropActions actions;
        Qt::DropAction action;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
    };
    std::optional<DropDrag> m_dropDrag;
    // What is being read beside the main thread to go into the note.
    PendingInsertions *m_pending = nullptr;
    // The picture an insertion last selected, while it stays the selection.
    std::optional<QTextCursor> m_landedPicture;
    // Keys, clicks and input-method text the view has had.
    quint64 m_userActions = 0;
    // The rest of a long paste going in.
    QPointer<DocumentArrival> m_pasteArrival;
    // Counts the notes shown and their loadings.
    quint64 m_shownContent = 0;
    // Where the marks of m_pending's places were last drawn.
    QList<QRect> m_pendingMarks;
    // Where the drag would drop, drawn as the caret while it is over the view
    // (QTextEdit's own drop caret has the caret's width, 0); null without one.
    QTextCursor m_dropCaret;
    // The selection last painted (start, length) and whether a picture drew it,
    // so a change that touches a picture repaints it.
    std::pair<int, int> m_paintedSelection{0, 0};
    bool m_paintedSelectionDrawn = false;
    // Where overlayFrames() last were (document coordinates), and whether a
    // check for moved ones is queued.
    QList<QRectF> m_overlayFrames;
    bool m_overlayCheckQueued = false;
};
