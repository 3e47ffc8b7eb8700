#pragma once

#include <QAbstractNativeEventFilter>
#include <QDialog>
#include <QPointer>
#include <QString>

class NoteOutputJob;
class QLabel;
class QProgressBar;
class QPushButton;

// Follows an export or a print under way (NoteOutputJob) from the window it
// is made for. Once the job has run for a second it shows itself, modal to
// that window, with what is being made, how far it got, and Cancel (Escape
// cancels too), which has the keyboard (SheetKeyboard); a shorter job never
// shows it. Cancel ends the job at once,
// leaving no file. Once the file is being written or the pages go to a
// printer, which keeps them, Cancel is off and the sheet says why. It closes
// as the job ends, and deletes itself. The window closing cancels the job
// too, as Quit does, and its close button closes it while the sheet is up.
class NoteOutputProgressSheet final : public QDialog, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    static constexpr int appearanceDelayMilliseconds = 1000;

    struct Texts {
        // The sheet's title and accessible name: "Exporting PDF".
        QString title;
        // What is under way: "Exporting “Plan.pdf”…".
        QString doing;
        // Once past cancelling: "Sending “Plan” to the printer…".
        QString committed;
    };

    NoteOutputProgressSheet(NoteOutputJob *job, const Texts &texts, QWidget *window);

    // Tests that need the sheet on screen at once set 0.
    static void setAppearanceDelayForTesting(int milliseconds);

    QLabel *progressLabel() const { return m_label; }
    QProgressBar *progressBar() const { return m_bar; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showProgress();
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    QPointer<NoteOutputJob> m_job;
    Texts m_texts;
    QLabel *m_label = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
};
