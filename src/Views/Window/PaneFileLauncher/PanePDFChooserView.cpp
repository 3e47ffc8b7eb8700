/*
 * Lists the open project's PDF notes and opens the one picked, or imports a PDF from the file
 * manager. Showing the card or changing the source stages the notes in reloadEntries, and
 * refreshBody filters them into the shown entries that the list's rows index. An import runs in
 * steps: the file is chosen, tried in the PDF engine away from the main thread, given a free title
 * on the main thread, and then handed to the app state. Each step can end the import, and only its
 * success or an existing note reaches the callback.
 */
#include "PanePDFChooserView.h"

#include "PaneChooserNoteList.h"
#include "PaneDuplicateTitleResolution.h"

#include "Platform/BoundedFileRead.h"
#include "Platform/UserInteraction.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Pdf/PdfEngine.h"
#include "Utilities/Pdf/PdfModule.h"
#include "Utilities/Pdf/PDFAssetPaths.h"
#include "Utilities/Process/DetachedWork.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Any thread.
PdfEngine::Opening openingOf(const QString &path, const PdfEngine *engine)
{
    // The read is limited to maxPDFBytes, so an unexpectedly huge file is not taken into memory
    // whole.
    const std::optional<QByteArray> bytes = BoundedFileRead::read(path, PDFAssetPaths::maxPDFBytes).toOptional();
    // A failed read and a missing engine both count as refused, so the user gets the same alert as
    // for a file the engine turns down.
    return bytes && engine ? engine->opening(*bytes) : PdfEngine::Opening::refused;
}

} // namespace

PanePDFChooserView::PanePDFChooserView(AppState *appState, PaneHostKind hostKind, OpenEntry onOpenEntry,
                                       QWidget *parent)
    : PaneChooserCard(QStringLiteral("Open PDF in ") + paneHostName(hostKind), parent), m_appState(appState),
      m_onOpenEntry(std::move(onOpenEntry))
{
    m_sourcePicker = new QComboBox(this);
    m_sourcePicker->setAccessibleName(tr("Source"));
    m_sourcePicker->addItem(QStringLiteral("Current Project PDFs"));
    m_sourcePicker->addItem(QStringLiteral("Import from Files"));
    contentLayout()->addWidget(m_sourcePicker);

    const FileChooserParts parts = addFileChooserParts({QStringLiteral("Search PDF name"),
                                                        QStringLiteral("Supported: .pdf"),
                                                        QStringLiteral("Choose PDF from Files\u2026"),
                                                        QStringLiteral("No PDFs in this project yet."), QStringLiteral("Current Project PDFs")});
    m_searchField = parts.searchField;
    m_body = parts.body;
    m_emptyLabel = parts.emptyLabel;
    m_list = parts.list;
    QPushButton *choose = parts.choose;

    connect(choose, &QPushButton::clicked, this, &PanePDFChooserView::openFinderPDF);
    // The indexes follow the order in which the two rows were added above.
    connect(m_sourcePicker, &QComboBox::currentIndexChanged, this,
            [this](int index) { setSelectedSource(index == 1 ? Source::finder : Source::currentProject); });
    connect(m_searchField, &QLineEdit::textChanged, this, &PanePDFChooserView::refreshBody);
    connect(m_list, &PaneChooserNoteList::entryChosen, this, [this](int index) {
        // The index comes from the row and points into the shown entries; the range test keeps an
        // index that no longer fits from reading past them.
        if (index >= 0 && index < m_shownEntries.size())
            m_onOpenEntry(PaneNavigationEntry::file(m_shownEntries.at(index), QStringLiteral("Current Project")));
    });
    // No notes are staged before the first show, so the card starts on its empty label.
    refreshBody();
}

void PanePDFChooserView::setSelectedSource(Source source)
{
    // Also ends the call early when the source is set again to what it is, which would otherwise
    // wipe the search text.
    if (source == m_selectedSource)
        return;
    m_selectedSource = source;
    // Needed when code, not the user, sets the source: the picker has to follow without its signal
    // calling this method again. The search field is not blocked, so clearing it still refreshes
    // the body.
    const QSignalBlocker blocker(m_sourcePicker);
    m_sourcePicker->setCurrentIndex(source == Source::finder ? 1 : 0);
    m_searchField->clear();
    reloadEntries();
}

void PanePDFChooserView::showEvent(QShowEvent *event)
{
    PaneChooserCard::showEvent(event);
    reloadEntries();
}

void PanePDFChooserView::reloadEntries()
{
    // The file manager has nothing to list, so the entries are emptied, as they are without an app
    // state.
    m_stagedEntries = m_selectedSource == Source::currentProject && m_appState ? m_appState->currentProjectPDFNotes()
                                                                              : QList<NoteRecord>();
    refreshBody();
}

QList<NoteRecord> PanePDFChooserView::filteredEntries() const
{
    // Blanks around the query are ignored, so a query of blanks alone shows all the staged notes.
    const QString query = m_searchField->text().trimmed().toLower();
    if (query.isEmpty())
        return m_stagedEntries;
    QList<NoteRecord> matches;
    for (const NoteRecord &note : m_stagedEntries) {
        if (note.titleForList().toLower().contains(query))
            matches.append(note);
    }
    return matches;
}

void PanePDFChooserView::refreshBody()
{
    const bool finder = m_selectedSource == Source::finder;
    m_searchField->setVisible(!finder);
    if (finder) {
        // Returns before the list is touched; the shown entries are rebuilt when the project's
        // notes are selected again.
        m_body->setCurrentIndex(0);
        return;
    }
    m_shownEntries = filteredEntries();
    m_list->clear();
    // The row's number is its place among the filtered notes, which is why the list is cleared and
    // refilled whenever they change.
    for (int index = 0; index < m_shownEntries.size(); ++index)
        m_list->addRow(index, m_shownEntries.at(index).titleForList(), QString(), QStringLiteral("doc.richtext"));
    // The same label serves a project without PDFs and a search that matches none. The cast gives
    // both branches of the conditional one type.
    m_body->setCurrentWidget(m_shownEntries.isEmpty() ? static_cast<QWidget *>(m_emptyLabel) : m_list);
}

void PanePDFChooserView::openFinderPDF()
{
    UserInteraction &interaction = UserInteraction::current();
    UserInteraction::FilePanel panel;
    panel.title = QStringLiteral("Choose PDF from Files");
    panel.nameFilters = {QStringLiteral("PDF (*.pdf *.PDF)")};
    const QStringList files = interaction.chooseOpenFiles(panel, false);
    if (files.isEmpty() || files.first().isEmpty())
        return;
    // A copy, because the work and its answer run after this method's list of files is gone; both
    // lambdas hold the path by value.
    const QString path = files.first();
    // Read and opened beside the main thread: a long PDF takes seconds. The
    // module is loaded here, on the main thread.
    DetachedWork::run(
        this, [path, engine = PdfModule::engine()] { return openingOf(path, engine); },
        [this, path](PdfEngine::Opening opening) {
            // Only a file that opens goes on to the title question, so the user is not asked to
            // name something that can't be shown. Of the others, a locked one gets its own
            // message.
            if (opening == PdfEngine::Opening::opens)
                importChosenPDF(path);
            else
                presentPDFRenderFailureAlert(path, opening == PdfEngine::Opening::locked);
        },
        BackgroundPriority::Wait::user);
}

void PanePDFChooserView::importChosenPDF(const QString &path)
{
    const PaneDuplicateTitleResolution resolution(*m_appState, PaneDuplicateTitleResolution::pdfTexts(), m_onOpenEntry);
    // completeBaseName drops only the last suffix, so "Report.v2.pdf" is offered as "Report.v2".
    const std::optional<QString> title = resolution.resolveDuplicateTitle(QFileInfo(path).completeBaseName());
    // Absent also when the user chose the existing note, which the resolution has then already
    // opened through the same callback.
    if (!title)
        return;
    // Only the path and the settled title go on; the bytes read for the trial opening were dropped
    // with it. The result arrives in the callback, and a failure leaves the pane as it is after
    // the alert.
    m_appState->startPDFImport(path, *title, this, [this](const Result<NoteRecord> &note) {
        if (!note) {
            UserInteraction::current().beep();
            UserInteraction::current().showAlert({QStringLiteral("Unable to Import PDF"), note.errorMessage(),
                                                  UserInteraction::AlertStyle::Warning});
            return;
        }
        m_onOpenEntry(PaneNavigationEntry::file(note.value(), QStringLiteral("Imported PDF")));
    });
}

void PanePDFChooserView::presentPDFRenderFailureAlert(const QString &pdfPath, bool locked)
{
    UserInteraction::ButtonAlert alert;
    alert.title = QStringLiteral("Unable to Render PDF");
    alert.message = locked ? QStringLiteral("Quillstead couldn't render this PDF because it is locked with a "
                                            "password. You can open it in your PDF viewer and enter the password there.")
                           : QStringLiteral("Quillstead couldn't render this PDF. You can open it in your PDF viewer instead.");
    alert.buttons = {QStringLiteral("Open in PDF Viewer"), QStringLiteral("Cancel")};
    alert.style = UserInteraction::AlertStyle::Warning;
    // Button 0 hands the file itself to the system's viewer. Nothing is imported on either answer.
    if (UserInteraction::current().runButtonAlert(alert).buttonIndex == 0)
        UserInteraction::current().openUrl(QUrl::fromLocalFile(pdfPath));
}
