#pragma once

#include "Platform/UserInteraction.h"
#include "State/Workspace/AppState.h"

#include <QDialog>
#include <QPointer>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

// Follows the import of files under way in `appState` from the window it
// is made for. Once the import has run for a second it shows itself, modal
// to that window, with "Importing N of M…" and Cancel, which has the
// keyboard (SheetKeyboard; Escape cancels too);
// a shorter import never shows it. As the import ends it closes, hands the
// outcome to `ended`, says what came of it when anything needs saying (the
// pictures the notes left out among it), and deletes itself. Gone before the end (its window closed), it cancels the
// import, whose notes so far stay.
class FileImportProgressSheet final : public QDialog {
    Q_OBJECT
public:
    static constexpr int appearanceDelayMilliseconds = 1000;

    FileImportProgressSheet(AppState *appState, QWidget *window);
    ~FileImportProgressSheet() override;

    // Tests that need the sheet on screen at once set 0.
    static void setAppearanceDelayForTesting(int milliseconds);

    QLabel *progressLabel() const { return m_label; }
    QProgressBar *progressBar() const { return m_bar; }
    QPushButton *cancelButton() const { return m_cancel; }

    // "Importing 12 of 2,000…".
    static QString progressText(int done, int total);
    // What the user is told as the import ends: how many of the files were
    // imported when it was cancelled or stopped, and the files refused;
    // nothing when every file became a note.
    static std::optional<UserInteraction::Alert> endAlert(const AppState::FileImportOutcome &outcome);

signals:
    void ended(const AppState::FileImportOutcome &outcome);

protected:
    void reject() override;

private:
    void showProgress(int done, int total);
    void end(const AppState::FileImportOutcome &outcome);

    QPointer<AppState> m_appState;
    QLabel *m_label = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_ended = false;
};
