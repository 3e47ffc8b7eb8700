#pragma once

#include "Models/Records/NoteRecord.h"
#include "Views/Editor/Pdf/PdfNoteView.h"


#include <memory>
#include <optional>

class AnnotatedPDFDocument;
class PdfPageView;
class QLabel;
class QPushButton;

// A PDF note shown to read: its pages in a continuous column at the pane's
// width. When the PDF cannot be shown it says so, with a button that hands
// the file to the desktop's PDF viewer where there is one to hand.
class PaneReadOnlyPDFView final : public PdfNoteView {
    Q_OBJECT
public:
    explicit PaneReadOnlyPDFView(QWidget *parent = nullptr);
    ~PaneReadOnlyPDFView() override;

    // Loads the note's asset file, else its inline bytes, else shows the
    // failure label and button.
    void configure(const NoteRecord &note, const std::optional<QString> &projectRootURL) override;
    // Opens the file the fallback names, else a private copy of the inline
    // bytes; beeps when that copy cannot be written.
    void openInPreview();

    PdfPageView *pdfView() const { return m_pdfView; }
    QLabel *failureLabel() const { return m_failureLabel; }
    QPushButton *previewButton() const { return m_previewButton; }
    bool showsDocument() const { return m_document != nullptr; }
    std::optional<QString> fallbackURL() const { return m_fallbackURL; }
    bool hasPayload() const { return m_payload.has_value(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showDocument(std::unique_ptr<AnnotatedPDFDocument> document);
    void showFailure(std::optional<QString> fallbackURL, const QString &reason);
    void forgetTemporaryCopy();
    void placeFailureViews();

    PdfPageView *m_pdfView;
    QLabel *m_failureLabel;
    QPushButton *m_previewButton;
    std::unique_ptr<AnnotatedPDFDocument> m_document;
    std::optional<QByteArray> m_payload;
    std::optional<QString> m_fallbackURL;
    QUuid m_noteID;
    // The note whose private copy of inline bytes this view wrote.
    std::optional<QUuid> m_temporaryCopyNoteID;
};
