#pragma once

#include "InspectorCards.h"

#include "Utilities/Pdf/PDFLinkedNotes.h"

#include <QUuid>

class InspectorRowListView;
class InspectorView;
class QLabel;

// The "Linked Notes" card of a PDF note: the notes made from it, most
// recently updated first; a click opens the note, the context menu its
// source place or a copyable reference.
class InspectorLinkedNotesSection final : public InspectorSectionCard {
    Q_OBJECT
public:
    explicit InspectorLinkedNotesSection(InspectorView *view, QWidget *parent = nullptr);

    void update(const PDFLinkedNotes::Index &links);

    InspectorRowListView *rows() const { return m_rows; }
    void showContextMenu(const QString &noteID, const QPoint &globalPos);

private:
    InspectorView *m_view;
    // Note id → the link it carries, for the context menu.
    QHash<QString, PDFSourceLink> m_links;
    QLabel *m_empty;
    QWidget *m_countRow = nullptr;
    InspectorRowListView *m_rows;
};
