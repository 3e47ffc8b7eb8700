/*
 * Shows one note under a two-part header, as text or as PDF pages. setNote keeps the record,
 * refreshes the header and then brings up the content view that suits the note, creating it on
 * first need inside the rounded frame. Text comes from attributed, which tries the note's sources
 * from richest to plainest. The header is cut again from the stored note at each resize, since its
 * cuts depend on the labels' widths.
 */
#include "PaneReadOnlyNoteView.h"

#include "Platform/Widgets/PlainText.h"

#include "PaneReadOnlyAttributedText.h"
#include "Views/Editor/Pdf/PdfNoteView.h"

#include "State/Workspace/AppState.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

constexpr double contentCornerRadius = 10;

bool hasText(const QTextDocument *document)
{
    // An empty QTextDocument still counts one character, its closing paragraph separator, so text
    // begins at two.
    return document && document->characterCount() > 1;
}

// Holds the content inside a rounded clip.
class RoundedClipFrame final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(rect()), contentCornerRadius, contentCornerRadius);
        // A mask has a fixed shape and does not stretch with the widget, so it is built anew for
        // each size. It clips child widgets too, which painting rounded corners would not.
        setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    }
};

} // namespace

// Builds the header, divider and empty content frame only; the text and PDF views stay null until
// setNote needs them.
PaneReadOnlyNoteView::PaneReadOnlyNoteView(AppState *appState, QWidget *parent) : QWidget(parent), m_appState(appState)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    auto *header = new QVBoxLayout;
    header->setSpacing(2);
    m_titleLabel = new QLabel(this);
    QFont headline = m_titleLabel->font();
    headline.setPixelSize(13);
    headline.setWeight(QFont::DemiBold);
    m_titleLabel->setFont(headline);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setWordWrap(true);
    header->addWidget(m_titleLabel);
    m_sourceLabelView = new QLabel(this);
    QFont caption = m_sourceLabelView->font();
    caption.setPixelSize(11);
    m_sourceLabelView->setFont(caption);
    m_sourceLabelView->setTextFormat(Qt::PlainText);
    // The palette's secondary text, which reads on the pane's surfaces.
    m_sourceLabelView->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(m_sourceLabelView);
    column->addLayout(header);

    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    // A frame without a shape draws nothing itself; the line is the widget's background, filled
    // from the Window role set below.
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    QColor line = dividerPalette.color(QPalette::WindowText);
    // The two factors multiply to an opacity of 0.1125.
    line.setAlphaF(0.45f * 0.25f);
    dividerPalette.setColor(QPalette::Window, line);
    divider->setPalette(dividerPalette);
    column->addWidget(divider);

    m_contentFrame = new RoundedClipFrame(this);
    auto *frameLayout = new QVBoxLayout(m_contentFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_contentFrame, 1);
}

std::unique_ptr<QTextDocument> PaneReadOnlyNoteView::attributed(const NoteRecord &note)
{
    // A payload that gives no document, or one without text, falls through to the RTF body, and
    // that in turn to the plain body, which is returned even when empty.
    if (std::unique_ptr<QTextDocument> rich = AttachmentManager::attributedString(note.richContentPayload);
        hasText(rich.get()))
        return rich;
    if (note.bodyRTF) {
        if (std::unique_ptr<QTextDocument> rtf = RtfDocumentReader::read(*note.bodyRTF); hasText(rtf.get()))
            return rtf;
    }
    auto plain = std::make_unique<QTextDocument>();
    QFont font = QApplication::font();
    font.setPixelSize(14);
    plain->setDefaultFont(font);
    // No colour of its own: the text follows the view's palette, a theme
    // switch included.
    QTextCharFormat format;
    format.setFont(font);
    QTextCursor cursor(plain.get());
    cursor.insertText(note.body, format);
    return plain;
}

// Lays the text out line by line and joins the pieces without breaks, leaving the label to wrap
// the result itself.
QString PaneReadOnlyNoteView::elidedToLines(const QString &text, const QFont &font, int width, int lines)
{
    // Without a usable width nothing can be measured, so the text is returned whole.
    if (width <= 0 || lines <= 0)
        return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QString result;
    for (int index = 0; index < lines; ++index) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const QString piece = text.mid(line.textStart(), line.textLength());
        // Reached on the last permitted line while text remains. With two lines and 50 characters,
        // a second line starting at 20 and 18 long ends at 38, so everything from 20 on is elided
        // to one width. Eliding just that line's 18 characters could fit and show no ellipsis.
        // simplified turns line breaks in the rest into spaces.
        if (index == lines - 1 && line.textStart() + line.textLength() < text.size()) {
            const QFontMetrics metrics(font);
            result += metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        result += piece;
    }
    layout.endLayout();
    return result;
}

void PaneReadOnlyNoteView::setNote(const NoteRecord &note, const QString &sourceLabel)
{
    // Stored before refreshHeader, which reads the title and source from these members and not
    // from arguments.
    m_note = note;
    m_sourceLabel = sourceLabel;
    refreshHeader();
    if (note.isEmbeddedPDF()) {
        if (m_textView)
            m_textView->hide();
        // Made once and kept while PDF notes follow one another; configure then replaces what it
        // shows.
        if (!m_pdfView) {
            m_pdfView = PdfNoteView::createReader(m_contentFrame);
            m_contentFrame->layout()->addWidget(m_pdfView);
        }
        m_pdfView->show();
        // Given the keyboard (Jump to Binder, opened from the binder's rows), the pages take it.
        setFocusProxy(m_pdfView);
        const std::optional<QuillProjectRecord> &project = m_appState ? m_appState->currentProject() : std::nullopt;
        m_pdfView->configure(note, project ? std::optional<QString>(project->rootURL) : std::nullopt);
        return;
    }
    if (m_pdfView) {
        // A PDF view left behind holds its document; a text note needs neither.
        delete m_pdfView;
        // Cleared so that the next PDF note creates a new view and pdfView() does not hand out a
        // dangling pointer.
        m_pdfView = nullptr;
    }
    if (!m_textView) {
        m_textView = new PaneReadOnlyAttributedText(m_contentFrame);
        m_contentFrame->layout()->addWidget(m_textView);
    }
    m_textView->show();
    // The proxy has to move here as well, since the PDF view it may have pointed to has just been
    // deleted.
    setFocusProxy(m_textView);
    m_textView->setAttributed(attributed(note));
}

void PaneReadOnlyNoteView::refreshHeader()
{
    const QString title = m_note.titleForList();
    m_titleLabel->setText(elidedToLines(title, m_titleLabel->font(), m_titleLabel->width(), 2));
    // The tooltip and accessible name are given the full title, so what the cut hides can still be
    // read.
    m_titleLabel->setToolTip(PlainText::toolTip(title));
    m_titleLabel->setAccessibleName(title);
    const QFontMetrics metrics(m_sourceLabelView->font());
    // At least 40 wide, so that a label not yet laid out or squeezed to nothing still gets some
    // text.
    m_sourceLabelView->setText(metrics.elidedText(m_sourceLabel, Qt::ElideRight, std::max(m_sourceLabelView->width(), 40)));
    m_sourceLabelView->setAccessibleName(m_sourceLabel);
}

void PaneReadOnlyNoteView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refreshHeader();
}
