/*
 * Carries out the commands that share, export, print or reveal the user's work, or save and use
 * templates. Those that need a note fetch it through selectedNoteWithContent, which writes pending
 * drafts first, and then work on that copy. Exports and prints yield a job, which follow()
 * announces and hands to a progress sheet. The share menu and templates sheet delete themselves on
 * closing, and the QPointers to them then go null.
 */
#include "NoteOutputActions.h"

#include "Models/Templates/NoteTemplateStore.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "State/Workspace/AppState.h"
#include "State/Workspace/History/NoteVersionHistoryStore.h"
#include "Utilities/RichText/ExportManager.h"
#include "Utilities/RichText/NoteOutputJob.h"
#include "Views/Binder/TemplatesSheet.h"

#include "Platform/FileRevealer.h"
#include "Platform/MainThread.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QWidget>

namespace {

// Spelled out here, so a change of the stored key has to be made here as well.
const QString binderVisibleKey = QStringLiteral("settings.layout.binderVisible");

void beep()
{
    UserInteraction::current().beep();
}

} // namespace

// The host is also the QObject parent, so this object is destroyed with it. Revealing works from
// the start; the printer chooser stays empty until one is set.
NoteOutputActions::NoteOutputActions(AppState *appState, QWidget *host)
    : QObject(host), m_appState(appState), m_host(host), m_reveal(FileRevealer::reveal)
{
}

namespace {

// The selected note with its content, or none. The editors write what they
// show first, so output holds the text typed since the last autosave.
std::optional<NoteRecord> selectedNoteWithContent(AppState *state)
{
    if (!state)
        return std::nullopt;
    const std::optional<QUuid> id = state->selectedNoteID();
    if (!id)
        return std::nullopt;
    // Must come before selectedNote(): a record read earlier would lack what the flush writes.
    state->flushNoteDrafts(*id);
    const std::optional<NoteRecord> selected = state->selectedNote();
    // Covers two cases: no record, which the caller answers with a beep, and a record that already
    // has its content. One without it is fetched again by its ID below.
    if (!selected || selected->contentLoaded)
        return selected;
    return state->noteWithContent(selected->id);
}

// What the sheet says of a job writing a file: `doing` it, then saving it.
NoteOutputProgressSheet::Texts fileTexts(const QString &title, const QString &doing, const NoteOutputJob &job)
{
    // Only the file name is shown, not its folder: a path ending in "/Plan.pdf" gives "Exporting
    // “Plan.pdf”…" and then "Saving “Plan.pdf”…". This is a free function, so it borrows the
    // class's tr() to stay in the same translation context.
    const QString name = QFileInfo(job.path().value_or(QString())).fileName();
    return {title, doing.arg(name), NoteOutputActions::tr("Saving “%1”…").arg(name)};
}

} // namespace

QMenu *NoteOutputActions::shareMenu() const
{
    return m_shareMenu;
}

TemplatesSheet *NoteOutputActions::templatesSheet() const
{
    return m_templatesSheet;
}

QUrl NoteOutputActions::shareMailURL(const QString &title, const QString &shareText)
{
    // Each value is encoded on its own, so a "&" or "=" inside it cannot split the query: the
    // title "A & B" becomes "A%20%26%20B". The result is plain ASCII, so fromLatin1 loses nothing,
    // and StrictMode takes it as already encoded.
    const QByteArray query = "subject=" + QUrl::toPercentEncoding(title) + "&body=" + QUrl::toPercentEncoding(shareText);
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

void NoteOutputActions::presentShareSheetForCurrentNote()
{
    assertMainThread();
    const std::optional<NoteRecord> note = selectedNoteWithContent(m_appState);
    if (!note) {
        beep();
        return;
    }
    if (!m_host || !m_host->window())
        return;
    // Built once and copied into the menu's actions: selecting another note while the menu is up
    // does not change what is shared.
    const QString shareText = note->title + QStringLiteral("\n\n") + note->body;
    const QString title = note->title;
    // At most one share menu is up; a repeated command replaces the earlier one.
    if (m_shareMenu)
        m_shareMenu->close();
    auto *menu = new QMenu(m_host->window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(tr("Share"));
    menu->addAction(tr("Copy"), menu, [shareText] { QGuiApplication::clipboard()->setText(shareText); });
    menu->addAction(tr("Email…"), menu,
                    [title, shareText] { UserInteraction::current().openUrl(shareMailURL(title, shareText)); });
    m_shareMenu = menu;
    // Hanging from the top trailing corner of the workspace, 6 points in,
    // below the toolbar: over the window, never off at the screen's edge.
    const QPoint anchor(m_host->width() - 6 - menu->sizeHint().width(), 6);
    // popup() takes screen coordinates and returns at once, so the menu outlives this call. With a
    // host 1000 wide and a menu 180 wide, the anchor is x = 814 and the menu ends at 994.
    menu->popup(m_host->mapToGlobal(anchor));
}

void NoteOutputActions::exportCurrentNoteAsPDF()
{
    assertMainThread();
    const std::optional<NoteRecord> note = selectedNoteWithContent(m_appState);
    if (!note) {
        beep();
        return;
    }
    // m_appState needs no test here, since a note is only found with a state present. Without a
    // job there is nothing to follow, and the command ends with neither a signal nor a sheet.
    if (NoteOutputJob *job = ExportManager::exportNoteAsPDF(*note, m_appState->currentProjectRootURL(), this))
        follow(job, fileTexts(tr("Exporting PDF"), tr("Exporting “%1”…"), *job));
}

void NoteOutputActions::exportCurrentNoteAsPlainText()
{
    assertMainThread();
    const std::optional<NoteRecord> note = selectedNoteWithContent(m_appState);
    if (!note) {
        beep();
        return;
    }
    if (NoteOutputJob *job = ExportManager::exportNoteAsPlainText(*note, this))
        follow(job, fileTexts(tr("Exporting Plain Text"), tr("Exporting “%1”…"), *job));
}

void NoteOutputActions::exportCurrentNoteAsMarkdown()
{
    assertMainThread();
    const std::optional<NoteRecord> note = selectedNoteWithContent(m_appState);
    if (!note) {
        beep();
        return;
    }
    if (NoteOutputJob *job = ExportManager::exportNoteAsMarkdown(*note, this))
        follow(job, fileTexts(tr("Exporting Markdown"), tr("Exporting “%1”…"), *job));
}

void NoteOutputActions::printCurrentNote()
{
    assertMainThread();
    const std::optional<NoteRecord> note = selectedNoteWithContent(m_appState);
    if (!note) {
        beep();
        return;
    }
    // The print panel proposes "<document name>.pdf" when printing to a
    // file: a "/" in the title would name a folder that does not exist.
    const QString name = ExportManager::suggestedBaseName(*note);
    // Exactly two ways to start a job are handed over: one draws to a printer, the other writes a
    // PDF file. Both lambdas hold the local note and name by reference, so they may only be called
    // before print() returns.
    const PrintModule::Outcome outcome = PrintModule::print(
        name, ExportManager::paperSize(), m_choosePrinter, m_host ? m_host->window() : nullptr,
        [this, &note, &name](std::unique_ptr<QPagedPaintDevice> printer, bool grayscale) {
            const DrawnTextRecorder::Ink ink = grayscale ? DrawnTextRecorder::Ink::grey : DrawnTextRecorder::Ink::asPainted;
            // The job takes over the printer device. There is no file to name, so the sheet shows
            // the note's name.
            if (NoteOutputJob *job = ExportManager::startPrinting(*note, std::move(printer), ink, this))
                follow(job, {tr("Printing"), tr("Printing “%1”…").arg(name), tr("Sending “%1” to the printer…").arg(name)});
        },
        [this, &note](const QString &path, const QPageLayout &layout, bool grayscale) {
            const DrawnTextRecorder::Ink ink = grayscale ? DrawnTextRecorder::Ink::grey : DrawnTextRecorder::Ink::asPainted;
            if (NoteOutputJob *job = ExportManager::startPrintingToPDFFile(*note, path, layout, ink, this))
                follow(job, fileTexts(tr("Printing"), tr("Printing “%1”…"), *job));
        });
    // Only missing print support is reported here; any other outcome ends the command without a
    // message.
    if (outcome == PrintModule::Outcome::unavailable) {
        UserInteraction::current().showAlert({QStringLiteral("Print Support Unavailable"), PrintModule::unavailableMessage(),
                                              UserInteraction::AlertStyle::Warning});
    }
}

void NoteOutputActions::follow(NoteOutputJob *job, const NoteOutputProgressSheet::Texts &texts)
{
    // Listeners get the job before its sheet exists.
    emit outputStarted(job);
    // Not kept in a member: the sheet deletes itself when the job ends or is destroyed. It appears
    // only after its delay, so a job that ends sooner never shows one.
    new NoteOutputProgressSheet(job, texts, m_host ? m_host->window() : nullptr);
}

void NoteOutputActions::showCurrentProjectInFinder()
{
    assertMainThread();
    // Also makes the binder visible, with or without an open project.
    UserDefaults::standard().setBool(binderVisibleKey, true);
    QString target;
    // Picks the project's data folder if it exists, otherwise the project root, and with no
    // project open the folder that holds the projects.
    if (const std::optional<QString> root = m_appState ? m_appState->currentProjectRootURL() : std::nullopt) {
        const QString data = ProjectLibraryController::projectDataDirectoryURL(*root);
        target = QFileInfo::exists(data) ? data : *root;
    } else {
        target = ProjectLibraryController::projectsDirectoryURL();
        // Shown even when it cannot be made; the file manager says why.
        QDir().mkpath(target);
    }
    if (m_reveal)
        m_reveal(target);
}

void NoteOutputActions::openVersionHistoryFolder()
{
    assertMainThread();
    const std::optional<QString> folder =
        NoteVersionHistoryStore::historyDirectoryURL(m_appState ? m_appState->currentProjectRootURL() : std::nullopt);
    if (!folder) {
        beep();
        return;
    }
    // Made before opening, as the folder may not exist yet. The result is not tested.
    QDir().mkpath(*folder);
    UserInteraction::current().openUrl(QUrl::fromLocalFile(*folder));
}

void NoteOutputActions::saveCurrentNoteAsTemplate()
{
    assertMainThread();
    const std::optional<NoteRecord> note = selectedNoteWithContent(m_appState);
    if (!note) {
        beep();
        return;
    }
    UserInteraction::TextPrompt prompt;
    prompt.title = tr("Save as Template");
    prompt.message = tr("Enter a name for this template.");
    // Names the field; the title names the command.
    prompt.placeholder = tr("Template Name");
    prompt.acceptLabel = tr("Save");
    prompt.cancelLabel = tr("Cancel");
    prompt.text = note->titleForList();
    // The note was copied before the prompt, so the template holds its text as of the command.
    // Cancelling ends quietly, while a name of nothing but spaces is trimmed to empty and beeps.
    const std::optional<QString> answer = UserInteraction::current().promptText(prompt);
    if (!answer)
        return;
    const QString name = answer->trimmed();
    if (name.isEmpty()) {
        beep();
        return;
    }
    const Result<NoteTemplateRecord> saved = NoteTemplateStore::saveTemplate(name, *note);
    // The beep alone would not tell why saving failed, so the store's own message is shown with
    // it.
    if (!saved) {
        beep();
        UserInteraction::current().showAlert(
            {tr("Unable to Save Template"), saved.errorMessage(), UserInteraction::AlertStyle::Warning});
    }
}

void NoteOutputActions::presentTemplatesSheet()
{
    assertMainThread();
    // No beep here: the sheet starts a new note and needs none selected.
    if (!m_appState || !m_host)
        return;
    // A repeated command brings the open sheet forward instead of stacking a second one.
    if (m_templatesSheet) {
        m_templatesSheet->raise();
        return;
    }
    auto *sheet = new TemplatesSheet(
        [this](const NoteTemplateRecord &record) {
            // Both pointers are tested again, because the choice comes long after this method has
            // returned. The note is created before the sheet closes; the cancel handler only
            // closes it.
            if (m_appState)
                m_appState->createNote(record);
            if (m_templatesSheet)
                m_templatesSheet->done(QDialog::Accepted);
        },
        [this] {
            if (m_templatesSheet)
                m_templatesSheet->done(QDialog::Rejected);
        },
        m_host->window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Set before open(), which returns at once, so the handlers above and templatesSheet() can
    // find the sheet from the moment it shows.
    m_templatesSheet = sheet;
    sheet->open();
}
