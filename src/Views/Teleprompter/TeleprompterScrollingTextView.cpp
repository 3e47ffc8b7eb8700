/*
 * Draws a script from a text document at a fractional scroll position and moves it while the
 * controller plays. The controller's signals start and stop a timer; timerFired measures the time
 * passed, tick turns it into distance, and setPosition clamps the result, repaints and mirrors it
 * to the scroll bar. A new script or size lays the document out again, which clamps the position
 * anew. Selection changes by mouse, keyboard and accessibility meet in setSelection, whose offsets
 * fit both m_plainText and the document. An application-wide event filter takes the playback keys
 * ahead of the focused widget.
 */
#include "TeleprompterScrollingTextView.h"

#include "Models/Teleprompter/TeleprompterModels.h"
#include "Platform/MainThread.h"
#include "State/Teleprompter/TeleprompterController.h"
#include "Utilities/Text/LineWrapChoice.h"
#include "Utilities/Text/ParagraphLength.h"
#include "Utilities/Text/TallDocumentPaging.h"

#include "TeleprompterScriptAccessibility.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Pixels added between lines, and below each paragraph.
constexpr double lineSpacing = 8;
constexpr double paragraphSpacing = 18;

} // namespace

TeleprompterScrollingTextView::TeleprompterScrollingTextView(TeleprompterController *controller, QWidget *parent)
    : QAbstractScrollArea(parent), m_controller(controller)
{
    assertMainThread();
    // Before anything asks for this view's interface (setting its name does
    // once a screen reader listens): the first one made is the one kept.
    TeleprompterScriptAccessibility::install();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Teleprompter script"));

    m_document = new QTextDocument(this);
    // With no margin of its own the document starts exactly at documentOrigin(), so the insets are
    // counted once.
    m_document->setDocumentMargin(0);
    // The text is replaced whole and not edited in place, so an undo history would have nothing to
    // serve.
    m_document->setUndoRedoEnabled(false);
    TallDocumentPaging::install(m_document);

    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(tickIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &TeleprompterScrollingTextView::timerFired);

    if (controller) {
        connect(controller, &TeleprompterController::isPlayingChanged, this,
                [this] { applyPlaying(m_controller && m_controller->isPlaying()); });
        // Going inactive stops the timer even without a change of the playing state; going active
        // starts nothing by itself.
        connect(controller, &TeleprompterController::isActiveChanged, this, [this] {
            if (m_controller && !m_controller->isActive())
                stopTimer();
        });
    }
    // Installed on the application, the filter also sees key events bound for other widgets.
    qApp->installEventFilter(this);
    TeleprompterScrollCoordinatorRegistry::shared().current = this;
    // A view made while the controller already plays gets no change signal for it, so the present
    // state is applied here.
    applyPlaying(controller && controller->isPlaying());
}

TeleprompterScrollingTextView::~TeleprompterScrollingTextView()
{
    qApp->removeEventFilter(this);
}

void TeleprompterScrollingTextView::setScript(const TeleprompterScript &script)
{
    assertMainThread();
    // Equal scripts stop here, so a caller may refresh freely without losing the selection or
    // paying for a new layout.
    if (script == m_script)
        return;
    m_script = script;
    // Old offsets could lie past the end of the new text. They are reset directly, without the
    // event setSelection would send.
    m_anchor = m_cursor = 0;
    m_dragging = false;
    m_document->setDefaultFont(script.font);
    // Set before the text comes, so Qt never lays a stretch with no place to
    // break out by words (time quadratic in its length), nor a paragraph
    // longer than it lays out at once.
    QTextOption wrapping = m_document->defaultTextOption();
    wrapping.setWrapMode(LineWrapChoice::forText(script.text));
    m_document->setDefaultTextOption(wrapping);
    m_document->setPlainText(ParagraphLength::bounded(script.text));
    // The old text is kept for the accessibility event below, which carries both what went and
    // what came.
    const QString previousText = std::exchange(m_plainText, QString());
    // What selection, copy and assistive technologies read: one character per
    // document position, each paragraph break a line break.
    m_plainText = m_document->toRawText();
    // Replaced one for one, so offsets still match the document's: paragraphs "ab" and "cd" become
    // "ab\ncd", and offset 3 is the "c" in both.
    m_plainText.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // Formatting follows the text because a merge reaches only the blocks that exist when it runs.
    QTextCursor all(m_document);
    all.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setAlignment(Qt::AlignHCenter);
    // LineDistanceHeight adds the spacing to each line's natural height instead of fixing the
    // height.
    block.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    block.setBottomMargin(paragraphSpacing);
    all.mergeBlockFormat(block);
    QTextCharFormat characters;
    characters.setFont(script.font);
    characters.setForeground(script.color);
    all.mergeCharFormat(characters);
    layOutDocument();
    // Sent last, so a screen reader that queries the view in answer finds the new text already
    // laid out.
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent changed(this, 0, previousText, m_plainText);
        QAccessible::updateAccessibility(&changed);
    }
}

void TeleprompterScrollingTextView::layOutDocument()
{
    // A view not yet sized has no room between its insets: laid out to a
    // pixel's width, a long script took a line per character and held the
    // window for minutes. It is laid out once it has its size.
    const double width = viewport()->width() - 2.0 * (horizontalInset + linePadding);
    // A viewport 800 wide leaves 800 - 2 * (48 + 8) = 688 for the text; at 112 or less the
    // previous text width stays.
    if (width >= 1.0)
        m_document->setTextWidth(width);
    // A new layout moves the end, so the position is clamped again and the scroll bar's range
    // renewed, even where the position itself holds.
    setPosition(m_position);
    viewport()->update();
}

double TeleprompterScrollingTextView::endPosition() const
{
    // The insets scroll along with the text: a document 1000 high in a viewport 600 high gives
    // 1000 + 480 - 600 = 880.
    const double content = m_document->size().height() + 2.0 * verticalInset;
    return std::max(content - viewport()->height(), 0.0);
}

void TeleprompterScrollingTextView::setPosition(double position)
{
    // std::clamp would let a NaN through, so a position that is not finite becomes 0, the top.
    const double held = std::clamp(std::isfinite(position) ? position : 0.0, 0.0, endPosition());
    if (held != m_position) {
        m_position = held;
        viewport()->update();
    }
    // Runs even for an unchanged position, since the range may have changed with the layout or the
    // viewport.
    syncScrollBar();
}

// The bar shows the rounded position; only a change the user makes there is
// taken back as the position.
void TeleprompterScrollingTextView::syncScrollBar()
{
    // Changing the bar calls scrollContentsBy straight away; the flag stops the rounded value from
    // replacing the fractional position. Without it a step from 10 to 10.08 would come back as 10,
    // and slow scrolling would never get on.
    m_syncingScrollBar = true;
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, int(std::ceil(endPosition())));
    bar->setPageStep(std::max(viewport()->height(), 1));
    bar->setSingleStep(20);
    bar->setValue(int(std::lround(m_position)));
    m_syncingScrollBar = false;
}

void TeleprompterScrollingTextView::scrollContentsBy(int, int)
{
    if (m_syncingScrollBar)
        return;
    m_position = std::clamp(double(verticalScrollBar()->value()), 0.0, endPosition());
    viewport()->update();
}

void TeleprompterScrollingTextView::tick(double elapsedSeconds)
{
    if (!m_controller)
        return;
    // At 200 % a tick of 0.016 s moves the script by 0.016 * 2 * 5 = 0.16.
    const double step = elapsedSeconds * double(m_controller->currentSpeedPercent()) / 100.0 * pointsPerSecond;
    const double end = endPosition();
    // The end is set exactly rather than overshot, and the controller is told so that its state
    // agrees with the stopped timer. Where the script fits the view the end is 0, so a forward
    // tick stops playback at once.
    if (m_position + step >= end) {
        setPosition(end);
        stopTimer();
        m_controller->setPlaying(false);
        return;
    }
    setPosition(m_position + step);
}

bool TeleprompterScrollingTextView::isTimerRunning() const
{
    return m_timer->isActive();
}

void TeleprompterScrollingTextView::applyPlaying(bool playing)
{
    if (playing)
        startTimerIfNeeded();
    else
        stopTimer();
}

void TeleprompterScrollingTextView::startTimerIfNeeded()
{
    // A repeated playing signal must not restart the clock, or the time since the last tick would
    // be lost.
    if (m_timer->isActive())
        return;
    // Started together with the timer, so the first tick does not count the pause before it.
    m_sinceLastTick.start();
    m_timer->start();
}

void TeleprompterScrollingTextView::stopTimer()
{
    m_timer->stop();
}

void TeleprompterScrollingTextView::timerFired()
{
    const double elapsed = double(m_sinceLastTick.nsecsElapsed()) / 1e9;
    // Restarted before the tick runs, so the time spent moving the script counts towards the next
    // one.
    m_sinceLastTick.start();
    // After a stall of 2 s the script advances as if 0.1 s had passed, so it does not leap ahead
    // of the reader.
    tick(std::clamp(elapsed, 0.0, maximumTickSeconds));
}

bool TeleprompterScrollingTextView::handleKey(int key)
{
    if (!m_controller)
        return false;
    // A hand-edited stored speed may sit at the 64-bit limits: step without overflowing.
    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    const qint64 speed = m_controller->currentSpeedPercent();
    switch (key) {
    case Qt::Key_Up:
        // Above limit - 5 the sum would overflow, so the limit itself goes to the clamp.
        m_controller->setCurrentSpeedPercent(TeleprompterFile::clampSpeedPercent(speed > limit - 5 ? limit : speed + 5));
        return true;
    case Qt::Key_Down:
        // At -limit + 4, taking 5 away gives exactly the smallest value, -limit - 1; anything
        // lower uses that value directly.
        m_controller->setCurrentSpeedPercent(
            TeleprompterFile::clampSpeedPercent(speed < -limit + 4 ? -limit - 1 : speed - 5));
        return true;
    case Qt::Key_Space:
        m_controller->setPlaying(!m_controller->isPlaying());
        return true;
    default:
        return false;
    }
}

bool TeleprompterScrollingTextView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Qt sends ShortcutOverride before KeyPress. Accepting the first keeps a shortcut on the same
    // key from firing; only the second acts, so one press counts once.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QAbstractScrollArea::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Only the key is compared, so Up with Shift held changes the speed too.
    if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Space)
        return QAbstractScrollArea::eventFilter(watched, event);
    // Other windows and dialogs keep these keys, as does this window while the view is hidden.
    if (!isVisible() || QApplication::activeWindow() != window())
        return QAbstractScrollArea::eventFilter(watched, event);
    // Claimed before any shortcut or focused control sees it.
    event->accept();
    if (type == QEvent::KeyPress)
        handleKey(key);
    // Ends delivery for both event types, even when handleKey had no controller to act on.
    return true;
}

QPointF TeleprompterScrollingTextView::documentOrigin() const
{
    // The document's top-left corner in the viewport: 240 down at position 0, 60 above the top
    // edge at position 300. Painting and hit testing share it, so a click lands on the character
    // drawn there.
    return {double(horizontalInset + linePadding), verticalInset - m_position};
}

void TeleprompterScrollingTextView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QPointF origin = documentOrigin();
    painter.translate(origin);
    QAbstractTextDocumentLayout::PaintContext context;
    // The painter is already translated, so the exposed rectangle is moved back by the origin into
    // document coordinates. The clip also lets the layout pass over blocks outside it.
    context.clip = QRectF(event->rect()).translated(-origin);
    painter.setClipRect(context.clip);
    if (m_anchor != m_cursor) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = QTextCursor(m_document);
        // The anchor is placed first and the cursor then moved with KeepAnchor; a plain second
        // move would leave nothing selected.
        selection.cursor.setPosition(m_anchor);
        selection.cursor.setPosition(m_cursor, QTextCursor::KeepAnchor);
        selection.format.setBackground(palette().brush(QPalette::Highlight));
        selection.format.setForeground(palette().brush(QPalette::HighlightedText));
        context.selections.append(selection);
    }
    m_document->documentLayout()->draw(&painter, context);
}

void TeleprompterScrollingTextView::setSelection(int anchor, int cursor)
{
    // The text's length is itself a valid offset: the place after the last character.
    const int end = int(m_plainText.size());
    anchor = std::clamp(anchor, 0, end);
    cursor = std::clamp(cursor, 0, end);
    // A drag that stays within one character causes neither a repaint nor an event.
    if (anchor == m_anchor && cursor == m_cursor)
        return;
    m_anchor = anchor;
    m_cursor = cursor;
    viewport()->update();
    announceSelection();
}

void TeleprompterScrollingTextView::announceSelection()
{
    if (!QAccessible::isActive())
        return;
    // The range is given in order, and the cursor apart from it, so a listener can tell which end
    // moves.
    QAccessibleTextSelectionEvent selection(this, std::min(m_anchor, m_cursor), std::max(m_anchor, m_cursor));
    selection.setCursorPosition(m_cursor);
    QAccessible::updateAccessibility(&selection);
}

QString TeleprompterScrollingTextView::selectedText() const
{
    return m_plainText.mid(std::min(m_anchor, m_cursor), std::abs(m_cursor - m_anchor));
}

void TeleprompterScrollingTextView::copy()
{
    const QString text = selectedText();
    // With nothing selected the clipboard keeps what it had.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TeleprompterScrollingTextView::selectAll()
{
    setSelection(0, int(m_plainText.size()));
}

QRectF TeleprompterScrollingTextView::characterRect(int offset) const
{
    const QTextBlock block = m_document->findBlock(std::clamp(offset, 0, int(m_plainText.size())));
    const QTextLayout *layout = block.layout();
    if (!block.isValid() || !layout)
        return {};
    const int inBlock = offset - block.position();
    const QTextLine line = layout->lineForTextPosition(inBlock);
    if (!line.isValid())
        return {};
    const QPointF blockTop = m_document->documentLayout()->blockBoundingRect(block).topLeft();
    const double left = line.cursorToX(inBlock);
    // block.length() counts the paragraph break, so "abc" has length 4 and offset 3 has no next
    // character to measure to: its rectangle has no width.
    const double right = inBlock < block.length() - 1 ? line.cursorToX(inBlock + 1) : left;
    // In right-to-left text the next cursor place lies further left, hence the smaller edge and
    // the absolute width.
    const QRectF inDocument(blockTop.x() + std::min(left, right), blockTop.y() + line.y(), std::abs(right - left),
                            line.height());
    return inDocument.translated(documentOrigin());
}

int TeleprompterScrollingTextView::hitOffset(const QPointF &viewportPoint) const
{
    // The fuzzy test takes the nearest position for a point beside the text, so a click in the
    // margin still places the cursor; offsetAt asks for an exact hit instead.
    return m_document->documentLayout()->hitTest(viewportPoint - documentOrigin(), Qt::FuzzyHit);
}

int TeleprompterScrollingTextView::offsetAt(const QPointF &viewportPoint) const
{
    return m_document->documentLayout()->hitTest(viewportPoint - documentOrigin(), Qt::ExactHit);
}

void TeleprompterScrollingTextView::ensureVisible(int offset)
{
    const QRectF character = characterRect(offset);
    if (character.isNull())
        return;
    // A character already in view moves nothing. One above lands a third of the way down, one
    // below with its bottom at two thirds, so text around it shows too: in a viewport 600 high, a
    // bottom at 650 scrolls by 650 - 400 = 250. Near either end setPosition limits the move.
    if (character.top() < 0)
        setPosition(m_position + character.top() - viewport()->height() / 3.0);
    else if (character.bottom() > viewport()->height())
        setPosition(m_position + character.bottom() - viewport()->height() * 2.0 / 3.0);
}

void TeleprompterScrollingTextView::moveCursor(int cursor, bool extend)
{
    // Without extend both ends land on the cursor, which clears the selection.
    setSelection(extend ? m_anchor : cursor, cursor);
}

void TeleprompterScrollingTextView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const int offset = hitOffset(event->position());
    if (offset >= 0)
        moveCursor(offset, event->modifiers().testFlag(Qt::ShiftModifier));
    m_dragging = true;
    event->accept();
}

void TeleprompterScrollingTextView::mouseMoveEvent(QMouseEvent *event)
{
    // The button is checked as well as the flag, so a release that never arrived here does not
    // leave the selection following the mouse.
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    // Dragging past an edge scrolls the script by the distance past it.
    const double y = event->position().y();
    if (y < 0)
        setPosition(m_position + y);
    else if (y > viewport()->height())
        setPosition(m_position + y - viewport()->height());
    // Tested after the scroll, so the selection reaches the text that has just come into view.
    const int offset = hitOffset(event->position());
    if (offset >= 0)
        moveCursor(offset, true);
    event->accept();
}

void TeleprompterScrollingTextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    // The desktop's primary selection, as text views on X11 offer it.
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && m_anchor != m_cursor)
        clipboard->setText(selectedText(), QClipboard::Selection);
    event->accept();
}

void TeleprompterScrollingTextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    const int offset = hitOffset(event->position());
    if (offset < 0)
        return;
    QTextCursor word(m_document);
    word.setPosition(offset);
    word.select(QTextCursor::WordUnderCursor);
    setSelection(word.anchor(), word.position());
    // With the flag off, moving the mouse before the release leaves the chosen word as it is.
    m_dragging = false;
    event->accept();
}

bool TeleprompterScrollingTextView::event(QEvent *event)
{
    // Copy and Select All belong to the script while it has the focus, not
    // to a menu's shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting the override makes Qt deliver the keys as an ordinary key press, which
        // keyPressEvent handles.
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TeleprompterScrollingTextView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool extend = modifiers.testFlag(Qt::ShiftModifier);
    const bool byWord = modifiers.testFlag(Qt::ControlModifier);
    QTextCursor::MoveOperation operation;
    // Up, Down and Space have no case: in the active window the application filter has already
    // taken them.
    switch (event->key()) {
    case Qt::Key_Left: operation = byWord ? QTextCursor::WordLeft : QTextCursor::Left; break;
    case Qt::Key_Right: operation = byWord ? QTextCursor::WordRight : QTextCursor::Right; break;
    case Qt::Key_Home: operation = byWord ? QTextCursor::Start : QTextCursor::StartOfLine; break;
    case Qt::Key_End: operation = byWord ? QTextCursor::End : QTextCursor::EndOfLine; break;
    // Keys such as Page Up and Page Down go to the base class, which moves the scroll bar;
    // scrollContentsBy then takes over its value.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    // A temporary document cursor works out the move, so Home and End follow wrapped lines and
    // word steps follow Qt's word boundaries.
    QTextCursor cursor(m_document);
    cursor.setPosition(m_cursor);
    cursor.movePosition(operation);
    moveCursor(cursor.position(), extend);
    ensureVisible(m_cursor);
}

void TeleprompterScrollingTextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copyAction = menu.addAction(tr("Copy"), this, &TeleprompterScrollingTextView::copy);
    copyAction->setEnabled(m_anchor != m_cursor);
    menu.addAction(tr("Select All"), this, &TeleprompterScrollingTextView::selectAll);
    // exec() returns once the menu closes, so the menu can live on the stack; its own event loop
    // keeps the scroll timer running meanwhile.
    menu.exec(event->globalPos());
}

void TeleprompterScrollingTextView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The width decides the wrapping and the height decides the end position, so a change in
    // either needs this.
    layOutDocument();
}

TeleprompterScrollCoordinatorRegistry &TeleprompterScrollCoordinatorRegistry::shared()
{
    static TeleprompterScrollCoordinatorRegistry registry;
    return registry;
}

void TeleprompterScrollCoordinatorRegistry::resetScrollToTop()
{
    // The pointer clears itself when its view is destroyed; the call then does nothing.
    if (current)
        current->resetScrollToTop();
}
