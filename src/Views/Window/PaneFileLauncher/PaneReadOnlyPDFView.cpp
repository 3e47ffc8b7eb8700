/*
 * Shows a PDF note's pages, falling back step by step when a source does not open. configure
 * starts with the note's asset file; if that is absent or fails, showInlineCopy tries the bytes
 * held in the note, and if those fail too, showFailure puts up the label and perhaps the button.
 * Both attempts go through showSource, whose callbacks decide the next step once the source has
 * settled. m_fallbackURL holds the file the button opens, and a temporary copy written for it is
 * removed when another note arrives or the view is destroyed.
 */
#include "PaneReadOnlyPDFView.h"

#include "Platform/UserInteraction.h"
#include "Utilities/Pdf/PDFAssetStore.h"
#include "Views/Editor/Pdf/PdfPageSource.h"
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
    // The keyboard given to the viewer reads the pages.
    setFocusProxy(m_pdfView);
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
    forgetTemporaryCopy();
}

void PaneReadOnlyPDFView::configure(const NoteRecord &note, const std::optional<QString> &projectRootURL)
{
    // Configuring the same note again keeps its copy; only a different note's copy is removed.
    if (m_temporaryCopyNoteID && *m_temporaryCopyNoteID != note.id)
        forgetTemporaryCopy();
    m_note = note;
    // Nothing of an earlier note stays behind the button while this one is read.
    m_payload.reset();
    m_fallbackURL.reset();
    m_asset = PDFAssetStore::resolvedPDFURL(note, projectRootURL);
    if (m_asset) {
        showSource(PdfPageSource::forFile(*m_asset), true);
        return;
    }
    // A reason is looked up only for a note that names an asset; for one with inline bytes alone,
    // a missing asset is no failure. Nothing has been refused yet, hence the nullopt.
    showInlineCopy(note.embeddedFileAssetID ? PDFAssetStore::unresolvedPDFReason(note, projectRootURL) : QString(),
                   std::nullopt);
}

void PaneReadOnlyPDFView::showInlineCopy(const QString &reason, const std::optional<QByteArray> &refused)
{
    // Bytes that did not open are not parsed a second time as the note's own copy.
    if (!m_note.isEmbeddedPDF() || !m_note.embeddedFilePayload || m_note.embeddedFilePayload == refused) {
        // Nothing of an earlier note may linger behind the button: it opens
        // the note's own asset file when that exists (it just would not
        // parse), or is not offered at all.
        m_payload.reset();
        showFailure(m_asset, reason);
        return;
    }
    // Kept for the failed callback in showSource, which runs after this call's arguments are out
    // of its reach.
    m_inlineFailureReason = reason;
    showSource(PdfPageSource::forBytes(*m_note.embeddedFilePayload), false);
}

void PaneReadOnlyPDFView::showSource(std::shared_ptr<PdfPageSource> source, bool fromAsset)
{
    // Cuts the replaced source's connections to this view, so that a late signal from it does not
    // act on the note now shown.
    if (const std::shared_ptr<PdfPageSource> &shown = m_pdfView->pageSource())
        disconnect(shown.get(), nullptr, this, nullptr);
    m_pdfView->setPageSource(source);
    m_pdfView->show();
    m_failureLabel->hide();
    m_previewButton->hide();
    // A plain pointer for the callbacks: capturing the shared one could keep the source alive
    // through its own callback.
    PdfPageSource *reading = source.get();
    const auto opened = [this, fromAsset] {
        if (fromAsset) {
            m_payload.reset();
            m_fallbackURL = m_asset;
            return;
        }
        m_payload = m_note.embeddedFilePayload;
        // The inline bytes have no file of their own, so a copy is written once they open. If that
        // fails the fallback stays empty, and openInPreview tries again from m_payload.
        m_fallbackURL = PDFAssetStore::temporaryURL(*m_payload, m_note.id);
        if (m_fallbackURL)
            m_temporaryCopyNoteID = m_note.id;
    };
    const auto failed = [this, fromAsset, reading] {
        if (!fromAsset) {
            m_payload.reset();
            // A need for a password is told first, as the user can act on it; otherwise the reason
            // the asset failed is shown.
            showFailure(m_asset, reading->needsPassword() ? reading->failureReason() : m_inlineFailureReason);
            return;
        }
        // When the file could not be read, no bytes were refused, so the inline copy gets its try.
        // When it was read but did not open, its bytes go along so that an identical inline copy
        // is skipped.
        showInlineCopy(reading->failureReason(),
                       reading->readFailure() ? std::nullopt : std::optional<QByteArray>(reading->bytes()));
    };
    reading->whenSettled(this, opened, failed);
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
    const std::optional<QString> copy = PDFAssetStore::temporaryURL(*m_payload, m_note.id);
    if (!copy) {
        interaction.beep();
        return;
    }
    // Remembered so that a second click opens this copy and does not write another.
    m_fallbackURL = copy;
    m_temporaryCopyNoteID = m_note.id;
    interaction.openUrl(QUrl::fromLocalFile(*copy));
}

void PaneReadOnlyPDFView::showFailure(std::optional<QString> fallbackURL, const QString &reason)
{
    m_failureLabel->setText(reason.isEmpty() ? tr("Unable to render PDF.")
                                             : tr("Unable to render PDF.") + QLatin1Char('\n') + reason);
    m_failureLabel->setAccessibleName(m_failureLabel->text());
    if (const std::shared_ptr<PdfPageSource> &shown = m_pdfView->pageSource())
        disconnect(shown.get(), nullptr, this, nullptr);
    m_pdfView->setPageSource(nullptr);
    m_fallbackURL = std::move(fallbackURL);
    m_failureLabel->show();
    // Offered only with a file to open.
    m_previewButton->setVisible(m_fallbackURL.has_value());
    // Placed last, since the label's size depends on the text just set.
    placeFailureViews();
}

void PaneReadOnlyPDFView::forgetTemporaryCopy()
{
    // Does nothing when this view has written no copy, so it can be called at any time.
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
    // In a pane of 300 by 400, a label wanting 500 is held to 276. If it wraps to a height of 30,
    // its centre at 150, 190 puts its top at 175 and bottom() at 204, and the button starts at
    // 213, leaving a gap of 8.
    const QPoint centre(width() / 2, height() / 2 - 10);
    m_failureLabel->setGeometry(QRect(QPoint(centre.x() - labelSize.width() / 2, centre.y() - labelSize.height() / 2),
                                      labelSize));
    const QSize buttonSize = m_previewButton->sizeHint();
    m_previewButton->setGeometry(
        QRect(QPoint(width() / 2 - buttonSize.width() / 2, m_failureLabel->geometry().bottom() + 1 + 8), buttonSize));
}

void PaneReadOnlyPDFView::resizeEvent(QResizeEvent *event)
{
    // The children are in no layout, so the page view and the failure views are placed by hand
    // here.
    QWidget::resizeEvent(event);
    m_pdfView->setGeometry(rect());
    placeFailureViews();
}

bool PaneReadOnlyPDFView::showsDocument() const
{
    // False while the source is still being read, and after a failure, when showFailure has taken
    // the source away.
    const std::shared_ptr<PdfPageSource> &source = m_pdfView->pageSource();
    return source && source->state() == PdfPageSource::State::opened;
}
