/*
 * Builds one column of cards and refreshes them in place for the selected note or folder. An
 * update fills the info rows first, then decides card by card what applies: a hidden card is not
 * given new data, and one index of linked notes is computed for a PDF and handed to both cards
 * that need it. The info rows are compared as text with the last ones shown, so widgets are
 * replaced only when a value differs. Version snapshots arrive separately, through a signal of the
 * view that redraws the history card.
 */
#include "InspectorDocumentTab.h"

#include "InspectorCards.h"
#include "InspectorDates.h"
#include "InspectorLinkedNotesSection.h"
#include "InspectorPDFAnnotationsSection.h"
#include "InspectorPDFSourceSection.h"
#include "InspectorTagsSection.h"
#include "InspectorVersionHistorySection.h"
#include "InspectorView.h"

#include "State/Workspace/AppState.h"
#include "Utilities/RichText/BinderRTF.h"
#include "Utilities/Pdf/PDFLinkedNotes.h"

#include <QLocale>
#include <QVBoxLayout>

InspectorDocumentTab::InspectorDocumentTab(InspectorView *view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("InspectorDocumentTab"));
    connect(view, &InspectorView::versionSnapshotsLoaded, this, &InspectorDocumentTab::versionSnapshotsReloaded);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    m_info = InspectorCards::sectionCard(QStringLiteral("Info"));
    // The cards are made without a parent; adding them to the layout below makes them children of
    // this tab, which then owns them.
    m_pdfAnnotations = new InspectorPDFAnnotationsSection(view);
    m_linkedNotes = new InspectorLinkedNotesSection(view);
    m_pdfSource = new InspectorPDFSourceSection(view);
    m_tags = new InspectorTagsSection(view);
    m_versionHistory = new InspectorVersionHistorySection(view);
    for (QWidget *card : {static_cast<QWidget *>(m_info), static_cast<QWidget *>(m_pdfAnnotations),
                          static_cast<QWidget *>(m_linkedNotes), static_cast<QWidget *>(m_pdfSource),
                          static_cast<QWidget *>(m_tags), static_cast<QWidget *>(m_versionHistory)})
        layout->addWidget(card);
}

void InspectorDocumentTab::update(const std::optional<NoteRecord> &note, const std::optional<FolderRecord> &folder)
{
    AppState *appState = m_view->appState();
    updateInfo(note, folder);

    // False for a folder as well, since there is no note then, so both PDF cards disappear.
    const bool pdf = note && note->isEmbeddedPDF();
    m_pdfAnnotations->setVisible(pdf);
    m_linkedNotes->setVisible(pdf);
    if (pdf) {
        // One pass over the notes serves both cards.
        // Notes not opened since the project opened link from their stored text.
        const PDFLinkedNotes::Index links =
            PDFLinkedNotes::index(*note, appState->notes(), appState->storedBodiesWithPDFLinks());
        m_pdfAnnotations->update(*note, links);
        m_linkedNotes->update(links);
    }
    // Looked up for any note, PDF or not: the card shows exactly when the note carries a link back
    // to a source.
    const std::optional<PDFSourceLink> source = note ? PDFLinkedNotes::sourceLink(*note) : std::nullopt;
    m_pdfSource->setVisible(source.has_value());
    if (source)
        m_pdfSource->update(*source);

    // The folder is passed on only when there is no note, so the tags card gets at most one
    // subject.
    m_tags->update(note, note ? std::nullopt : folder);
    m_versionHistory->setVisible(note.has_value());
    if (note)
        m_versionHistory->update(*note);
}

void InspectorDocumentTab::leftScreen()
{
    m_versionHistory->leftScreen();
}

void InspectorDocumentTab::versionSnapshotsReloaded()
{
    m_versionHistory->render();
}

QString InspectorDocumentTab::parentName(const QUuid &folderID) const
{
    // A linear search by id. The name stands in only when the rich title yields no plain string;
    // an id that matches no folder falls through to the fixed text.
    for (const FolderRecord &folder : m_view->appState()->folders()) {
        if (folder.id == folderID)
            return BinderRTF::plainString(folder.titleRTF).value_or(folder.name);
    }
    return QStringLiteral("Unknown");
}

void InspectorDocumentTab::updateInfo(const std::optional<NoteRecord> &note, const std::optional<FolderRecord> &folder)
{
    // The wanted rows are first collected as plain label and value pairs, so they can be compared
    // before any widget is touched. With neither a note nor a folder the list stays empty, which
    // clears the card.
    QList<std::pair<QString, QString>> rows;
    if (note) {
        rows.append({QStringLiteral("Created"), InspectorDates::mediumDateShortTime(note->createdAt)});
        rows.append({QStringLiteral("Modified"), InspectorDates::mediumDateShortTime(note->updatedAt)});
        rows.append({QStringLiteral("Words"), QLocale().toString(m_view->appState()->wordCount(*note))});
        rows.append({QStringLiteral("Folder"), m_view->currentFolderName()});
        if (note->isEmbeddedPDF())
            rows.append({QStringLiteral("PDF"), note->embeddedFileAssetID ? QStringLiteral("Project asset")
                                                                          : QStringLiteral("Legacy embedded")});
    } else if (folder) {
        const AppState *state = m_view->appState();
        rows.append({QStringLiteral("Created"), InspectorDates::mediumDateShortTime(folder->createdAt)});
        // While a big project's notes arrive, the folder's count is not known yet.
        if (state->isNotebookComplete()) {
            // The notes kept by container give it without a pass over every
            // note (a million, at each folder picked); the pass only while
            // they are still being gathered.
            qsizetype count = 0;
            // Null means the per-container lists are not ready, and the loop below counts direct
            // children by folder id instead. Both ways leave out notes in subfolders only as far
            // as their folder id differs from this one.
            if (const NotesByContainer *kept = state->notesByContainer()) {
                count = kept->notesIn(folder->id).size();
            } else {
                for (const NoteRecord &candidate : state->notes()) {
                    if (candidate.folderID == folder->id)
                        ++count;
                }
            }
            rows.append({QStringLiteral("Notes"), QLocale().toString(count)});
        }
        rows.append({QStringLiteral("Parent"),
                     folder->parentFolderID ? parentName(*folder->parentFolderID) : QStringLiteral("Root")});
    }
    // A store change usually leaves every value as it was; rebuilding the
    // rows would re-wrap and lay out each label again for nothing.
    if (rows == m_infoRowTexts)
        return;
    m_infoRowTexts = rows;
    // Deleting a row widget also takes it out of the card's layout. The list is cleared right
    // after, so no dangling pointer is left for the next update to delete again.
    for (QWidget *row : std::as_const(m_infoRows))
        delete row;
    m_infoRows.clear();
    for (const auto &row : std::as_const(rows)) {
        QWidget *widget = InspectorCards::metadataRow(row.first, row.second);
        m_info->addBlock(widget);
        m_infoRows.append(widget);
    }
}
