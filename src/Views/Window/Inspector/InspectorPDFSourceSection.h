#pragma once

#include "InspectorCards.h"

#include "Utilities/Pdf/PDFSourceLink.h"

#include <optional>

class InspectorView;
class QLabel;
class QPushButton;

// The "PDF Source" card of a note made from a PDF: the page, the PDF's
// title and "Open Source", or a line saying the PDF is not in the project.
class InspectorPDFSourceSection final : public InspectorSectionCard {
    Q_OBJECT
public:
    explicit InspectorPDFSourceSection(InspectorView *view, QWidget *parent = nullptr);

    void update(const PDFSourceLink &link);

    QPushButton *openSourceButton() const { return m_openSource; }

private:
    InspectorView *m_view;
    std::optional<PDFSourceLink> m_link;
    QWidget *m_pageRow = nullptr;
    QWidget *m_documentRow = nullptr;
    QPushButton *m_openSource;
    QLabel *m_unavailable;
};
