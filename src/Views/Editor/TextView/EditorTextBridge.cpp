/*
 * Keeps one process-wide record of the current text view, its scroll area, the last active note
 * and the views registered by note, and runs find, replace and link commands on note text. A note
 * view that gains focus enters through noteBecameFirstResponder, which fills that record. Find and
 * replace then ask activeDocumentTextView for their target, complete or read its document as plain
 * text, and select or edit by position. Both replace commands end in find, which leaves the
 * selection that the next command starts from.
 */
#include "EditorTextBridge.h"

#include "Utilities/RichText/DocumentArrival.h"

#include "EditorSelectionSnapshotPost.h"
#include "QuillsteadTextView.h"

#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"
#include "Platform/UserInteraction.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <vector>

namespace {

// Ties a note to the view showing it. The pointer turns null when the view is destroyed, but the
// entry stays until a lookup meets it or the note is registered again, so readers must test the
// pointer.
struct Registration {
    QUuid noteID;
    QPointer<QuillsteadTextView> view;
};

struct BridgeState {
    QPointer<QTextEdit> textView;
    QPointer<QAbstractScrollArea> hostScrollView;
    std::optional<QUuid> lastActiveNoteID;
    // In registration order, so lookups that walk it are deterministic.
    std::vector<Registration> registry;
};

// The state is built on the first call, so it does not depend on the start-up order of other
// static objects.
BridgeState &state()
{
    static BridgeState bridgeState;
    return bridgeState;
}

QWidget *keyWindow()
{
    return QApplication::activeWindow();
}

// A hidden window counts as no window, as a view outside any window does.
QWidget *windowOf(const QWidget *view)
{
    QWidget *window = view->window();
    return window && window->isVisible() ? window : nullptr;
}

// Two nulls compare equal: while no window of the application is active, a view whose window is
// hidden passes and a view in a visible window does not.
bool inKeyWindow(const QWidget *view)
{
    return windowOf(view) == keyWindow();
}

// The key window's focused text edit; line edits stand for field editors and never count.
QTextEdit *firstResponderTextView()
{
    QWidget *window = keyWindow();
    return window ? qobject_cast<QTextEdit *>(window->focusWidget()) : nullptr;
}

// characterCount includes the final paragraph separator, so a note reading "Hello" counts 6 and
// gives 5, the last position a caret can take.
int textLength(const QTextDocument *document)
{
    return document->characterCount() - 1;
}

void beep()
{
    UserInteraction::current().beep();
}

// The anchor goes to the start and the caret to the end of the range. Both positions must lie
// within the document.
void selectRange(QTextEdit *view, int start, int length)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    view->ensureCursorVisible();
}

} // namespace

QTextEdit *EditorTextBridge::textView()
{
    return state().textView;
}

void EditorTextBridge::setTextView(QTextEdit *view)
{
    assertMainThread();
    state().textView = view;
}

QAbstractScrollArea *EditorTextBridge::hostScrollView()
{
    return state().hostScrollView;
}

void EditorTextBridge::setHostScrollView(QAbstractScrollArea *scrollView)
{
    state().hostScrollView = scrollView;
}

// Only the current view may clear the record. When another view has already taken over, the
// closing of the old one leaves the new view and its scroll area in place.
void EditorTextBridge::clearTextView(QTextEdit *view)
{
    if (state().textView == view) {
        state().textView = nullptr;
        state().hostScrollView = nullptr;
    }
}

std::optional<QUuid> EditorTextBridge::lastActiveNoteID()
{
    return state().lastActiveNoteID;
}

void EditorTextBridge::setLastActiveNoteID(const std::optional<QUuid> &noteID)
{
    state().lastActiveNoteID = noteID;
}

void EditorTextBridge::registerTextView(QuillsteadTextView *view, const QUuid &noteID)
{
    assertMainThread();
    auto &registry = state().registry;
    // A view shows one note: its entry under a note it showed before goes too,
    // so commands for that note never reach a view now showing another.
    std::erase_if(registry, [&](const Registration &entry) { return entry.noteID == noteID || entry.view == view; });
    // Erasing first keeps at most one entry per note and per view, which textView(noteID) relies
    // on when it stops at the first hit. A view that registers again moves to the end of the walk
    // order.
    registry.push_back({noteID, view});
}

// The view is passed twice because it is also its own scroll area. A view without a note becomes
// current but leaves the last active note and the registry as they were.
void EditorTextBridge::noteBecameFirstResponder(QuillsteadTextView *view)
{
    setTextView(view);
    setHostScrollView(view);
    if (const std::optional<QUuid> noteID = view->editorNoteID()) {
        setLastActiveNoteID(noteID);
        registerTextView(view, *noteID);
    }
}

// Tries the focused text edit of the active window, then the current view, then the registered
// views in order. The last two must be in the active window, so a command does not land in a
// window the user has left. The result can be a plain QTextEdit, so callers cast before using note
// view features.
QTextEdit *EditorTextBridge::activeDocumentTextView()
{
    if (QTextEdit *responder = firstResponderTextView())
        return responder;
    if (QTextEdit *current = state().textView; current && inKeyWindow(current))
        return current;
    for (const Registration &entry : state().registry) {
        if (entry.view && inKeyWindow(entry.view))
            return entry.view;
    }
    return nullptr;
}

// The registry is not consulted here. A current view settles the answer for the other views too;
// only when there is none does being in the active window suffice.
bool EditorTextBridge::isActiveDocumentTextView(const QTextEdit *view)
{
    if (!view)
        return false;
    if (QTextEdit *responder = firstResponderTextView())
        return responder == view;
    if (QTextEdit *current = state().textView)
        return current == view && inKeyWindow(view);
    return inKeyWindow(view);
}

// The cast passes over a current view that is a plain QTextEdit. The active window plays no part,
// so this can return a view in the background.
QuillsteadTextView *EditorTextBridge::bodyTextView(QWidget *window)
{
    if (auto *current = qobject_cast<QuillsteadTextView *>(state().textView.data());
        current && (!window || current->window() == window))
        return current;
    auto &registry = state().registry;
    // Lapsed entries met on the way are dropped. erase returns the next entry, so the iterator
    // advances only when nothing was erased.
    for (auto it = registry.begin(); it != registry.end();) {
        if (!it->view) {
            it = registry.erase(it);
            continue;
        }
        if (!window || it->view->window() == window)
            return it->view;
        ++it;
    }
    return nullptr;
}

QuillsteadTextView *EditorTextBridge::textView(const QUuid &noteID)
{
    auto &registry = state().registry;
    const auto it = std::find_if(registry.begin(), registry.end(),
                                 [&](const Registration &entry) { return entry.noteID == noteID; });
    if (it == registry.end())
        return nullptr;
    if (!it->view) {
        registry.erase(it);
        return nullptr;
    }
    return it->view;
}

void EditorTextBridge::find(const QString &rawQuery, bool forward)
{
    const QString query = rawQuery.trimmed();
    QTextEdit *view = activeDocumentTextView();
    if (query.isEmpty() || !view)
        return;
    // The whole note is searched, never only what has arrived of it.
    DocumentArrival::complete(view->document());
    // Plain text holds one character for each document position, with line breaks for paragraph
    // ends, so an index found here serves directly as a cursor position.
    const QString text = view->document()->toPlainText();
    const int n = int(text.size());
    const QTextCursor selection = view->textCursor();
    const int location = selection.selectionStart();
    const int end = selection.selectionEnd();
    const int q = int(query.size());

    // The match must end at or before `to`. indexOf gives the earliest match, so when that one
    // runs past the bound, later ones do too.
    const auto searchForward = [&](int from, int to) -> int {
        const qsizetype found = text.indexOf(query, from, Qt::CaseInsensitive);
        return found >= 0 && found + q <= to ? int(found) : -1;
    };
    const auto searchBackward = [&](int from, int to) -> int {
        // Keeps to - q from going negative, which lastIndexOf would count from the end of the
        // text. With q 3 and to 5 the search starts at 2, so the match ends by 5.
        if (to - from < q)
            return -1;
        const qsizetype found = text.lastIndexOf(query, to - q, Qt::CaseInsensitive);
        return found >= from ? int(found) : -1;
    };

    int match = -1;
    if (forward) {
        // Starts at the selection's end, so a match already selected is passed over. In "cat cat"
        // with 0 to 3 selected this finds 4; from there the first search fails and the second,
        // over 0 to 4, wraps to 0.
        match = searchForward(std::min(n, end), n);
        if (match < 0)
            match = searchForward(0, std::min(n, location));
    } else {
        // From a start of 1 upwards the bound is the selection's start itself: for 5 it is max(4,
        // 0) + 1 = 5. The wrap then takes the last match after the selection's end.
        match = searchBackward(0, std::min(n, std::max(location - 1, 0) + 1));
        if (match < 0)
            match = searchBackward(std::min(n, end), n);
    }
    if (match < 0) {
        beep();
        return;
    }
    selectRange(view, match, q);
    postEditorSelectionSnapshot(view);
}

// Tells replaceCurrent whether the selection is itself a match, ignoring case. The query must
// already be trimmed, since the lengths have to agree.
bool EditorTextBridge::selectedRangeMatches(const QString &query, const QTextEdit *view)
{
    const QTextCursor selection = view->textCursor();
    if (query.isEmpty() || !selection.hasSelection() || selection.selectionEnd() > textLength(view->document()))
        return false;
    const QString selected = view->document()->toPlainText().mid(selection.selectionStart(),
                                                                  selection.selectionEnd() - selection.selectionStart());
    return selected.compare(query, Qt::CaseInsensitive) == 0;
}

bool EditorTextBridge::replaceCurrent(const QString &rawQuery, const QString &replacement)
{
    const QString query = rawQuery.trimmed();
    QTextEdit *view = activeDocumentTextView();
    if (query.isEmpty() || !view)
        return false;
    // When the selection is no match, the next one is selected and replaced in the same call. The
    // second test is needed because find reports failure only by a beep and leaves the selection
    // alone.
    if (!selectedRangeMatches(query, view)) {
        find(query, true);
        if (!selectedRangeMatches(query, view)) {
            beep();
            return false;
        }
    }
    // Stays false when the view refuses the change, which tells a refused edit from a finished one
    // after the block has run.
    bool replaced = false;
    QuillsteadTextView::performUndoableDocumentEdit(QStringLiteral("Replace"), view, [&] {
        if (!QuillsteadTextView::shouldChangeText(view))
            return;
        QTextCursor cursor = view->textCursor();
        cursor.insertText(replacement);
        view->setTextCursor(cursor);
        QuillsteadTextView::notifyTextChanged(view);
        replaced = true;
    });
    if (!replaced) {
        beep();
        return false;
    }
    // The caret now stands after the inserted text, so replacing "cat" with "cats" goes on to the
    // next "cat" and meets the new one only after wrapping.
    find(query, true);
    return true;
}

int EditorTextBridge::replaceAll(const QString &rawQuery, const QString &replacement)
{
    const QString query = rawQuery.trimmed();
    QTextEdit *view = activeDocumentTextView();
    if (query.isEmpty() || !view)
        return 0;
    // The whole note is searched, never only what has arrived of it.
    DocumentArrival::complete(view->document());
    const QString text = view->document()->toPlainText();
    QList<int> matches;
    for (qsizetype from = 0;;) {
        const qsizetype found = text.indexOf(query, from, Qt::CaseInsensitive);
        if (found < 0)
            break;
        matches.append(int(found));
        // Stepping over the whole match keeps matches from overlapping: "aa" in "aaaa" gives 0 and
        // 2, not 0, 1 and 2.
        from = found + query.size();
    }
    if (matches.isEmpty() || !QuillsteadTextView::shouldChangeText(view)) {
        beep();
        return 0;
    }
    QuillsteadTextView::performUndoableDocumentEdit(QStringLiteral("Replace All"), view, [&] {
        QTextDocument *document = view->document();
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        // Works from the last match to the first, because each insertion shifts only the text
        // after it and the positions still to be used stay right. The edit block joins the
        // insertions into one undo step.
        for (auto it = matches.crbegin(); it != matches.crend(); ++it) {
            cursor.setPosition(*it);
            cursor.setPosition(*it + int(query.size()), QTextCursor::KeepAnchor);
            cursor.insertText(replacement);
        }
        cursor.endEditBlock();
        QTextCursor caret(document);
        caret.setPosition(std::min(textLength(document), matches.first()));
        view->setTextCursor(caret);
        QuillsteadTextView::notifyTextChanged(view);
    });
    // The caret is at the first replaced place, so this selects the first inserted copy. With an
    // empty replacement it looks for the query again, which deletion can form anew: removing "ab"
    // from "aabb" leaves "ab".
    find(replacement.isEmpty() ? query : replacement, true);
    return int(matches.size());
}

QString EditorTextBridge::noteLinkUrl(const QUuid &noteID)
{
    return QStringLiteral("quillstead://note/") + JsonCodec::uuidString(noteID);
}

// Works on the view it is given and does not look for the active one, since focus may have moved
// to a dialog since the command began.
bool EditorTextBridge::linkSelectedText(QTextEdit *view, const QUuid &noteID)
{
    if (!view) {
        beep();
        return false;
    }
    const QTextCursor selection = view->textCursor();
    if (!selection.hasSelection() || selection.selectionEnd() > textLength(view->document())) {
        beep();
        return false;
    }
    view->setFocus(Qt::OtherFocusReason);
    QuillsteadTextView::performDirectDocumentEdit(view, [&] {
        QTextCursor cursor = view->textCursor();
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(noteLinkUrl(noteID));
        // Merging sets only the anchor properties, so bold, colour and other formatting in the
        // selection stay.
        cursor.mergeCharFormat(link);
        QuillsteadTextView::notifyTextChanged(view);
    });
    postEditorSelectionSnapshot(view);
    return true;
}

QRect EditorTextBridge::cursorRectInScrollView()
{
    const QRect fallback(300, 200, 2, 20);
    QTextEdit *view = activeDocumentTextView();
    if (!view)
        return fallback;
    QTextDocument *document = view->document();
    // A caret after the last character is moved back onto it: with 5 characters, position 5
    // becomes 4. An empty document gives 0.
    const int index = std::min(std::max(textLength(document) - 1, 0), view->textCursor().selectionStart());
    const QTextBlock block = document->findBlock(index);
    const QTextLayout *layout = block.layout();
    if (!layout)
        return fallback;
    // Line lookup counts from the start of the block, not of the document. A block that has not
    // been laid out has no lines and leads to the fallback.
    const QTextLine line = layout->lineForTextPosition(index - block.position());
    if (!line.isValid())
        return fallback;
    const QPointF blockOrigin = document->documentLayout()->blockBoundingRect(block).topLeft();
    const QRectF lineRect = line.rect().translated(blockOrigin);
    const auto *noteView = qobject_cast<const QuillsteadTextView *>(view);
    // Goes from document to viewport coordinates by taking off the scroll offset; a note view does
    // its own mapping. In a plain view, a line at 12 in a block at 300, scrolled by 200, lands at
    // 112, and the viewport's own offset is added next.
    QRectF rect = noteView ? noteView->viewportRect(lineRect)
                           : lineRect.translated(-view->horizontalScrollBar()->value(), -view->verticalScrollBar()->value());
    rect.translate(view->viewport()->pos());
    return rect.toRect();
}
