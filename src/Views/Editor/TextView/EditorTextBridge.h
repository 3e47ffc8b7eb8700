#pragma once

#include <QRect>
#include <QString>
#include <QUuid>

#include <optional>

class QAbstractScrollArea;
class QTextEdit;
class QWidget;
class QuillsteadTextView;

// How code that owns no note editor reaches the right note text view: the
// current view, the note used last, a registry of live views by note (weak, so
// closed editors lapse by themselves), find and replace, and the caret's line.
// Main thread only; the state lives for the whole process.
class EditorTextBridge {
public:
    EditorTextBridge() = delete;

    static QTextEdit *textView();
    static void setTextView(QTextEdit *view);
    // A note text view is its own scroll area.
    static QAbstractScrollArea *hostScrollView();
    static void setHostScrollView(QAbstractScrollArea *scrollView);
    // Forgets the current view when it is `view` (its editor is going away).
    static void clearTextView(QTextEdit *view);
    static std::optional<QUuid> lastActiveNoteID();
    static void setLastActiveNoteID(const std::optional<QUuid> &noteID);

    // Replaces any earlier view of the note, and the view's entry for another note.
    static void registerTextView(QuillsteadTextView *view, const QUuid &noteID);
    // A note view took the keyboard focus: it becomes the current view and,
    // with a note, the last active note and that note's registered view.
    static void noteBecameFirstResponder(QuillsteadTextView *view);

    static QTextEdit *activeDocumentTextView();
    static bool isActiveDocumentTextView(const QTextEdit *view);
    // A note text view, the current one first; in `window` when one is given.
    static QuillsteadTextView *bodyTextView(QWidget *window = nullptr);
    // The live view of a note; a lapsed entry is removed.
    static QuillsteadTextView *textView(const QUuid &noteID);

    // Case-insensitive, wrapping once; a match is selected, no match beeps.
    static void find(const QString &query, bool forward);
    // False (with a beep) when nothing was replaced.
    static bool replaceCurrent(const QString &query, const QString &replacement);
    // The number of matches replaced, as one undo step.
    static int replaceAll(const QString &query, const QString &replacement);
    // Links the selection of `view` (the active document text view when the
    // command started); false, with a beep, without a view or a selection.
    static bool linkSelectedText(QTextEdit *view, const QUuid &noteID);
    // The caret's line in the scroll view's coordinates; (300, 200, 2, 20) without a view.
    static QRect cursorRectInScrollView();

    static QString noteLinkUrl(const QUuid &noteID);

private:
    static bool selectedRangeMatches(const QString &query, const QTextEdit *view);
};
