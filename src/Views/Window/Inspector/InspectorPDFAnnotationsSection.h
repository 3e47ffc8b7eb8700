#pragma once

#include "InspectorCards.h"
#include "PDFAnnotationInspectorList.h"

#include "Models/Records/NoteRecord.h"
#include "Utilities/Pdf/PDFLinkedNotes.h"

#include <QHash>

#include <optional>

class InspectorRowListView;
class InspectorView;
class QComboBox;
class QLabel;

// The "PDF Annotations" card of a PDF note: the saved annotations in page
// order, narrowed by type, colour and page; a row opens its annotation in
// the PDF pane and names the note made from it.
class InspectorPDFAnnotationsSection final : public InspectorSectionCard {
    Q_OBJECT
public:
    explicit InspectorPDFAnnotationsSection(InspectorView *view, QWidget *parent = nullptr);

    // The note's summaries: its sidecar's at once, else the PDF's, read
    // beside the main thread and shown when they come (again only once the
    // file changed).
    void update(const NoteRecord &pdfNote, const PDFLinkedNotes::Index &links);

    const PDFAnnotationInspectorList::Listing &listing() const { return m_listing; }
    QComboBox *typePicker() const { return m_type; }
    QComboBox *colorPicker() const { return m_color; }
    QComboBox *pagePicker() const { return m_page; }
    InspectorRowListView *rows() const { return m_rows; }

    // Rows go by their position in the filtered list.
    void openAnnotation(const QString &rowID);
    void showContextMenu(const QString &rowID, const QPoint &globalPos);

private:
    // A PDF's list to read beside the main thread.
    struct Reading {
        NoteRecord note;
        std::optional<QString> root;
        QString key;
    };
    // The note's PDF as it stands: the same key, the same list.
    static QString pdfKey(const NoteRecord &note, const std::optional<QString> &root);
    void readSummaries();
    void readNext();
    // Re-runs the filters over the summaries last read.
    void renderList();
    void renderPickers();
    std::optional<PDFAnnotationSummary> summary(const QString &rowID) const;

    InspectorView *m_view;
    std::optional<NoteRecord> m_note;
    QList<PDFAnnotationSummary> m_summaries;
    // The PDF the summaries were read from, when not from a sidecar.
    QString m_summariesKey;
    // The PDF being read, and the one to read after it.
    QString m_readingKey;
    std::optional<Reading> m_wanted;
    // Annotation id → the id and title of the first note made from it.
    QHash<QString, std::pair<QUuid, QString>> m_linked;
    PDFAnnotationInspectorList::Listing m_listing;
    QLabel *m_empty;
    QWidget *m_pickers;
    QComboBox *m_type;
    QComboBox *m_color;
    QComboBox *m_page;
    QWidget *m_showingRow = nullptr;
    QString m_showingText;
    InspectorRowListView *m_rows;
    QLabel *m_noMatch;
};
