/*
 * Supplies the waiting, cancelling and asking that Drive workflows share. Each wait shows the one
 * progress window and stores its own way to stop in m_cancelCurrent, replacing the last;
 * hideProgress() clears it. Cancel only requests a stop, and the workflow carries on from the
 * callback of the operation it was waiting for.
 */
#include "GoogleDriveRun.h"

#include "GoogleDriveProgressWindow.h"

#include "Integrations/GoogleDrive/GoogleDriveAccount.h"
#include "Integrations/GoogleDrive/GoogleDriveFiles.h"
#include "Integrations/GoogleDrive/GoogleDriveTransfer.h"
#include "Integrations/GoogleDrive/GoogleDriveUserMessages.h"
#include "Platform/Widgets/WindowOrdering.h"
#include "Utilities/RichText/ExportProgress.h"

GoogleDriveRun::GoogleDriveRun(GoogleDriveServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
}

GoogleDriveRun::~GoogleDriveRun()
{
    // The window's parent is the main window, not this run, so it must be deleted here. If the
    // main window went first, the QPointer is null and the delete does nothing.
    delete m_progress;
}

void GoogleDriveRun::presentGoogleDriveShellAlert(const QString &title, const QString &message)
{
    UserInteraction::Question alert;
    alert.title = title;
    alert.message = message + QStringLiteral("\n\n") + GoogleDriveUserMessages::accessSentence();
    alert.buttons = {QStringLiteral("OK")};
    UserInteraction::current().ask(alert);
}

UserInteraction::Answer GoogleDriveRun::ask(const UserInteraction::Question &question)
{
    hideProgress();
    return UserInteraction::current().ask(question);
}

void GoogleDriveRun::showShellAlert(const QString &title, const QString &message)
{
    hideProgress();
    presentGoogleDriveShellAlert(title, message);
}

void GoogleDriveRun::showProgress(const QString &step, const QString &fileName)
{
    if (!m_progress) {
        m_progress = new GoogleDriveProgressWindow(WindowOrdering::mainWindow());
        connect(m_progress, &GoogleDriveProgressWindow::cancelRequested, this, [this] {
            // Set before cancel() runs, so a callback fired from inside it already sees
            // cancelledByUser() as true.
            m_cancelledByUser = true;
            // Emptying the member first means a second click cancels nothing twice, and
            // hideProgress() can clear it while the function is still running.
            if (std::function<void()> cancel = std::exchange(m_cancelCurrent, {}))
                cancel();
        });
    }
    m_progress->showStep(step, fileName);
    if (!m_progress->isVisible()) {
        m_progress->show();
        emit progressWindowShown(m_progress);
    }
}

void GoogleDriveRun::waitForBrowser(const QString &step)
{
    showProgress(step, QString());
    m_cancelCurrent = [oauth = m_services.oauth] {
        if (oauth)
            oauth->cancelAuthorization();
    };
}

void GoogleDriveRun::follow(GoogleDriveTransfer *transfer, const QString &step, const QString &fileName)
{
    showProgress(step, fileName);
    QPointer<GoogleDriveTransfer> tracked = transfer;
    m_cancelCurrent = [tracked] {
        if (tracked)
            tracked->cancel();
    };
    // Must follow showProgress(), which creates m_progress on first use.
    connect(transfer, &GoogleDriveTransfer::progress, m_progress, &GoogleDriveProgressWindow::setBytes);
}

// No byte counts are connected for this kind of work, so the bar stays busy. The stored function
// shares ownership of the work until it is replaced or cleared.
void GoogleDriveRun::follow(const std::shared_ptr<ExportProgress> &work, const QString &step, const QString &fileName)
{
    showProgress(step, fileName);
    m_cancelCurrent = [work] { work->cancel(); };
}

void GoogleDriveRun::hideProgress()
{
    m_cancelCurrent = {};
    if (m_progress)
        m_progress->hide();
}

// Calls done at once when there is no account or it is already connected, otherwise after sign-in,
// so callers must cope with both.
void GoogleDriveRun::ensureGoogleDriveConnection(std::function<void(bool)> done)
{
    if (!m_services.oauth)
        return done(false);
    if (m_services.oauth->isConnected())
        return done(true);
    waitForBrowser(QStringLiteral("Waiting for Google sign-in in your browser…"));
    m_services.oauth->signIn(guarded([this, done](GoogleDriveResult<QString> signedIn) {
        hideProgress();
        if (signedIn)
            return done(true);
        if (!cancelledByUser())
            showShellAlert(QStringLiteral("Unable to Connect Google Drive"),
                           googleDriveUserMessage(signedIn.error(), GoogleDriveOperation::signIn));
        done(false);
    }));
}

void GoogleDriveRun::finish()
{
    hideProgress();
    // Deferred because finish() is reached from this object's own methods and callbacks, which
    // still have to return.
    deleteLater();
}
