#include "PaneReadOnlyPDFView.h"

#include "Platform/BoundedFileRead.h"
#include "Platform/UserInteraction.h"
#include "Utilities/Pdf/AnnotatedPDFDocument.h"
#include "Utilities/Pdf/PDFAssetPaths.h"
#include "Utilities/Pdf/PDFAssetStore.h"
#include "Views/Editor/Pdf/PdfPageView.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

PaneReadOnlyPDFView::PaneReadOnlyPDFView(QWidget *parent) : PdfNoteView(parent)
{
    m_pdfView = new PdfPageView(this);
    m_pdfView->setFrameShape(QFrame::NoFrame);
    m_pdfView->setAccessibleName(tr("PDF"));
    m_failureLabel = new QLabel(tr("Unable to render PDF."), this);
    m_failureLabel->setAlignment(Qt::AlignCenter);
    m_failureLabel->setWordWrap(true);
    // The palette's secondary text, which reads on the pane in every theme
    // and follows a switch.
    m_failureLabel->setForegroundRole(QPalette::PlaceholderText);
    m_failureLabel->hide();
    m_previewButton = new QPushButton(tr("Open in PDF Viewer"), this);
    m_previewButton->setAccessibleName(tr("Open in PDF Viewer"));
    m_previewButton->hide();
    connect(m_previewButton, &QPushButton::clicked, this, &PaneReadOnlyPDFView::openInPreview);
}

PaneReadOnlyPDFView::~PaneReadOnlyPDFView()
{
    m_pdfView->setDocument(nullptr);
    forgetTemporaryCopy();
}

void PaneReadOnlyPDFView::configure(const NoteRecord &note, const std::optional<QString> &projectRootURL)
{
    m_noteID = note.id;
    if (m_temporaryCopyNoteID && *m_temporaryCopyNoteID != note.id)
        forgetTemporaryCopy();
    const std::optional<QString> asset = PDFAssetStore::resolvedPDFURL(note, projectRootURL);
    // What the failure label adds, should nothing below load.
    QString reason;
    // Bytes that did not open are not parsed a second time as the note's own copy.
    std::optional<QByteArray> refused;
    if (asset) {
        auto bytes = BoundedFileRead::read(*asset, PDFAssetPaths::maxPDFBytes);
        refused = bytes.toOptional();
        if (std::unique_ptr<AnnotatedPDFDocument> document = refused ? AnnotatedPDFDocument::fromData(*refused) : nullptr) {
            m_payload.reset();
            m_fallbackURL = *asset;
            showDocument(std::move(document));
            return;
        }
        reason = bytes ? tr("Its file is damaged or is not a PDF.")
                       : tr("Its file cannot be opened: %1.").arg(BoundedFileRead::describe(bytes.error().failure));
    } else if (note.embeddedFileAssetID) {
        reason = PDFAssetStore::unresolvedPDFReason(note, projectRootURL);
    }
    if (note.isEmbeddedPDF() && note.embeddedFilePayload && note.embeddedFilePayload != refused) {
        if (std::unique_ptr<AnnotatedPDFDocument> document = AnnotatedPDFDocument::fromData(*note.embeddedFilePayload)) {
            m_payload = note.embeddedFilePayload;
            m_fallbackURL = PDFAssetStore::temporaryURL(*note.embeddedFilePayload, note.id);
            if (m_fallbackURL)
                m_temporaryCopyNoteID = note.id;
            showDocument(std::move(document));
            return;
        }
    }
    // Nothing of an earlier note may linger behind the button: it opens the
    // note's own asset file when that exists (it just would not parse), or
    // is not offered at all.
    m_payload.reset();
    showFailure(asset, reason);
}

void PaneReadOnlyPDFView::openInPreview()
{
    UserInteraction &interaction = UserInteraction::current();
    if (m_fallbackURL) {
        interaction.openUrl(QUrl::fromLocalFile(*m_fallbackURL));
        return;
    }
    if (!m_payload)
        return;
    const std::optional<QString> copy = PDFAssetStore::temporaryURL(*m_payload, m_noteID);
    if (!copy) {
        interaction.beep();
        return;
    }
    m_fallbackURL = copy;
    m_temporaryCopyNoteID = m_noteID;
    interaction.openUrl(QUrl::fromLocalFile(*copy));
}

void PaneReadOnlyPDFView::showDocument(std::unique_ptr<AnnotatedPDFDocument> document)
{
    m_pdfView->setDocument(document.get());
    m_document = std::move(document);
    m_pdfView->show();
    m_failureLabel->hide();
    m_previewButton->hide();
}

void PaneReadOnlyPDFView::showFailure(std::optional<QString> fallbackURL, const QString &reason)
{
    m_failureLabel->setText(reason.isEmpty() ? tr("Unable to render PDF.")
                                             : tr("Unable to render PDF.") + QLatin1Char('\n') + reason);
    m_failureLabel->setAccessibleName(m_failureLabel->text());
    m_pdfView->setDocument(nullptr);
    m_document.reset();
    m_fallbackURL = std::move(fallbackURL);
    m_failureLabel->show();
    m_previewButton->setVisible(m_fallbackURL.has_value());
    placeFailureViews();
}

void PaneReadOnlyPDFView::forgetTemporaryCopy()
{
    if (!m_temporaryCopyNoteID)
        return;
    PDFAssetStore::removeTemporaryURL(*m_temporaryCopyNoteID);
    m_temporaryCopyNoteID.reset();
}

void PaneReadOnlyPDFView::placeFailureViews()
{
    // Wrapped to the pane, less a margin, and as tall as that makes it.
    const int labelWidth = std::max(1, std::min(m_failureLabel->sizeHint().width(), width() - 24));
    const QSize labelSize(labelWidth, m_failureLabel->heightForWidth(labelWidth));
    const QPoint centre(width() / 2, height() / 2 - 10);
    m_failureLabel->setGeometry(QRect(QPoint(centre.x() - labelSize.width() / 2, centre.y() - labelSize.height() / 2),
                                      labelSize));
    const QSize buttonSize = m_previewButton->sizeHint();
    m_previewButton->setGeometry(
        QRect(QPoint(width() / 2 - buttonSize.width() / 2, m_failureLabel->geometry().bottom() + 1 + 8), buttonSize));
}

void PaneReadOnlyPDFView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_pdfView->setGeometry(rect());
    placeFailureViews();
}
