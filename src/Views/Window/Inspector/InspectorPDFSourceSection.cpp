/*
 * Shows which page of which PDF a note came from and opens that place on request. The constructor
 * builds the lasting widgets, the button and the "not available" line; update() stores the link,
 * looks the PDF up among AppState's notes and rebuilds the metadata rows. The button reads the
 * stored link at the moment of the click, so it follows the latest update().
 */
#include "InspectorPDFSourceSection.h"

#include "InspectorPDFNavigation.h"
#include "InspectorView.h"

#include "Platform/SystemSymbolIcons.h"
#include "State/Workspace/AppState.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

InspectorPDFSourceSection::InspectorPDFSourceSection(InspectorView *view, QWidget *parent)
    : InspectorSectionCard(QStringLiteral("PDF Source"), parent), m_view(view)
{
    setObjectName(QStringLiteral("InspectorPDFSourceSection"));
    m_openSource = new QPushButton(SystemSymbolIcons::icon(QStringLiteral("arrow.up.left.and.arrow.down.right")),
                                   tr("Open Source"), this);
    m_openSource->setAccessibleName(tr("Open Source"));
    m_openSource->setDefault(true);
    m_openSource->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 3px 8px; }"));
    addBlock(m_openSource);
    m_unavailable = InspectorCards::label(tr("Source PDF is not available in this project."), SemanticFont::Role::caption,
                                          InspectorCards::Tone::secondary);
    m_unavailable->setWordWrap(true);
    addBlock(m_unavailable);
    connect(m_openSource, &QPushButton::clicked, this, [this] {
        if (m_link)
            InspectorPDFNavigation::openPDFSource(m_view->appState(), *m_link);
    });
}

void InspectorPDFSourceSection::update(const PDFSourceLink &link)
{
    m_link = link;
    const NoteRecord *pdf = nullptr;
    for (const NoteRecord &note : m_view->appState()->notes()) {
        // A note with the right id still counts as missing when it is not an embedded PDF.
        if (note.id == link.pdfNoteID && note.isEmbeddedPDF()) {
            pdf = &note;
            break;
        }
    }
    delete m_pageRow;
    // The pointer is cleared because a missing PDF makes no new row, and the next update() would
    // delete the old one again.
    delete m_documentRow;
    m_documentRow = nullptr;
    // Index 0 reads "1"; widening before the addition keeps the largest int from overflowing.
    m_pageRow = InspectorCards::metadataRow(QStringLiteral("Page"), QString::number(qint64(link.pageIndex) + 1));
    insertBlock(1, m_pageRow);
    if (pdf) {
        m_documentRow = InspectorCards::metadataRow(QStringLiteral("Document"), pdf->titleForList());
        insertBlock(2, m_documentRow);
    }
    m_openSource->setVisible(pdf != nullptr);
    m_unavailable->setVisible(pdf == nullptr);
}
