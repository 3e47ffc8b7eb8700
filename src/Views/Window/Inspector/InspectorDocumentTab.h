#pragma once

#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteRecord.h"

#include <QWidget>

#include <optional>

class InspectorLinkedNotesSection;
class InspectorPDFAnnotationsSection;
class InspectorPDFSourceSection;
class InspectorSectionCard;
class InspectorTagsSection;
class InspectorVersionHistorySection;
class InspectorView;
class QVBoxLayout;

// The Document tab: "Info", then for a PDF note its annotations and linked
// notes, the PDF source of a note made from a PDF, "Tags", and for a note
// its version history. Its cards are kept and updated in place.
class InspectorDocumentTab final : public QWidget {
    Q_OBJECT
public:
    InspectorDocumentTab(InspectorView *view, QWidget *parent = nullptr);

    // Exactly one of the two is given.
    void update(const std::optional<NoteRecord> &note, const std::optional<FolderRecord> &folder);
    // The tab was hidden: its version card loads again when it next shows.
    void leftScreen();
    // The view reloaded the version list.
    void versionSnapshotsReloaded();

    // The "Parent" row's folder title: rich title, else name, else "Unknown".
    QString parentName(const QUuid &folderID) const;

    InspectorSectionCard *infoCard() const { return m_info; }
    InspectorPDFAnnotationsSection *pdfAnnotations() const { return m_pdfAnnotations; }
    InspectorLinkedNotesSection *linkedNotes() const { return m_linkedNotes; }
    InspectorPDFSourceSection *pdfSource() const { return m_pdfSource; }
    InspectorTagsSection *tags() const { return m_tags; }
    InspectorVersionHistorySection *versionHistory() const { return m_versionHistory; }

private:
    void updateInfo(const std::optional<NoteRecord> &note, const std::optional<FolderRecord> &folder);

    InspectorView *m_view;
    InspectorSectionCard *m_info;
    QList<QWidget *> m_infoRows;
    QList<std::pair<QString, QString>> m_infoRowTexts;
    InspectorPDFAnnotationsSection *m_pdfAnnotations;
    InspectorLinkedNotesSection *m_linkedNotes;
    InspectorPDFSourceSection *m_pdfSource;
    InspectorTagsSection *m_tags;
    InspectorVersionHistorySection *m_versionHistory;
};
