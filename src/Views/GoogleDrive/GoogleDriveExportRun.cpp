/*
 * Exports the selected note to Google Drive as a chain of asynchronous steps, each started from
 * the callback of the one before. Connection and permission come first, then the payload, the
 * access token, the destination, a lookup for a file of the same name, and the upload or
 * replacement. What later steps need is kept in the members m_note, m_payload, m_accessToken and
 * m_destination, so the order matters: the steps after buildPayload() dereference m_payload
 * unchecked. The chain ends in succeed() or fail(), and fail() may start it over once after a new
 * sign-in.
 */
#include "GoogleDriveExportRun.h"

#include "Integrations/GoogleDrive/GoogleDriveAccount.h"
#include "Integrations/GoogleDrive/GoogleDriveFileNames.h"
#include "Integrations/GoogleDrive/GoogleDriveFiles.h"
#include "Integrations/GoogleDrive/GoogleDriveTransfer.h"
#include "Integrations/GoogleDrive/GoogleDriveUserMessages.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Process/DetachedWork.h"
#include "Utilities/RichText/ExportProgress.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

namespace {

using Kind = GoogleDriveIntegrationError::Kind;
using ExportManager::GoogleDriveExportPayloadError;
using ExportManager::GoogleDriveNoteExportFormat;

// Wraps a failure the run finds itself, a declined prompt included, so that it passes through
// fail() just like an error from Drive.
GoogleDriveError integrationError(Kind kind) { return GoogleDriveIntegrationError{kind, {}}; }

// Has no parentFolderID, which is how the later steps tell My Drive from a listed folder: the
// lookup puts "root" in its place, and upload() offers no fallback from it.
const GoogleDriveExportDestination myDrive{QStringLiteral("root"), QStringLiteral("My Drive"), std::nullopt};

QString quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// True only for a failed API request with status 403. The error is a variant, so its other
// alternatives give a null pointer here and count as not forbidden.
bool isForbidden(const GoogleDriveError &error)
{
    const auto *api = std::get_if<GoogleDriveAPIError>(&error);
    return api && api->kind == GoogleDriveAPIError::Kind::requestFailed && api->statusCode == 403;
}

GoogleDriveError payloadError(const GoogleDriveExportPayloadError &error)
{
    // A PDF note's document that cannot be had is a file error: the export's own sentence covers it.
    if (error.kind == GoogleDriveExportPayloadError::Kind::unableToWriteFile)
        return GoogleDriveFileError{error.errorDescription()};
    return GoogleDriveDescribedError{error.errorDescription()};
}

// Opened or copied only when it is an https link.
std::optional<QUrl> safeLink(const std::optional<QString> &link)
{
    if (!link)
        return std::nullopt;
    // Strict parsing makes a malformed link invalid instead of repairing it, and a link without a
    // host is dropped as well.
    const QUrl url(*link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

GoogleDriveExportRun::GoogleDriveExportRun(GoogleDriveServices services, Request request, QObject *parent)
    : GoogleDriveRun(std::move(services), parent), m_request(request)
{
}

GoogleDriveExportRun::~GoogleDriveExportRun()
{
    // A payload being built for a run that is gone stops.
    if (m_payloadWork)
        m_payloadWork->cancel();
}

// Decides whether a new sign-in could help against a refusal. Quota and rate limits also come as
// 403 but outlast a sign-in, so they are ruled out before the permission words are looked for:
// "Rate limit exceeded for this access" gives false, "Insufficient Permission" gives true. A 403
// without any message counts as a permission problem; one with other wording does not.
bool GoogleDriveExportRun::shouldReconnectGoogleDriveForExport(const GoogleDriveError &error)
{
    if (!isForbidden(error))
        return false;
    // std::get cannot throw here, since isForbidden() has just found this alternative in the
    // variant.
    const QString message = std::get<GoogleDriveAPIError>(error).message.toLower();
    if (message.contains(QLatin1String("quota")) || message.contains(QLatin1String("rate")))
        return false;
    if (message.isEmpty())
        return true;
    for (const char *word : {"access", "forbidden", "insufficient", "permission"}) {
        if (message.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

void GoogleDriveExportRun::start()
{
    exportToGoogleDrive();
}

// Also the way back in after a reconnect, so it drops the earlier payload and reads the selected
// note afresh. The selection is read only once the connection stands: a note chosen during the
// sign-in is the one that goes up.
void GoogleDriveExportRun::exportToGoogleDrive()
{
    m_payload.reset();
    ensureGoogleDriveConnection(guarded([this](bool connected) {
        if (!connected)
            return fail(integrationError(Kind::cancelled));
        // Without an AppState there is no note, and the run ends as if none were selected.
        const std::optional<NoteRecord> note = m_services.appState ? m_services.appState->selectedNote() : std::nullopt;
        if (!note)
            return fail(integrationError(Kind::noSelectedNote));
        if (m_request == Request::currentPDF && !note->isEmbeddedPDF())
            return fail(integrationError(Kind::noSelectedPDF));
        m_note = *note;
        refreshPermissionIfNeeded([this] { buildPayload(); });
    }));
}

// Checks the stored token's scope before any work goes into the payload. `then` runs directly when
// the scope is there, otherwise only after a successful sign-in. This reconnect does not set
// m_reconnected, so fail() can still offer one of its own if Drive refuses the export later.
void GoogleDriveExportRun::refreshPermissionIfNeeded(std::function<void()> then)
{
    m_services.oauth->loadToken(guarded([this, then](GoogleDriveResult<GoogleDriveOAuthToken> token) {
        if (!token)
            return fail(token.error());
        if (token->hasRequiredDriveFileScope())
            return then();
        if (!promptReconnect(ReconnectReason::missingExportScope))
            return fail(integrationError(Kind::cancelled));
        reconnect(then);
    }));
}

// Signs out before signing in, and calls `then` only when the new sign-in succeeded. Used both for
// a missing scope, where the export goes on to buildPayload(), and after a refusal, where it
// starts from the beginning.
void GoogleDriveExportRun::reconnect(std::function<void()> then)
{
    m_services.oauth->disconnect(false, guarded([this, then] {
        waitForBrowser(QStringLiteral("Waiting for Google sign-in in your browser…"));
        m_services.oauth->signIn(guarded([this, then](GoogleDriveResult<QString> signedIn) {
            hideProgress();
            if (!signedIn)
                return fail(signedIn.error());
            then();
        }));
    }));
}

void GoogleDriveExportRun::buildPayload()
{
    // The note as the editors show it (typed since the last autosave too),
    // its content read: a note listed without it would go up empty.
    if (m_services.appState) {
        m_services.appState->flushNoteDrafts(m_note.id);
        // If the content cannot be had, the record taken from the selection stays in use.
        if (std::optional<NoteRecord> current = m_services.appState->noteWithContent(m_note.id))
            m_note = *current;
    }
    // An embedded PDF note goes up as PDF without a question; other notes get the format prompt,
    // and closing it with Cancel ends the run before anything is built.
    std::optional<GoogleDriveNoteExportFormat> format = GoogleDriveNoteExportFormat::pdf;
    if (!m_note.isEmbeddedPDF()) {
        format = promptFormat();
        if (!format)
            return fail(integrationError(Kind::cancelled));
    }
    const std::optional<QString> projectRoot = m_services.appState ? m_services.appState->currentProjectRootURL() : std::nullopt;
    // A long note takes seconds to lay out and draw: beside the main thread.
    auto work = ExportManager::googleDrivePayloadWork(m_note, *format, projectRoot);
    // Shared with the work itself, which holds its own reference. The run can therefore let go of
    // the progress object, or be destroyed after cancelling it, while the work is still using it.
    m_payloadWork = std::make_shared<ExportProgress>();
    follow(m_payloadWork, QStringLiteral("Preparing the export…"), ExportManager::suggestedBaseName(m_note));
    DetachedWork::run(
        this, [work = std::move(work), progress = m_payloadWork] { return work(*progress); },
        [this](const ExportManager::GoogleDrivePayloadResult &payload) {
            m_payloadWork.reset();
            hideProgress();
            // Asked before the payload is looked at, so one that was finished in spite of a cancel
            // is not uploaded.
            if (cancelledByUser())
                return fail(integrationError(Kind::cancelled));
            if (!payload)
                return fail(payloadError(payload.error()));
            m_payload = *payload;
            // The token is fetched after the format prompt and the build, so the time they take
            // does not use up its lifetime. The folder list, the lookup and the upload then share
            // this one token.
            m_services.oauth->validAccessToken(guarded([this](GoogleDriveResult<QString> token) {
                if (!token)
                    return fail(token.error());
                m_accessToken = *token;
                chooseDestination();
            }));
        },
        BackgroundPriority::Wait::user);
}

// A failed folder listing does not end the export. Its message goes into the destination prompt,
// which then has My Drive as its only row. Cancelling the listing does end it.
void GoogleDriveExportRun::chooseDestination()
{
    GoogleDriveTransfer *transfer = m_services.client->listRootFolders(
        m_accessToken, guarded([this](GoogleDriveResult<QList<GoogleDriveFileMetadata>> folders) {
            hideProgress();
            if (cancelledByUser())
                return fail(integrationError(Kind::cancelled));
            std::optional<QString> folderListError;
            if (!folders)
                folderListError = googleDriveUserMessage(folders.error(), GoogleDriveOperation::folderList);
            const std::optional<GoogleDriveExportDestination> destination =
                promptDestination(folders ? *folders : QList<GoogleDriveFileMetadata>(), folderListError);
            if (!destination)
                return fail(integrationError(Kind::cancelled));
            m_destination = *destination;

            UserInteraction::Question confirm;
            confirm.title = QStringLiteral("Export to Google Drive");
            confirm.message = QStringLiteral("Quillstead will upload ") + quoted(m_payload->fileName) + QStringLiteral(" to ")
                + m_destination.name + QStringLiteral(". No other Drive files are scanned or synced.");
            confirm.buttons = {QStringLiteral("Export"), QStringLiteral("Cancel")};
            // Nothing has been sent up to this point; any answer but the first button ends the run
            // without an upload.
            if (ask(confirm).button != 0)
                return fail(integrationError(Kind::cancelled));
            lookUpSameName();
        }));
    follow(transfer, QStringLiteral("Loading Google Drive folders…"), QString());
}

// Looks for the payload's file name in the chosen folder, so that the user decides between
// replacing and copying before any data is sent.
void GoogleDriveExportRun::lookUpSameName()
{
    const QString folderID = m_destination.parentFolderID.value_or(QStringLiteral("root"));
    GoogleDriveTransfer *transfer = m_services.client->findExistingFile(
        m_payload->fileName, folderID, m_accessToken,
        guarded([this](GoogleDriveResult<std::optional<GoogleDriveFileMetadata>> existing) {
            hideProgress();
            // A folder that may not be searched may still take the upload.
            if (!existing && !isForbidden(existing.error()))
                return fail(existing.error());
            // Reached with either a refused search or an empty result; both upload under the plain
            // name, without a question about overwriting.
            if (!existing || !existing->has_value())
                return upload(m_payload->fileName, m_destination, true);

            UserInteraction::Question overwrite;
            overwrite.title = QStringLiteral("File Already Exists");
            overwrite.message = quoted(m_payload->fileName) + QStringLiteral(" already exists in ") + m_destination.name
                + QLatin1Char('.');
            overwrite.style = UserInteraction::AlertStyle::Warning;
            overwrite.buttons = {QStringLiteral("Replace Existing File"), QStringLiteral("Save as Copy"), QStringLiteral("Cancel")};
            switch (ask(overwrite).button) {
            // The first star unwraps the result and the second the optional in it; both were found
            // to be filled above.
            case 0: return replace(**existing);
            case 1: return upload(GoogleDriveFileNames::copyFileName(m_payload->fileName), m_destination, true);
            default: return fail(integrationError(Kind::cancelled));
            }
        }));
    follow(transfer, QStringLiteral("Checking the Google Drive folder…"), m_payload->fileName);
}

// Puts the new content into the file with the existing id, so no parent folder is passed. There is
// no My Drive fallback here: a 403 goes to fail(), which may offer the reconnect.
void GoogleDriveExportRun::replace(const GoogleDriveFileMetadata &existing)
{
    GoogleDriveTransfer *transfer = m_services.client->replace(
        existing.id, m_payload->fileName, m_payload->mimeType, m_payload->data, m_accessToken,
        guarded([this](GoogleDriveResult<GoogleDriveUploadedFile> file) {
            hideProgress();
            if (!file)
                return fail(file.error());
            succeed(*file, m_destination);
        }));
    follow(transfer, QStringLiteral("Uploading to Google Drive…"), m_payload->fileName);
}

// Calls itself at most once more: the fallback passes false for fallbackAllowed. Name and
// destination are captured by value because the references are gone when the reply arrives. The
// destination is passed along rather than read from m_destination, so after a fallback succeed()
// remembers and names My Drive, not the folder that refused.
void GoogleDriveExportRun::upload(const QString &name, const GoogleDriveExportDestination &destination, bool fallbackAllowed)
{
    GoogleDriveTransfer *transfer = m_services.client->upload(
        name, m_payload->mimeType, m_payload->data, destination.parentFolderID, m_accessToken,
        guarded([this, name, destination, fallbackAllowed](GoogleDriveResult<GoogleDriveUploadedFile> file) {
            hideProgress();
            if (file)
                return succeed(*file, destination);
            // The fallback is offered only for a 403 on a listed folder. Other errors, and a
            // refusal by My Drive itself, go to fail().
            if (!fallbackAllowed || !isForbidden(file.error()) || !destination.parentFolderID)
                return fail(file.error());
            UserInteraction::Question fallback;
            fallback.title = QStringLiteral("Folder Access Denied");
            fallback.message = QStringLiteral("Google Drive would not let Quillstead upload ") + quoted(name)
                + QStringLiteral(" to ") + destination.name + QStringLiteral(". Upload it to My Drive instead?");
            fallback.style = UserInteraction::AlertStyle::Warning;
            fallback.buttons = {QStringLiteral("Upload to My Drive"), QStringLiteral("Cancel")};
            if (ask(fallback).button != 0)
                return fail(integrationError(Kind::cancelled));
            upload(name, myDrive, false);
        }));
    follow(transfer, QStringLiteral("Uploading to Google Drive…"), name);
}

// Stores the folder's id, which promptDestination() uses to preselect a row in the next export,
// and the web link, which the command for opening the last export reads.
void GoogleDriveExportRun::succeed(const GoogleDriveUploadedFile &file, const GoogleDriveExportDestination &destination)
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setString(QLatin1String(GoogleDriveAccount::lastUsedFolderNameKey), destination.name);
    defaults.setString(QLatin1String(GoogleDriveAccount::lastUsedFolderIDKey), destination.id);
    if (file.webViewLink)
        defaults.setString(QLatin1String(GoogleDriveAccount::lastExportWebURLKey), *file.webViewLink);
    presentSuccess(file, destination);
    finish();
}

// Every failed or declined step ends up here. The order of the checks counts: a cancel finishes
// without an alert, then a refusal may lead to a reconnect, and only what is left is shown as a
// failed export. Each path calls finish() except the reconnect, which keeps the run alive.
void GoogleDriveExportRun::fail(const GoogleDriveError &error)
{
    hideProgress();
    if (isCancellation(error) || cancelledByUser())
        return finish();
    if (!m_reconnected && shouldReconnectGoogleDriveForExport(error)) {
        if (!promptReconnect(ReconnectReason::exportDenied))
            return finish();
        // Only one reconnect: a second refusal is reported.
        m_reconnected = true;
        // The whole export runs again, so the format, the destination and the confirmation are
        // asked for a second time.
        return reconnect([this] { exportToGoogleDrive(); });
    }
    showShellAlert(QStringLiteral("Export Failed"), googleDriveUserMessage(error, GoogleDriveOperation::exportFile));
    finish();
}

// The reason changes only the wording. Any answer other than the first button counts as a refusal,
// and the caller then ends the run.
bool GoogleDriveExportRun::promptReconnect(ReconnectReason reason)
{
    UserInteraction::Question question;
    question.title = QStringLiteral("Refresh Google Drive Permission");
    question.message = reason == ReconnectReason::missingExportScope
        ? QStringLiteral("Quillstead needs to refresh your Google Drive permission before exporting. Sign in again to continue.")
        : QStringLiteral("Google Drive denied the export. This can happen when the saved Google session was created "
                         "before export permission was available. Sign in again and retry the export?");
    question.style = UserInteraction::AlertStyle::Warning;
    question.buttons = {QStringLiteral("Sign In Again"), QStringLiteral("Cancel")};
    return ask(question).button == 0;
}

std::optional<ExportManager::GoogleDriveNoteExportFormat> GoogleDriveExportRun::promptFormat()
{
    UserInteraction::Question question;
    question.title = QStringLiteral("Export Current Note to Google Drive");
    question.message = QStringLiteral("Choose the format to upload. Quillstead will ask you to choose a Drive destination "
                                      "before uploading.");
    question.buttons = {QStringLiteral("Continue"), QStringLiteral("Cancel")};
    // The rows must stay in the order of the formats array below, since the chosen row is used as
    // its index. Row 0, PDF, is preselected.
    question.chooser = UserInteraction::Chooser{
        QStringLiteral("Format:"),
        {QStringLiteral("PDF"), QStringLiteral("Rich Text (.rtf)"), QStringLiteral("Markdown (.md)"), QStringLiteral("Plain Text (.txt)")},
        0,
        260};
    const UserInteraction::Answer answer = ask(question);
    if (answer.button != 0)
        return std::nullopt;
    static const GoogleDriveNoteExportFormat formats[] = {GoogleDriveNoteExportFormat::pdf, GoogleDriveNoteExportFormat::richText,
                                                          GoogleDriveNoteExportFormat::markdown,
                                                          GoogleDriveNoteExportFormat::plainText};
    // Clamping keeps the index inside the array: a row of -1 gives PDF, and 7 gives plain text.
    return formats[std::clamp(answer.chosenRow, 0, 3)];
}

// Row i of the chooser is entry i of destinations, with My Drive in row 0 and the folders after it
// in the order they were listed. The names are built in the same loop order, so the chosen row can
// index the list directly.
std::optional<GoogleDriveExportDestination> GoogleDriveExportRun::promptDestination(
    const QList<GoogleDriveFileMetadata> &folders, const std::optional<QString> &folderListError)
{
    QList<GoogleDriveExportDestination> destinations{myDrive};
    // The folder's id goes in twice: once as the id to remember for next time, once as the parent
    // folder to upload into.
    for (const GoogleDriveFileMetadata &folder : folders)
        destinations.append({folder.id, folder.name, folder.id});
    QStringList names;
    int selected = 0;
    const std::optional<QString> lastID =
        UserDefaults::standard().stringValue(QLatin1String(GoogleDriveAccount::lastUsedFolderIDKey));
    for (qsizetype i = 0; i < destinations.size(); ++i) {
        names.append(destinations.at(i).name);
        // Preselects the folder used last: with folders A and B listed and B stored, row 2 is
        // chosen. The first match wins, and My Drive or a folder that is no longer listed leaves
        // row 0.
        if (lastID && selected == 0 && i > 0 && destinations.at(i).id == *lastID)
            selected = int(i);
    }

    UserInteraction::Question question;
    question.title = QStringLiteral("Choose Google Drive Destination");
    question.message = QStringLiteral("Choose where to upload ") + quoted(m_payload->fileName) + QStringLiteral(".\n\n")
        + (folderListError ? QStringLiteral("Quillstead could not load Drive folders, so My Drive is available. ") + *folderListError
                           : QStringLiteral("Quillstead lists Drive folders only after you choose Export. It does not sync, "
                                            "scan, or monitor Drive. Because Quillstead uses limited Drive permission, only "
                                            "folders Google allows this app to see may appear here."));
    question.buttons = {QStringLiteral("Continue"), QStringLiteral("Cancel")};
    question.chooser = UserInteraction::Chooser{QStringLiteral("Destination:"), names, selected, 360};
    const UserInteraction::Answer answer = ask(question);
    // Unlike the format prompt, a row outside the list is not clamped but treated as a cancel, so
    // nothing goes to a folder the user did not pick.
    if (answer.button != 0 || answer.chosenRow < 0 || answer.chosenRow >= destinations.size())
        return std::nullopt;
    return destinations.at(answer.chosenRow);
}

// Offers the link buttons only when Drive returned a link, which shifts the button numbers: "Done"
// is button 2 with a link and button 0 without one.
void GoogleDriveExportRun::presentSuccess(const GoogleDriveUploadedFile &file, const GoogleDriveExportDestination &destination)
{
    UserInteraction::Question question;
    question.title = QStringLiteral("Exported to Google Drive");
    question.message = quoted(file.name) + QStringLiteral(" was uploaded to ") + destination.name + QStringLiteral(".\n\n")
        + GoogleDriveUserMessages::accessSentence();
    if (file.webViewLink)
        question.buttons = {QStringLiteral("Open in Google Drive"), QStringLiteral("Copy Drive Link")};
    question.buttons.append(QStringLiteral("Done"));
    const int answer = ask(question).button;
    const std::optional<QUrl> link = safeLink(file.webViewLink);
    // Has to come before the answer is compared, or "Done" as button 0 would be taken for opening
    // the link.
    if (!file.webViewLink || !link)
        return;
    if (answer == 0)
        UserInteraction::current().openUrl(*link);
    else if (answer == 1)
        QGuiApplication::clipboard()->setText(link->toString());
}
