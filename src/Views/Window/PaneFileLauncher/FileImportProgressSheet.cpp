/*
 * Shows the progress of a file import and reports its outcome. The constructor connects to the
 * import's progress and finish signals and starts a timer that presents the dialog if the import
 * is still running. Cancelling does not close the dialog itself: the request goes to AppState, and
 * the finish signal leads to end(), which hides the sheet, then emits the outcome, shows alerts
 * and deletes the sheet from the event loop. m_ended tells the timer and the destructor that the
 * import is over.
 */
#include "FileImportProgressSheet.h"

#include "Platform/SemanticFont.h"
#include "Platform/Widgets/SheetKeyboard.h"
#include "Utilities/Images/PictureIntake.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Read as a sheet is constructed, so a changed delay affects later sheets and not one already
// waiting.
int appearanceDelay = FileImportProgressSheet::appearanceDelayMilliseconds;

// A long list of refused files would make an alert taller than the screen.
constexpr qsizetype maxFailuresNamed = 10;

QString fileCount(int count)
{
    return QLocale().toString(count) + (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

// Gives one "name: reason" line per refused file, up to the cap. With 12 failures there are ten
// such lines and then "…and 2 files more."; an empty list gives an empty string, which endAlert()
// tests for.
QString failureLines(const QList<AppState::FileImportOutcome::Failure> &failures)
{
    QStringList lines;
    for (qsizetype i = 0; i < failures.size() && i < maxFailuresNamed; ++i)
        lines.append(failures.at(i).fileName + QStringLiteral(": ") + failures.at(i).reason);
    if (failures.size() > maxFailuresNamed)
        lines.append(QStringLiteral("…and %1 more.").arg(fileCount(int(failures.size() - maxFailuresNamed))));
    return lines.join(u'\n');
}

} // namespace

FileImportProgressSheet::FileImportProgressSheet(AppState *appState, QWidget *window)
    : QDialog(window), m_appState(appState)
{
    setObjectName(QStringLiteral("fileImportProgressSheet"));
    setWindowTitle(tr("Importing Files"));
    setAccessibleName(tr("Importing Files"));
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(360);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(10);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(SemanticFont::font(SemanticFont::Role::body, QFont::DemiBold));
    layout->addWidget(m_label);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_bar->setAccessibleName(tr("Import Progress"));
    layout->addWidget(m_bar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setAccessibleName(tr("Cancel"));
    m_cancel->setAccessibleDescription(tr("Stops the import; the notes imported so far stay."));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &FileImportProgressSheet::reject);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    // Fills the label and bar before the first signal arrives, reading "Importing 0 of 0…" until
    // then.
    showProgress(0, 0);

    // Without an AppState there is nothing to follow, so no timer starts and the sheet does not
    // present itself.
    if (!appState)
        return;
    connect(appState, &AppState::fileImportProgressed, this, &FileImportProgressSheet::showProgress);
    connect(appState, &AppState::fileImportFinished, this, &FileImportProgressSheet::end);
    // With the sheet as its context, the timer does nothing once the sheet is destroyed.
    QTimer::singleShot(appearanceDelay, this, [this] {
        if (m_ended)
            return;
        SheetKeyboard::present(this, m_cancel);
    });
}

// Destroying the sheet while the import runs cancels it. The disconnect comes first so that a
// finish signal sent during the cancel cannot reach end() on an object being destroyed.
FileImportProgressSheet::~FileImportProgressSheet()
{
    if (m_ended || !m_appState)
        return;
    disconnect(m_appState, nullptr, this, nullptr);
    m_appState->cancelFileImport();
}

void FileImportProgressSheet::setAppearanceDelayForTesting(int milliseconds)
{
    appearanceDelay = milliseconds;
}

QString FileImportProgressSheet::progressText(int done, int total)
{
    const QLocale locale;
    return QStringLiteral("Importing %1 of %2\u2026").arg(locale.toString(done), locale.toString(total));
}

std::optional<UserInteraction::Alert> FileImportProgressSheet::endAlert(const AppState::FileImportOutcome &outcome)
{
    using End = AppState::FileImportOutcome::End;
    const QString failures = failureLines(outcome.failures);
    if (outcome.end == End::finished) {
        if (outcome.failures.isEmpty())
            return std::nullopt;
        // The only file needs no naming, so the reason stands alone. One refusal among several
        // files keeps the same title, but its message names the file.
        if (outcome.total == 1)
            return UserInteraction::Alert{QStringLiteral("Unable to Import File"), outcome.failures.first().reason,
                                          UserInteraction::AlertStyle::Warning};
        return UserInteraction::Alert{outcome.failures.size() == 1
                                          ? QStringLiteral("Unable to Import File")
                                          : QStringLiteral("Unable to Import %1 Files").arg(QLocale().toString(outcome.failures.size())),
                                      failures, UserInteraction::AlertStyle::Warning};
    }
    const bool cancelled = outcome.end == End::cancelled;
    const QString cause = cancelled ? QStringLiteral("the import was cancelled") : QStringLiteral("the project closed");
    // With 3 of 10 files imported before a cancel, this reads "3 of 10 files were imported before
    // the import was cancelled.", followed by the note that they stay. With none imported, that
    // second sentence is dropped.
    QString message = outcome.importedCount == 0
        ? QStringLiteral("None of the %1 were imported before %2.").arg(fileCount(outcome.total), cause)
        : QStringLiteral("%1 of %2 were imported before %3. The notes made from them stay in the project.")
              .arg(QLocale().toString(outcome.importedCount), fileCount(outcome.total), cause);
    if (!failures.isEmpty())
        message += QStringLiteral("\n\nNot imported:\n") + failures;
    return UserInteraction::Alert{cancelled ? QStringLiteral("Import Cancelled") : QStringLiteral("Import Stopped"),
                                  message, UserInteraction::AlertStyle::Informational};
}

// QDialog::reject() is deliberately not called: the sheet has to live on until the outcome
// arrives.
void FileImportProgressSheet::reject()
{
    // Escape and Cancel: the import ends at once, and end() closes the sheet.
    if (m_appState)
        m_appState->cancelFileImport();
}

void FileImportProgressSheet::showProgress(int done, int total)
{
    m_label->setText(progressText(done, total));
    // A range of 0 to 0 would turn the bar into a busy indicator, so the maximum is at least 1.
    // The value is capped to match, since QProgressBar ignores a value outside its range: 5 of 3
    // shows as 3.
    m_bar->setRange(0, std::max(total, 1));
    m_bar->setValue(std::min(done, std::max(total, 1)));
}

void FileImportProgressSheet::end(const AppState::FileImportOutcome &outcome)
{
    // Set before anything else, so a timer still pending shows nothing and the destructor does not
    // cancel an import that has ended.
    m_ended = true;
    hide();
    // Not from inside the import's last step, which may be a project closing.
    QTimer::singleShot(0, this, [this, outcome] {
        // Runs on a later pass of the event loop with its own copy of the outcome. If the sheet is
        // destroyed before then, neither the signal nor the alerts happen.
        emit ended(outcome);
        // While the app is terminating, the alerts are skipped but ended() has still been emitted.
        // An AppState that is already gone does not suppress them.
        if (!m_appState || !m_appState->isAppTerminating()) {
            if (const std::optional<UserInteraction::Alert> alert = endAlert(outcome)) {
                if (!outcome.failures.isEmpty())
                    UserInteraction::current().beep();
                UserInteraction::current().showAlert(*alert);
            }
            // Outside the alert's condition, because an import with no refused files can still
            // have left pictures out.
            PictureIntake::tell(outcome.picturesLeftOut);
        }
        deleteLater();
    });
}
