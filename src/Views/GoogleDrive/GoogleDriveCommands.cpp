/*
 * Turns the command bus's Drive notifications into runs, one new run object for each sign-in,
 * disconnect, import or export. Such a command first makes sure the sign-in service and client are
 * there, then creates the run as a child of this object, adopts it and starts it. After that the
 * run goes on by itself through callbacks, and only its latest progress window is tracked here.
 * Opening the last export needs no service and no run: it reads the link an earlier export stored
 * in the preferences.
 */
#include "GoogleDriveCommands.h"

#include "GoogleDriveExportRun.h"
#include "GoogleDriveImportRun.h"

#include "Integrations/GoogleDrive/GoogleDriveAccount.h"
#include "Integrations/GoogleDrive/GoogleDriveFiles.h"
#include "Integrations/GoogleDrive/GoogleDriveUserMessages.h"
#include "Integrations/NetworkServices.h"
#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"

#include <QUrl>

namespace {

// The sign-in and disconnect commands: a wait in the browser, then one alert.
class GoogleDriveConnectionRun final : public GoogleDriveRun {
public:
    using GoogleDriveRun::GoogleDriveRun;

    // Ends through finish() on each path, also when there is no sign-in service. An account that
    // did connect is reported even if the user cancelled meanwhile; a failure after a cancel shows
    // no alert.
    void signIn()
    {
        if (!m_services.oauth)
            return finish();
        waitForBrowser(QStringLiteral("Waiting for Google sign-in in your browser…"));
        m_services.oauth->signIn(guarded([this](GoogleDriveResult<QString> email) {
            hideProgress();
            if (email)
                showShellAlert(QStringLiteral("Google Drive Connected"),
                               QStringLiteral("Connected as ") + *email
                                   + QStringLiteral(". Quillstead will only access Google Drive when you explicitly import or export."));
            else if (!cancelledByUser())
                showShellAlert(QStringLiteral("Unable to Connect Google Drive"),
                               googleDriveUserMessage(email.error(), GoogleDriveOperation::signIn));
            finish();
        }));
    }

    void disconnect()
    {
        if (!m_services.oauth)
            return finish();
        m_services.oauth->disconnect(true, guarded([this] {
            showShellAlert(QStringLiteral("Google Drive Disconnected"),
                           QStringLiteral("Local Google Drive tokens and connection state have been cleared. Imported "
                                          "Quillstead files are not deleted."));
            finish();
        }));
    }
};

} // namespace

GoogleDriveCommands::GoogleDriveCommands(GoogleDriveServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // The observer keeps only `this` and the member pointer, so nothing refers to this local
    // helper once the constructor returns.
    const auto on = [this, &center](const QString &name, void (GoogleDriveCommands::*action)()) {
        center.addObserver(name, this, [this, action](const Notification &) {
            assertMainThread();
            (this->*action)();
        });
    };
    on(AppCommandEvents::googleDriveSignIn, &GoogleDriveCommands::signInToGoogleDrive);
    on(AppCommandEvents::googleDriveDisconnect, &GoogleDriveCommands::disconnectGoogleDrive);
    on(AppCommandEvents::googleDriveImport, &GoogleDriveCommands::prepareGoogleDriveImport);
    on(AppCommandEvents::googleDriveOpenLastExport, &GoogleDriveCommands::openLastGoogleDriveExport);
    // The two export commands share one method that takes a bool, which does not fit the helper's
    // pointer type, so each passes its own value.
    center.addObserver(AppCommandEvents::googleDriveExportCurrentNote, this,
                       [this](const Notification &) { prepareGoogleDriveExport(false); });
    center.addObserver(AppCommandEvents::googleDriveExportCurrentPDF, this,
                       [this](const Notification &) { prepareGoogleDriveExport(true); });
}

// Delegates with both services null, so the observers are registered once, in the other
// constructor; hasServices() fills the services in later.
GoogleDriveCommands::GoogleDriveCommands(AppState *appState, NetworkServices *network, QObject *parent)
    : GoogleDriveCommands(GoogleDriveServices{appState, nullptr, nullptr}, parent)
{
    m_network = network;
}

// Must run before a run is created, because the run is given m_services as it stands then. Without
// a network object, the services handed to the constructor are used as they are. Once both have
// been obtained they are kept; if either is still null, the user is told and the next command asks
// for both again.
bool GoogleDriveCommands::hasServices()
{
    if (!m_network || (m_services.oauth && m_services.client))
        return true;
    m_services.oauth = m_network->googleDrive();
    m_services.client = m_network->googleDriveClient();
    if (m_services.oauth && m_services.client)
        return true;
    GoogleDriveRun::presentGoogleDriveShellAlert(QStringLiteral("Google Drive Is Unavailable"),
                                                 m_network->unavailableMessage());
    return false;
}

// Called before the run starts, so that a progress window shown straight away is not missed. A
// later run's window replaces an earlier one here, while the earlier run carries on.
void GoogleDriveCommands::adopt(GoogleDriveRun *run)
{
    connect(run, &GoogleDriveRun::progressWindowShown, this,
            [this](GoogleDriveProgressWindow *window) { m_latestProgress = window; });
}

void GoogleDriveCommands::signInToGoogleDrive()
{
    if (!hasServices())
        return;
    auto *run = new GoogleDriveConnectionRun(m_services, this);
    adopt(run);
    run->signIn();
}

void GoogleDriveCommands::disconnectGoogleDrive()
{
    if (!hasServices())
        return;
    auto *run = new GoogleDriveConnectionRun(m_services, this);
    adopt(run);
    run->disconnect();
}

void GoogleDriveCommands::prepareGoogleDriveImport()
{
    if (!hasServices())
        return;
    auto *run = new GoogleDriveImportRun(m_services, this);
    adopt(run);
    run->start();
}

void GoogleDriveCommands::prepareGoogleDriveExport(bool pdfOnly)
{
    if (!hasServices())
        return;
    auto *run = new GoogleDriveExportRun(
        m_services, pdfOnly ? GoogleDriveExportRun::Request::currentPDF : GoogleDriveExportRun::Request::currentNote, this);
    adopt(run);
    run->start();
}

void GoogleDriveCommands::openLastGoogleDriveExport()
{
    const std::optional<QString> stored =
        UserDefaults::standard().stringValue(QLatin1String(GoogleDriveAccount::lastExportWebURLKey));
    // The link came from a server and sat in a preference: only https opens.
    const QUrl url = stored ? QUrl(*stored, QUrl::StrictMode) : QUrl();
    // With nothing stored the URL is empty and therefore invalid, so it ends in the beep too.
    // Strict parsing turns down a malformed link instead of repairing it.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        UserInteraction::current().beep();
        return;
    }
    UserInteraction::current().openUrl(url);
}
