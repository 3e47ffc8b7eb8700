#pragma once

#include "Models/Records/NoteRecord.h"
#include "Views/Editor/Pdf/PdfNoteView.h"


#include <memory>
#include <optional>

class PdfPageSource;
class PdfPageView;
class QLabel;
class QPushButton;

// A PDF note shown to read: its pages in a continuous column at the pane's
// width, read beside the main thread and shown as they are measured; a view
// of the same file elsewhere shares their reading. When the PDF cannot be shown it says so, with a button that hands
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
    // The PDF opened (its pages may still be being measured).
    bool showsDocument() const;
    std::optional<QString> fallbackURL() const { return m_fallbackURL; }
    bool hasPayload() const { return m_payload.has_value(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showSource(std::shared_ptr<PdfPageSource> source, bool fromAsset);
    // The note's inline bytes, unless they are the ones refused already.
    void showInlineCopy(const QString &reason, const std::optional<QByteArray> &refused);
    void showFailure(std::optional<QString> fallbackURL, const QString &reason);
    void forgetTemporaryCopy();
    void placeFailureViews();

    PdfPageView *m_pdfView;
    QLabel *m_failureLabel;
    QPushButton *m_previewButton;
    NoteRecord m_note;
    std::optional<QString> m_asset;
    // What the failure label adds should the inline bytes not open either.
    QString m_inlineFailureReason;
    std::optional<QByteArray> m_payload;
    std::optional<QString> m_fallbackURL;
    // The note whose private copy of inline bytes this view wrote.
    std::optional<QUuid> m_temporaryCopyNoteID;
};
