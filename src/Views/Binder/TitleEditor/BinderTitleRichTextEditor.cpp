/*
 * Hosts a frameless, transparent text view for one title and keeps it in step with the Description
 * its owner supplies. update() decides whether a new description means new text; apply() restyles
 * the view on every call but replaces the text just for a reload or a new itemID. Edits travel the
 * other way: textChanged runs reportChange(), which serialises the document and calls onChange.
 * m_loading keeps loads from being reported as edits, while m_reporting and m_reportedRTF let
 * update() recognise the user's own typing coming back.
 */
#include "BinderTitleRichTextEditor.h"

#include "BinderTitleEditorTextView.h"

#include "Models/Records/ShownTitle.h"
#include "Utilities/Painting/ColorContrast.h"
#include "Utilities/RichText/QuillsteadRTF.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"

#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace {

// Runs without a font get `font`; with `matchSize` every font takes its size.
void normalizeRuns(QTextDocument &document, const QFont &font, bool matchSize)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QTextCharFormat format = fragment.charFormat();
            const bool hasFont = format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontPointSize);
            QFont runFont = hasFont ? format.font() : font;
            // With a `font` of 13 points, a run stored at 24 becomes 13 but keeps its family and
            // weight.
            if (hasFont && matchSize)
                runFont.setPointSizeF(font.pointSizeF());
            QTextCharFormat change;
            // The change holds font properties alone, so merging it leaves a run's colour and
            // highlight as they were.
            change.setFont(runFont, QTextCharFormat::FontPropertiesAll);
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(change);
        }
    }
}

} // namespace

BinderTitleRichTextEditor::BinderTitleRichTextEditor(Description description, QWidget *parent)
    : QWidget(parent), m_description(std::move(description))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_textView = new BinderTitleEditorTextView(this);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->viewport()->setAutoFillBackground(false);
    m_textView->setAttribute(Qt::WA_TranslucentBackground);
    m_textView->setStyleSheet(QStringLiteral("background: transparent;"));
    // Qt's default margin would indent the text; the vertical space comes from setVerticalInset()
    // instead.
    m_textView->document()->setDocumentMargin(0);
    m_textView->setAccessibleName(tr("Title"));
    layout->addWidget(m_textView);
    connect(m_textView, &QTextEdit::textChanged, this, &BinderTitleRichTextEditor::reportChange);
    // Loads the first text whatever m_loadedID holds. The connection above already exists, but
    // m_loading silences it.
    apply(true);
}

void BinderTitleRichTextEditor::setTextAccessibleName(const QString &name)
{
    m_textView->setAccessibleName(name);
}

// An echo is a call made from within onChange, one that arrives while the field has focus, or one
// that returns the RTF last reported. Reloading for it would lose the caret and the undo history
// in the middle of typing.
void BinderTitleRichTextEditor::update(Description description)
{
    // The field being typed in keeps its text; another one shows the change.
    const bool ownEcho = m_reporting || m_textView->hasFocus()
        || (m_reportedRTF && *m_reportedRTF == description.rtfData);
    // Has to be worked out before the move below overwrites the old description.
    const bool movedElsewhere = !ownEcho
        && (description.rtfData != m_description.rtfData || description.plainFallback != m_description.plainFallback);
    m_description = std::move(description);
    // A different itemID reloads even when the field has focus, as the text then belongs to
    // another title.
    apply(m_loadedID != m_description.itemID || movedElsewhere);
}

void BinderTitleRichTextEditor::apply(bool reload)
{
    const int inset = m_description.textContainerVerticalInset;
    setFixedHeight(m_description.editorHeight);
    m_textView->setVerticalInset(inset);
    // Runs without a colour of their own, and new typing, are drawn in the
    // palette's text colour: a new colour shows at once, and it is never
    // written into the title.
    if (m_description.textColor.isValid()) {
        QPalette palette = m_textView->palette();
        palette.setColor(QPalette::Text, m_description.textColor);
        // A placeholder in the text's colour, lighter but still legible on
        // what it is drawn on, with a margin for a surface that shows a shade
        // off the one worked out.
        const QColor surface = m_description.surfaceColor.isValid() ? m_description.surfaceColor : palette.color(QPalette::Base);
        QColor placeholder = m_description.textColor;
        placeholder.setAlphaF(placeholder.alphaF() * 0.6f);
        palette.setColor(QPalette::PlaceholderText, ColorContrast::readableOn(ColorContrast::composited(placeholder, surface),
                                                                              surface, ColorContrast::textMinimum * 1.1));
        m_textView->setPalette(palette);
    }
    // Everything above is styling and is applied on each call; from here on the text itself is
    // replaced.
    if (!reload && m_loadedID == m_description.itemID)
        return;
    m_loadedID = m_description.itemID;
    // The last report described the old text and must not make a later change look like an echo.
    m_reportedRTF.reset();

    // Replacing the text emits textChanged, and reportChange() ignores it while this is set. The
    // rollback restores the flag on leaving the function.
    const QScopedValueRollback<bool> loading(m_loading, true);
    std::unique_ptr<QTextDocument> stored;
    if (m_description.rtfData)
        stored = RtfDocumentReader::read(*m_description.rtfData);
    QTextDocument *document = m_textView->document();
    if (stored && !stored->toPlainText().isEmpty()) {
        // characterCount() includes the final paragraph separator, hence the - 1. A title five
        // characters over the limit loses its last five.
        if (stored->characterCount() - 1 > ShownTitle::maxLength) {
            QTextCursor tail(stored.get());
            tail.setPosition(int(ShownTitle::maxLength));
            tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            tail.removeSelectedText();
        }
        // Done on the temporary document, so the view receives runs that already have their final
        // fonts.
        normalizeRuns(*stored, m_description.font, m_description.usesEditorFontSize);
        document->clear();
        QTextCursor(document).insertFragment(QTextDocumentFragment(stored.get()));
    } else {
        // Reached when the RTF is absent, unreadable or without text; the plain title is then
        // shown in the description's font.
        document->clear();
        QTextCharFormat format;
        format.setFont(m_description.font, QTextCharFormat::FontPropertiesAll);
        QTextCursor(document).insertText(ShownTitle::cut(m_description.plainFallback), format);
    }
    // Without this, Undo could take away the title that was just loaded.
    document->clearUndoRedoStacks();
    QTextCharFormat typing;
    typing.setFont(m_description.font, QTextCharFormat::FontPropertiesAll);
    // With a selection, setCurrentCharFormat() would reformat the selected text instead of setting
    // the format for new typing.
    if (!m_textView->textCursor().hasSelection())
        m_textView->setCurrentCharFormat(typing);
}

void BinderTitleRichTextEditor::reportChange()
{
    if (m_loading || !m_description.onChange)
        return;
    const QTextDocument *document = m_textView->document();
    const QScopedValueRollback<bool> reporting(m_reporting, true);
    // Stored before the callback runs, so an update() that brings the same bytes back, during the
    // call or later, counts as an echo.
    m_reportedRTF = QuillsteadRTF::data(*document);
    m_description.onChange(document->toPlainText(), *m_reportedRTF);
}
