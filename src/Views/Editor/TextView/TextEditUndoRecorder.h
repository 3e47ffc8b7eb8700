#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>

#include <functional>
#include <optional>

class QTextDocument;
class QTextEdit;
#include <QUndoStack>

// Puts the edits of one QTextEdit on a QUndoStack, so text steps and other steps
// of the editor (shapes) share one history and one set of menu titles.
//
// The document keeps its own fine-grained undo records (typing stays cheap and
// coalesces); every document step gets one command on the stack that replays it.
// Named edits wrap their changes in one document step and also restore the
// selection and typing format. Because coalescing is broken by clearing the
// document's modified flag, QTextDocument::isModified() means nothing here.
class TextEditUndoRecorder final : public QObject {
    Q_OBJECT
public:
    struct EditState {
        int anchor = 0;
        int position = 0;
        QTextCharFormat typingFormat;
        bool operator==(const EditState &) const = default;
    };

    TextEditUndoRecorder(QTextEdit *edit, QUndoStack *stack);
    ~TextEditUndoRecorder() override;

    // The recorder of a text edit, if one was installed.
    static TextEditUndoRecorder *of(const QTextEdit *edit);

    QUndoStack *undoStack() const { return m_stack; }
    void setUndoStack(QUndoStack *stack);
    // The edit was given another document in place of `previous`.
    void followDocument(QTextDocument *previous);

    // Runs `edit` at once. When it changed the text, the selection or the typing
    // format, it becomes one step named `actionName`; otherwise nothing is recorded.
    void performNamedEdit(const QString &actionName, const std::function<void()> &edit);
    // Runs `edit` as one unnamed step (shown as plain "Undo").
    void performDirectEdit(const std::function<void()> &edit);
    // Runs `edit` as more of the last step (a paste that goes in a part per
    // turn), when nothing was done or undone since that step; false, running
    // nothing, otherwise. No step is added; the step's redo ends with the
    // selection as `edit` leaves it.
    bool extendLastStep(const std::function<void()> &edit);

    // The next change starts a new step instead of joining the typing before it.
    void breakCoalescing();
    // Drops every recorded text step (a new note was loaded into the view).
    void resetHistory();

    bool isInBatch() const { return m_batchDepth > 0; }
    // Whether a step is being undone or redone now.
    bool isRestoringStep() const { return m_restoringStep; }

    static EditState captureState(const QTextEdit *edit);
    static void restoreState(QTextEdit *edit, const EditState &state);

    // Title of the steps made by typing and other platform edits.
    static inline const QString typingActionName = QStringLiteral("Typing");

signals:
    // Around every named edit and every undo or redo of a step.
    void batchStarted();
    void batchFinished();
    // A step was undone or redone; the text counts as changed.
    void stepRestored();
    // The steps were dropped: the text is another note's, or loaded anew.
    void historyReset();

private:
    friend class DocumentStepCommand;
    void documentStepAdded();
    void runBatch(const std::function<void()> &body);
    void restoreStep(const std::function<void()> &body);

    QPointer<QTextEdit> m_edit;
    QPointer<QUndoStack> m_stack;
    int m_batchDepth = 0;
    bool m_restoringStep = false;
    int m_recordingDepth = 0;
    bool m_pushingTypingStep = false;
    std::optional<QString> m_directLabel;
};
