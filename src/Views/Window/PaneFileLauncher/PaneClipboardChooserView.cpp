/*
 * Imports the clipboard as a note in the current project and opens it. importClipboard() picks one
 * of three ways to read: a hand-over from another program, a direct read for short content, or a
 * background read for pictures and long rich text. All of them meet in importRead(), which checks
 * the size, settles the title, creates the note and passes it to the open callback. The import
 * button is disabled during background reads.
 */
#include "PaneClipboardChooserView.h"
#include "State/Workspace/AppStateClipboardImport.h"

#include "PaneDuplicateTitleResolution.h"

#include "Platform/SelectionHandOver.h"
#include "Platform/UserInteraction.h"
#include "Utilities/Process/DetachedWork.h"
#include "Utilities/RichText/PasteboardHandOver.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Text/PastedTextCap.h"
#include "Views/Editor/Pane/EditorPaneSettings.h"

#include <QGuiApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

PaneClipboardChooserView::PaneClipboardChooserView(AppState *appState, PaneHostKind hostKind, OpenEntry onOpenEntry,
                                                   QWidget *parent)
    : PaneChooserCard(QStringLiteral("Import from Clipboard in ") + paneHostName(hostKind), parent),
      m_appState(appState), m_onOpenEntry(std::move(onOpenEntry))
{
    auto *hints = new QVBoxLayout;
    hints->setSpacing(6);
    hints->addWidget(makeCaption(QStringLiteral("Copy text or rich content in any app first, then import here.")));
    hints->addWidget(makeCaption(QStringLiteral("Tip: This works with any app that supports copy."), true));
    contentLayout()->addLayout(hints);

    auto *actions = new QWidget(this);
    auto *actionColumn = new QVBoxLayout(actions);
    actionColumn->setContentsMargins(0, 0, 0, 0);
    actionColumn->setSpacing(10);
    m_importButton = new QPushButton(QStringLiteral("Import from Clipboard"), actions);
    m_importButton->setDefault(true);
    actionColumn->addWidget(m_importButton, 0, Qt::AlignLeft);
    actionColumn->addStretch(1);
    actions->setMinimumHeight(130);
    contentLayout()->addWidget(actions, 1);
    connect(m_importButton, &QPushButton::clicked, this, &PaneClipboardChooserView::importClipboard);
}

void PaneClipboardChooserView::importClipboard()
{
    // Another program's clipboard is handed over and read beside the main
    // thread: Qt reads it on the main thread, seconds for a large picture.
    if (const std::optional<SelectionHandOver::Source> source = SelectionHandOver::clipboard(QClipboard::Clipboard)) {
        using Read = Result<AppState::ClipboardImportRead, SelectionHandOver::Failure>;
        // Keeps a second import from starting while this one is still being read.
        m_importButton->setEnabled(false);
        DetachedWork::run(
            this,
            [from = *source, main = thread()]() -> Read {
                // Runs on the worker, so the current thread here is the worker's own. That is why
                // the view's thread was captured as main beforehand, for readClipboardImport()
                // below.
                const auto mime = PasteboardHandOver::read(from, QThread::currentThread());
                if (!mime)
                    return mime.error();
                return AppState::readClipboardImport(AppState::clipboardImportOffer(mime->get()), main);
            },
            [this](Read &&read) {
                // Comes before the error check, so the button works again after a failed read as
                // well.
                m_importButton->setEnabled(true);
                if (!read) {
                    // A failed hand-over ends here with its own message and never reaches
                    // importRead(), whose failure alert speaks of unsupported formats.
                    UserInteraction::current().showAlert(
                        {PasteboardHandOver::title(PasteboardHandOver::From::clipboardImport),
                         PasteboardHandOver::message(read.error(), PasteboardHandOver::From::clipboardImport),
                         UserInteraction::AlertStyle::Warning});
                    return;
                }
                importRead(*read);
            },
            BackgroundPriority::Wait::user);
        // The hand-over replaces the read through Qt below; falling through would import the same
        // content twice.
        return;
    }
    const AppState::ClipboardImportOffer offer = AppState::clipboardImportOffer(QGuiApplication::clipboard()->mimeData());
    // A picture is checked by decoding it, and long rich text takes seconds
    // to read: both are read beside the main thread, the button waiting.
    if (!offer.picture && !offer.rich.readsLong()) {
        // Short content without a picture is read at once on this thread, so the button needs no
        // disabling.
        importRead(AppState::readClipboardImport(offer, thread()));
        return;
    }
    m_importButton->setEnabled(false);
    // The lambda holds its own copy of the offer, since this function returns before the work is
    // done.
    DetachedWork::run(
        this, [offer, main = thread()] { return AppState::readClipboardImport(offer, main); },
        [this](AppState::ClipboardImportRead &&read) {
            m_importButton->setEnabled(true);
            importRead(read);
        },
        BackgroundPriority::Wait::user);
}

// Each check may end the import, and the note is created only after all of them. A payload that
// failed to read does not stop here: it skips the size check, takes the title "Clipboard Import"
// and is passed on as a failed Result, so the import call decides the outcome.
void PaneClipboardChooserView::importRead(const AppState::ClipboardImportRead &read)
{
    const Result<AppState::ImportedNotePayload> payload = AppState::clipboardImportPayload(read);
    // A rich note is encoded as it is made; a plain one is when notes open as rich text.
    const bool rich = payload && (payload->bodyRTF || EditorPaneSettings::editsRichText());
    // Checked before the title is settled, so the user is not asked about a name for text that is
    // then refused.
    if (payload && PastedTextCap::refuse(payload->body.size(), rich))
        return;
    const QString proposed = payload ? payload.value().title : QStringLiteral("Clipboard Import");
    // Has to precede the dereference of m_appState below.
    if (!m_appState)
        return;
    // Receives the same open callback as this view, so the resolution can open an entry itself.
    const PaneDuplicateTitleResolution resolution(*m_appState, PaneDuplicateTitleResolution::clipboardTexts(),
                                                  m_onOpenEntry);
    const std::optional<QString> title = resolution.resolveDuplicateTitle(proposed);
    // No title means no note is to be made; the import ends without the failure alert.
    if (!title)
        return;
    const Result<NoteRecord> note = m_appState->importClipboardPayloadIntoCurrentProject(payload, *title);
    if (!note) {
        presentClipboardFailureAlert();
        return;
    }
    // Reached only with a created note, so the callback is given a file entry built from a real
    // record.
    m_onOpenEntry(PaneNavigationEntry::file(note.value(), QStringLiteral("Imported from Clipboard")));
}

// One general message for any error from the import call; the error's own details are not shown.
void PaneClipboardChooserView::presentClipboardFailureAlert()
{
    UserInteraction::current().showAlert(
        {QStringLiteral("Unable to Import from Clipboard"),
         QStringLiteral("Clipboard content isn't in a supported format yet. Copy text, rich text, HTML, or an image "
                        "and try again."),
         UserInteraction::AlertStyle::Warning});
}
