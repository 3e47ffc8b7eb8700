/*
 * Lists notes from the chosen source and opens the one picked, or imports files from the file
 * manager. A change of source or a show stages entries in reloadEntries; refreshBody then filters
 * them into the shown entries and fills the list, and typing in the search field repeats only that
 * second step. List rows carry indexes into the shown entries, so the two must be rebuilt
 * together. A note of the open project goes straight to the callback, another project's is copied
 * in first, and files go through an import whose end is reported by the progress sheet.
 */
#include "PaneFileChooserView.h"

#include "FileImportProgressSheet.h"
#include "PaneChooserNoteList.h"

#include "Models/Records/FolderRecord.h"
#include "Platform/UserInteraction.h"
#include "State/Workspace/AppState.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Kind = PaneFileChooserView::Source::Kind;

} // namespace

PaneFileChooserView::PaneFileChooserView(AppState *appState, PaneHostKind hostKind, OpenEntry onOpenEntry,
                                         QWidget *parent)
    : PaneChooserCard(QStringLiteral("Open File in ") + paneHostName(hostKind), parent), m_appState(appState),
      m_onOpenEntry(std::move(onOpenEntry))
{
    m_sourcePicker = new QComboBox(this);
    m_sourcePicker->setAccessibleName(tr("Source"));
    contentLayout()->addWidget(m_sourcePicker);

    const FileChooserParts parts = addFileChooserParts({QStringLiteral("Search file name"),
                                                        QStringLiteral("Supported: .txt, .md, .markdown, .rtf, .html"),
                                                        QStringLiteral("Choose from Files\u2026"),
                                                        QStringLiteral("No compatible files found."), tr("Notes")});
    m_searchField = parts.searchField;
    m_body = parts.body;
    m_emptyLabel = parts.emptyLabel;
    m_list = parts.list;
    QPushButton *choose = parts.choose;

    // Filled before the picker is connected, so the first rows set no source.
    rebuildSourcePicker();
    connect(choose, &QPushButton::clicked, this, &PaneFileChooserView::openFinderFile);
    connect(m_sourcePicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QVariant id = m_sourcePicker->itemData(index);
        // Rows 0 and 1 carry no data, so the file manager's row has to be told by its index before
        // the id is tested. Rows from 2 on carry a project's id.
        if (index == 1)
            setSelectedSource({Kind::finder, {}});
        else if (id.isValid())
            setSelectedSource({Kind::otherProject, id.toUuid()});
        else
            setSelectedSource({Kind::currentProject, {}});
    });
    connect(m_searchField, &QLineEdit::textChanged, this, &PaneFileChooserView::refreshBody);
    connect(m_list, &PaneChooserNoteList::entryChosen, this, [this](int index) {
        if (index >= 0 && index < m_shownEntries.size())
            open(m_shownEntries.at(index));
    });
    // Nothing is staged until the first show, so this starts the card on its empty label.
    refreshBody();
}

QList<QuillProjectRecord> PaneFileChooserView::otherProjects() const
{
    if (!m_appState)
        return {};
    QList<QuillProjectRecord> projects = m_appState->projectsByRecentOpen();
    if (const std::optional<QuillProjectRecord> &current = m_appState->currentProject()) {
        const QUuid id = current->id;
        // The open project already has the picker's first row; left in, it would be listed twice
        // and its notes offered for copying into itself.
        projects.removeIf([&id](const QuillProjectRecord &project) { return project.id == id; });
    }
    return projects;
}

// Fills the picker anew and puts it back on the selected source. The row order is fixed by the
// constructor's handler: open project, file manager, then the others.
void PaneFileChooserView::rebuildSourcePicker()
{
    // Clearing and refilling move the current index; unblocked, each move would reach the handler
    // and change the selected source halfway through.
    const QSignalBlocker blocker(m_sourcePicker);
    m_sourcePicker->clear();
    m_sourcePicker->addItem(QStringLiteral("Current Project"));
    m_sourcePicker->addItem(QStringLiteral("Open from Files"));
    for (const QuillProjectRecord &project : otherProjects())
        m_sourcePicker->addItem(project.titleForDisplay(), project.id);
    int index = 0;
    if (m_selectedSource.kind == Kind::finder)
        index = 1;
    else if (m_selectedSource.kind == Kind::otherProject)
        index = std::max(0, m_sourcePicker->findData(m_selectedSource.projectID));
    m_sourcePicker->setCurrentIndex(index);
}

void PaneFileChooserView::setSelectedSource(const Source &source)
{
    // Choosing the same source again keeps the search text and the staged entries.
    if (source == m_selectedSource)
        return;
    m_selectedSource = source;
    rebuildSourcePicker();
    // Clearing a query runs refreshBody over the former source's entries; the reload that follows
    // replaces them.
    m_searchField->clear();
    reloadEntries();
}

void PaneFileChooserView::showEvent(QShowEvent *event)
{
    PaneChooserCard::showEvent(event);
    // Projects and notes may have changed while the chooser was hidden, so both the picker and the
    // snapshot are taken again.
    rebuildSourcePicker();
    reloadEntries();
}

// Stages the notes of the selected source, each with its project and source, so that open can act
// on an entry alone. The file manager, a missing app state and a project no longer in the library
// all leave the list empty.
void PaneFileChooserView::reloadEntries()
{
    m_stagedEntries.clear();
    if (m_appState) {
        if (m_selectedSource.kind == Kind::otherProject) {
            const QList<QuillProjectRecord> &projects = m_appState->projects();
            const QUuid id = m_selectedSource.projectID;
            // The whole record is needed, not just the id: its title is shown in the row and its
            // root is where the copy is made from.
            const auto project = std::find_if(projects.cbegin(), projects.cend(),
                                              [&id](const QuillProjectRecord &record) { return record.id == id; });
            if (project != projects.cend()) {
                for (const NoteRecord &note : m_appState->notesInProject(id))
                    m_stagedEntries.append({note, *project, m_selectedSource});
            }
        } else if (m_selectedSource.kind == Kind::currentProject && m_appState->currentProject()) {
            QList<NoteRecord> notes;
            for (const NoteRecord &note : m_appState->notes()) {
                if (note.folderID != FolderRecord::trashFolderID)
                    notes.append(note);
            }
            // Sorts the local copy, latest update first; notes with equal times keep the order the
            // app state gave them. Another project's notes are not sorted here but staged as they
            // are returned.
            std::stable_sort(notes.begin(), notes.end(),
                             [](const NoteRecord &a, const NoteRecord &b) { return a.updatedAt > b.updatedAt; });
            for (const NoteRecord &note : notes)
                m_stagedEntries.append({note, *m_appState->currentProject(), m_selectedSource});
        }
    }
    refreshBody();
}

QList<PaneFileChooserView::Entry> PaneFileChooserView::filteredEntries() const
{
    const QString query = m_searchField->text().trimmed().toLower();
    if (query.isEmpty())
        return m_stagedEntries;
    QList<Entry> matches;
    for (const Entry &entry : m_stagedEntries) {
        // Both sides are lowered, so "plan" finds "Plan B" by its title as well as a note that has
        // "PLAN" only in its body.
        if (entry.note.titleForList().toLower().contains(query) || entry.note.body.toLower().contains(query))
            matches.append(entry);
    }
    return matches;
}

void PaneFileChooserView::refreshBody()
{
    const bool finder = m_selectedSource.kind == Kind::finder;
    m_searchField->setVisible(!finder);
    if (finder) {
        // The list and the shown entries stay as they were here; they are rebuilt when a listed
        // source is selected again.
        m_body->setCurrentIndex(0);
        return;
    }
    m_shownEntries = filteredEntries();
    m_list->clear();
    for (int index = 0; index < m_shownEntries.size(); ++index) {
        const Entry &entry = m_shownEntries.at(index);
        // The index given is the entry's place among the shown entries, not the staged ones: if
        // only the third staged note matches, its row carries 0. The entryChosen handler looks it
        // up in the same list.
        m_list->addRow(index, entry.note.titleForList(), entry.project.titleForDisplay(), QString());
    }
    m_body->setCurrentWidget(m_shownEntries.isEmpty() ? static_cast<QWidget *>(m_emptyLabel) : m_list);
}

void PaneFileChooserView::open(const Entry &entry)
{
    // Decided by the source stored in the entry when it was staged, not by what the picker shows
    // now.
    switch (entry.source.kind) {
    case Kind::currentProject:
        m_onOpenEntry(PaneNavigationEntry::file(entry.note, QStringLiteral("Current Project")));
        return;
    case Kind::otherProject: {
        if (!m_appState)
            return;
        const Result<NoteRecord> copy = m_appState->copyNoteIntoCurrentProject(entry.note, entry.project.rootURL);
        if (!copy) {
            UserInteraction::current().beep();
            UserInteraction::current().showAlert({QStringLiteral("Unable to Open File"), copy.errorMessage(),
                                                  UserInteraction::AlertStyle::Warning});
            return;
        }
        // The pane gets the copy's record, so it shows the note in the open project and not the
        // one it was copied from.
        m_onOpenEntry(PaneNavigationEntry::file(copy.value(),
                                                QStringLiteral("Imported from ") + entry.project.titleForDisplay()));
        return;
    }
    // No entries are staged for the file manager; its files go through openFinderFile.
    case Kind::finder:
        return;
    }
}

// Every chosen file becomes a note, in the order chosen, without holding
// the window; the pane shows the last, which the import also selects. The
// progress sheet says what came of it: the files refused, or how many were
// imported when it was cancelled.
void PaneFileChooserView::openFinderFile()
{
    UserInteraction &interaction = UserInteraction::current();
    UserInteraction::FilePanel panel;
    panel.title = QStringLiteral("Choose from Files");
    panel.nameFilters = {QStringLiteral("Text and documents (*.txt *.rtf *.html *.htm *.md *.markdown)")};
    const QStringList files = interaction.chooseOpenFiles(panel, true);
    if (files.isEmpty() || !m_appState)
        return;
    // A failure here means that the import did not start, so no sheet is made. Files refused
    // later, one by one, are left to the sheet.
    if (const Status started = m_appState->importFilesIntoCurrentProject(files); !started) {
        interaction.beep();
        interaction.showAlert({files.size() == 1 ? QStringLiteral("Unable to Import File")
                                                 : QStringLiteral("Unable to Import Files"),
                               started.errorMessage(), UserInteraction::AlertStyle::Warning});
        return;
    }
    // The window's: it outlives this chooser, which may close meanwhile.
    auto *sheet = new FileImportProgressSheet(m_appState, window());
    // With this chooser as the receiver, Qt drops the connection if the chooser is destroyed
    // first, and the callback is not run on a dead object. A stopped import opens nothing even if
    // some files got in, and neither does one that imported none.
    connect(sheet, &FileImportProgressSheet::ended, this, [this](const AppState::FileImportOutcome &outcome) {
        if (outcome.lastImported && outcome.end != AppState::FileImportOutcome::End::stopped)
            m_onOpenEntry(PaneNavigationEntry::file(*outcome.lastImported, QStringLiteral("Imported from Files")));
    });
}
