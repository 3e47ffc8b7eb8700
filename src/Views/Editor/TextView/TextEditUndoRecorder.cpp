/*
 * Mirrors a text document's own undo records as commands on a QUndoStack. Typing arrives through
 * the document's undoCommandAdded signal, while named edits silence that signal and push their own
 * command with the selection before and after. Undoing or redoing a command moves the document by
 * one step, provided its undo count still matches the one the command remembers. Everything that
 * replays or wraps an edit goes through a nested batch counter, so listeners hear one start and
 * one finish. Whatever else moves the stack also ends the current typing run.
 */
#include "TextEditUndoRecorder.h"

#include "Utilities/RichText/DocumentArrival.h"

#include "Platform/MainThread.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QUndoCommand>
#include <QUndoStack>

#include <utility>

namespace {
const char *const recorderProperty = "quillstead.undoRecorder";
}

// One step of the stack. It replays the document's own record of the change,
// which it finds by the document's undo index so a stale step (the document was
// reloaded since) does nothing instead of undoing something else.
class DocumentStepCommand final : public QUndoCommand {
public:
    DocumentStepCommand(TextEditUndoRecorder *recorder, const QString &text, bool hasDocumentStep, int indexAfter,
                        std::optional<TextEditUndoRecorder::EditState> before,
                        std::optional<TextEditUndoRecorder::EditState> after)
        : QUndoCommand(text)
        , m_recorder(recorder)
        , m_hasDocumentStep(hasDocumentStep)
        , m_indexAfter(indexAfter)
        , m_before(std::move(before))
        , m_after(std::move(after))
    {
    }

    void undo() override
    {
        QTextEdit *edit = m_recorder ? m_recorder->m_edit.data() : nullptr;
        if (!edit)
            return;
        m_recorder->restoreStep([&] {
            QTextDocument *document = edit->document();
            // If the edit took the count from 3 to 4, the step is undone only at 4, and the 3
            // found afterwards becomes the count that redo waits for.
            if (m_hasDocumentStep && document->availableUndoSteps() == m_indexAfter) {
                QTextCursor cursor = edit->textCursor();
                document->undo(&cursor);
                edit->setTextCursor(cursor);
                m_indexBefore = document->availableUndoSteps();
            }
            // Comes after the document's undo, because the saved positions refer to the text as it
            // was before the edit.
            if (m_before)
                TextEditUndoRecorder::restoreState(edit, *m_before);
            emit m_recorder->stepRestored();
        });
    }

    // Whether `document`'s last step is this command's own.
    bool endsAt(const QTextDocument *document) const
    {
        // An available redo means the document has been stepped back, so joining more text to this
        // step would be wrong.
        return m_hasDocumentStep && document->availableUndoSteps() == m_indexAfter && !document->isRedoAvailable();
    }
    // The step goes on to where `document` now is, `after` its selection.
    void extendTo(const QTextDocument *document, const TextEditUndoRecorder::EditState &after)
    {
        m_indexAfter = document->availableUndoSteps();
        m_after = after;
    }

    void redo() override
    {
        // QUndoStack::push calls redo at once, but the edit is already in the document by then, so
        // the first call must do nothing.
        if (m_firstRedo) {
            m_firstRedo = false;
            return;
        }
        QTextEdit *edit = m_recorder ? m_recorder->m_edit.data() : nullptr;
        if (!edit)
            return;
        m_recorder->restoreStep([&] {
            QTextDocument *document = edit->document();
            // Until an undo has matched, the remembered count is -1, which no document reports, so
            // redo leaves the text alone.
            if (m_hasDocumentStep && document->availableUndoSteps() == m_indexBefore && document->isRedoAvailable()) {
                QTextCursor cursor = edit->textCursor();
                document->redo(&cursor);
                edit->setTextCursor(cursor);
            }
            if (m_after)
                TextEditUndoRecorder::restoreState(edit, *m_after);
            emit m_recorder->stepRestored();
        });
    }

private:
    QPointer<TextEditUndoRecorder> m_recorder;
    bool m_hasDocumentStep;
    int m_indexAfter;
    // Learnt when the step is first undone.
    int m_indexBefore = -1;
    std::optional<TextEditUndoRecorder::EditState> m_before;
    std::optional<TextEditUndoRecorder::EditState> m_after;
    bool m_firstRedo = true;
};

TextEditUndoRecorder::TextEditUndoRecorder(QTextEdit *edit, QUndoStack *stack)
    : QObject(edit)
    , m_edit(edit)
{
    assertMainThread();
    edit->setProperty(recorderProperty, QVariant::fromValue<QObject *>(this));
    edit->setUndoRedoEnabled(true);
    connect(edit->document(), &QTextDocument::undoCommandAdded, this, &TextEditUndoRecorder::documentStepAdded);
    setUndoStack(stack);
}

TextEditUndoRecorder::~TextEditUndoRecorder()
{
    // The recorder is the edit's child, so when the edit's destruction deletes it the pointer is
    // already null and nothing is touched.
    if (m_edit)
        m_edit->setProperty(recorderProperty, QVariant());
}

TextEditUndoRecorder *TextEditUndoRecorder::of(const QTextEdit *edit)
{
    if (!edit)
        return nullptr;
    return qobject_cast<TextEditUndoRecorder *>(edit->property(recorderProperty).value<QObject *>());
}

void TextEditUndoRecorder::followDocument(QTextDocument *previous)
{
    disconnect(previous, nullptr, this, nullptr);
    connect(m_edit->document(), &QTextDocument::undoCommandAdded, this, &TextEditUndoRecorder::documentStepAdded);
}

void TextEditUndoRecorder::setUndoStack(QUndoStack *stack)
{
    if (m_stack)
        disconnect(m_stack, nullptr, this, nullptr);
    m_stack = stack;
    // Any other step on the stack (a shape edit, an undo, a redo) ends the
    // typing run, so later typing never joins a step from before it.
    if (m_stack)
        connect(m_stack, &QUndoStack::indexChanged, this, [this] {
            // Pushing a typing step changes the index too; without this check each run would be
            // cut off right after its first record.
            if (!m_pushingTypingStep)
                breakCoalescing();
        });
}

TextEditUndoRecorder::EditState TextEditUndoRecorder::captureState(const QTextEdit *edit)
{
    const QTextCursor cursor = edit->textCursor();
    return EditState{cursor.anchor(), cursor.position(), cursor.charFormat()};
}

void TextEditUndoRecorder::restoreState(QTextEdit *edit, const EditState &state)
{
    // characterCount includes the final paragraph separator. For "hello" it is 6, so the last
    // valid position is 5 and a saved 9 is brought back to 5.
    const int end = edit->document()->characterCount() - 1;
    QTextCursor cursor(edit->document());
    cursor.setPosition(std::clamp(state.anchor, 0, end));
    cursor.setPosition(std::clamp(state.position, 0, end), QTextCursor::KeepAnchor);
    // Without a selection this only sets the typing format; with one it would
    // reformat the selected text, which a restore must not do.
    if (!cursor.hasSelection())
        cursor.setCharFormat(state.typingFormat);
    edit->setTextCursor(cursor);
}

void TextEditUndoRecorder::runBatch(const std::function<void()> &body)
{
    // A step is of the whole note, never of a part still arriving.
    if (m_edit)
        DocumentArrival::complete(m_edit->document());
    // Only the outermost batch signals, so a batch run inside another is heard as part of it.
    ++m_batchDepth;
    if (m_batchDepth == 1)
        emit batchStarted();
    body();
    --m_batchDepth;
    if (m_batchDepth == 0)
        emit batchFinished();
}

void TextEditUndoRecorder::restoreStep(const std::function<void()> &body)
{
    // The previous value is put back rather than false, so a nested restore does not end the outer
    // one early.
    const bool outer = std::exchange(m_restoringStep, true);
    runBatch(body);
    m_restoringStep = outer;
}

void TextEditUndoRecorder::performNamedEdit(const QString &actionName, const std::function<void()> &edit)
{
    assertMainThread();
    if (!m_edit)
        return;
    // A named edit inside another becomes part of the outer step and its own name is dropped.
    if (m_recordingDepth > 0) {
        edit();
        return;
    }
    QTextDocument *document = m_edit->document();
    const EditState before = captureState(m_edit);
    const int indexBefore = document->availableUndoSteps();

    // While this is above zero documentStepAdded ignores the document's signal; otherwise the edit
    // would land on the stack twice.
    ++m_recordingDepth;
    runBatch([&] {
        QTextCursor block = m_edit->textCursor();
        // The edit block makes all changes of the body one document step, which a single undo call
        // takes back.
        block.beginEditBlock();
        edit();
        block.endEditBlock();
    });
    --m_recordingDepth;

    const EditState after = captureState(m_edit);
    const int indexAfter = document->availableUndoSteps();
    const bool documentChanged = indexAfter != indexBefore;
    // A change of only the selection or typing format still gets a command, one that replays no
    // document step.
    if (!documentChanged && before == after)
        return;
    breakCoalescing();
    if (m_stack)
        m_stack->push(new DocumentStepCommand(this, actionName, documentChanged, indexAfter, before, after));
}

bool TextEditUndoRecorder::extendLastStep(const std::function<void()> &edit)
{
    assertMainThread();
    // An index below the count means something was undone, and extending an older step would then
    // mix histories.
    if (!m_edit || !m_stack || m_stack->index() == 0 || m_stack->index() != m_stack->count())
        return false;
    auto *last = dynamic_cast<DocumentStepCommand *>(const_cast<QUndoCommand *>(m_stack->command(m_stack->index() - 1)));
    QTextDocument *document = m_edit->document();
    if (!last || !last->endsAt(document))
        return false;
    ++m_recordingDepth;
    QTextCursor block(document);
    // Merges the new changes into the document's last step; extendTo then takes the new undo
    // count, without which the command would no longer match.
    block.joinPreviousEditBlock();
    edit();
    block.endEditBlock();
    --m_recordingDepth;
    // Redone, the step leaves the selection as it is now.
    last->extendTo(document, captureState(m_edit));
    return true;
}

void TextEditUndoRecorder::performDirectEdit(const std::function<void()> &edit)
{
    assertMainThread();
    if (!m_edit)
        return;
    // Having a label at all, even an empty one, tells documentStepAdded that this is not typing.
    // The outer label is restored for nested calls.
    const std::optional<QString> outerLabel = m_directLabel;
    m_directLabel = QString();
    runBatch([&] {
        QTextCursor block = m_edit->textCursor();
        block.beginEditBlock();
        edit();
        block.endEditBlock();
    });
    m_directLabel = outerLabel;
    // Keeps typing that follows from merging into this edit's document step.
    breakCoalescing();
}

void TextEditUndoRecorder::breakCoalescing()
{
    if (m_edit)
        m_edit->document()->setModified(false);
}

void TextEditUndoRecorder::resetHistory()
{
    if (!m_edit)
        return;
    // Both histories go together, since commands left behind would refer to document steps that
    // are gone. The stack is emptied whole, including steps other parts of the editor put there.
    m_edit->document()->clearUndoRedoStacks();
    if (m_stack)
        m_stack->clear();
    emit historyReset();
}

void TextEditUndoRecorder::documentStepAdded()
{
    if (m_recordingDepth > 0 || !m_edit || !m_stack)
        return;
    m_pushingTypingStep = !m_directLabel;
    // No selection states are stored here, so undo and redo leave the cursor where the document's
    // own replay puts it.
    m_stack->push(new DocumentStepCommand(this, m_directLabel.value_or(typingActionName), true,
                                          m_edit->document()->availableUndoSteps(), std::nullopt, std::nullopt));
    m_pushingTypingStep = false;
}
