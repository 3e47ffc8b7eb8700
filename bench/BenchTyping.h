#pragma once

// Typing into a text view as a user does, for the keystroke benchmarks: real
// key presses sent to the focused view of the active window, into the middle
// paragraph of a note laid out to its end, with what was typed taken out
// again untimed so every key of every benchmark lands in a paragraph of the
// same length.

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <functional>
#include <utility>

namespace BenchTyping {

// The caret at the end of the middle paragraph.
inline void placeCaretInTheMiddle(QTextEdit *edit)
{
    const QTextBlock block = edit->document()->findBlockByNumber(edit->document()->blockCount() / 2);
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock);
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
}

// Keys go to the focused view of the active window, as when a user types; the
// other benchmark's window may have taken the activation.
inline bool focusForTyping(QWidget *edit)
{
    edit->window()->activateWindow();
    edit->setFocus();
    for (int turn = 0; turn < 100 && !edit->hasFocus(); ++turn)
        QCoreApplication::processEvents();
    return edit->hasFocus();
}

// Qt lays out a long note's later pages in steps while nothing else happens, and
// a key costs more the further that has gone. A note shown a moment before
// typing is laid out to its end.
inline void layOutToTheEnd(QTextEdit *edit)
{
    edit->document()->documentLayout()->documentSize();
}

// Focused, laid out, the caret in the middle paragraph: ready for the first key.
inline bool prepareForTyping(QTextEdit *edit)
{
    if (!focusForTyping(edit))
        return false;
    layOutToTheEnd(edit);
    placeCaretInTheMiddle(edit);
    QCoreApplication::processEvents();
    return true;
}

// The same, or the benchmark skipped with `failure` as its reason.
inline bool prepareForTyping(benchmark::State &state, QTextEdit *edit, const char *failure)
{
    if (prepareForTyping(edit))
        return true;
    state.SkipWithError(failure);
    return false;
}

// Every benchmark types this sentence a key at a time. Once it is complete it
// is taken out again before the next key, untimed, so the paragraph keeps a
// real length however many keys a run types, and every run types into the
// same text.
inline const QString typedSentence = QStringLiteral("The quick brown fox jumps over the lazy dog. ");

class SentenceTyper
{
public:
    // `afterTakeBack` runs untimed once the typed text is out again, e.g. to
    // save it, so the next timed key starts from a settled editor.
    explicit SentenceTyper(QTextEdit *edit, std::function<void()> afterTakeBack = {})
        : m_edit(edit), m_afterTakeBack(std::move(afterTakeBack))
    {
    }
    ~SentenceTyper() { takeBackTyped(); }
    SentenceTyper(const SentenceTyper &) = delete;
    SentenceTyper &operator=(const SentenceTyper &) = delete;

    // One key, timed; taking back a complete sentence first is not.
    void typeNextKey(benchmark::State &state)
    {
        if (m_typed == typedSentence.size()) {
            state.PauseTiming();
            takeBackTyped();
            state.ResumeTiming();
        }
        sendKey();
    }

    // The same for a benchmark whose clock is stopped while it types.
    void typeNextKeyUntimed()
    {
        if (m_typed == typedSentence.size())
            takeBackTyped();
        sendKey();
    }

private:
    void sendKey()
    {
        const QChar character = typedSentence.at(m_typed);
        const int key = character.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
        QApplication::sendEvent(m_edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
        QApplication::sendEvent(m_edit, &release);
        QCoreApplication::processEvents();
        ++m_typed;
    }

    void takeBackTyped()
    {
        if (m_typed == 0)
            return;
        QTextCursor cursor = m_edit->textCursor();
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, m_typed);
        cursor.removeSelectedText();
        m_typed = 0;
        QCoreApplication::processEvents();
        if (m_afterTakeBack)
            m_afterTakeBack();
    }

    QTextEdit *m_edit;
    std::function<void()> m_afterTakeBack;
    int m_typed = 0;
};

} // namespace BenchTyping
