/*
 * Lists the notes linked to the shown PDF and keeps each one's source link at hand for the context
 * menu. An update rebuilds the rows and the link table together from the same index, both keyed by
 * the note id as text. Activating a row turns that text back into an id and selects the note; the
 * menu uses the same key to find the link.
 */
#include "InspectorLinkedNotesSection.h"

#include "InspectorPDFNavigation.h"
#include "InspectorRowList.h"
#include "InspectorView.h"

#include "State/Workspace/AppState.h"

#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QVBoxLayout>

InspectorLinkedNotesSection::InspectorLinkedNotesSection(InspectorView *view, QWidget *parent)
    : InspectorSectionCard(QStringLiteral("Linked Notes"), parent), m_view(view)
{
    setObjectName(QStringLiteral("InspectorLinkedNotesSection"));
    m_empty = InspectorCards::label(tr("No notes have been created from this PDF yet."), SemanticFont::Role::caption,
                                    InspectorCards::Tone::secondary);
    m_empty->setWordWrap(true);
    addBlock(m_empty);
    m_rows = new InspectorRowListView(tr("Linked Notes"), this);
    addBlock(m_rows);
    connect(m_rows, &InspectorRowListView::rowActivated, this,
            [this](const QString &id) { m_view->appState()->selectNote(QUuid::fromString(id)); });
    connect(m_rows, &InspectorRowListView::rowContextMenuRequested, this, &InspectorLinkedNotesSection::showContextMenu);
}

void InspectorLinkedNotesSection::update(const PDFLinkedNotes::Index &links)
{
    m_links.clear();
    QList<InspectorListRow> rows;
    rows.reserve(links.notes.size());
    for (const PDFLinkedNotes::LinkedNote &linked : links.notes) {
        InspectorListRow row;
        // QUuid parses text with or without braces, so this form survives the round trip through
        // the row list.
        row.id = linked.note->id.toString(QUuid::WithoutBraces);
        row.leadingSymbol = QStringLiteral("link");
        row.title = linked.note->titleForList();
        row.titleLines = 2;
        // Page indexes start at 0, so index 0 reads "Page 1"; widening before the addition keeps
        // the largest 32-bit index from overflowing.
        row.detail = tr("Page %1").arg(qint64(linked.link.pageIndex) + 1);
        rows.append(std::move(row));
        // The local row has just been moved from, so its id must be read from the list.
        m_links.insert(rows.last().id, linked.link);
    }
    m_empty->setVisible(rows.isEmpty());
    m_rows->setVisible(!rows.isEmpty());
    delete m_countRow;
    m_countRow = nullptr;
    if (!rows.isEmpty()) {
        m_countRow = InspectorCards::metadataRow(QStringLiteral("Count"), QLocale().toString(rows.size()));
        // Taking the position of the list puts the count directly above it.
        insertBlock(blocks()->indexOf(m_rows), m_countRow);
    }
    m_rows->setRows(std::move(rows));
}

void InspectorLinkedNotesSection::showContextMenu(const QString &noteID, const QPoint &globalPos)
{
    const QUuid id = QUuid::fromString(noteID);
    QMenu menu(this);
    menu.addAction(tr("Open Linked Note"), this, [this, id] { m_view->appState()->selectNote(id); });
    const auto link = m_links.constFind(noteID);
    // The source entries appear only for a row with a stored link. It is copied because the menu
    // runs its own event loop, during which an update may rebuild the table.
    if (link != m_links.cend()) {
        const PDFSourceLink source = *link;
        menu.addAction(tr("Open Source Location"), this,
                       [this, source] { InspectorPDFNavigation::openPDFSource(m_view->appState(), source); });
        menu.addAction(tr("Copy Source Reference"), this,
                       [this, source] { InspectorPDFNavigation::copyPDFSourceReference(m_view->appState(), source); });
    }
    menu.exec(globalPos);
}
