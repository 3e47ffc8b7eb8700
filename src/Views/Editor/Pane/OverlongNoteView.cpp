/*
 * Shows the beginning of a note that is too long to edit, under a notice that says so. The static
 * isOverlong() lets a caller decide whether this view is needed; setNote() then fills both parts,
 * and nothing here writes to the note.
 */
#include "OverlongNoteView.h"

#include "Utilities/Text/PastedTextCap.h"
#include "Views/Window/PaneFileLauncher/PaneReadOnlyAttributedText.h"

#include <QLabel>
#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

OverlongNoteView::OverlongNoteView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OverlongNoteView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_notice = new QLabel(this);
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(10, 8, 10, 0);
    layout->addWidget(m_notice);
    m_text = new PaneReadOnlyAttributedText(this);
    layout->addWidget(m_text, 1);
}

bool OverlongNoteView::isOverlong(const NoteRecord &note, bool richMode)
{
    // A cut body must be tested by its flag, because its size is only that of the part read. A
    // body of exactly the maximum is still editable.
    return note.bodyCut || note.body.size() > PastedTextCap::maximumCharacters(richMode);
}

void OverlongNoteView::setNote(const NoteRecord &note, bool richMode)
{
    // A cut body was read only as far as it is shown: its length is not known.
    const QLocale locale;
    m_notice->setText(tr("This note holds more text than a note can be edited with (%1 characters). Its first %2 "
                         "characters are shown to read and copy; the note is left as it is.")
                          .arg(locale.toString(PastedTextCap::maximumCharacters(richMode)),
                               locale.toString(shownCharacters)));
    m_notice->setAccessibleName(m_notice->text());
    // Each call builds a new document and hands its ownership to the text view. The text goes in
    // as plain text in this widget's font, and left() returns a shorter body whole.
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(font());
    QTextCursor(document.get()).insertText(note.body.left(shownCharacters));
    m_text->setAttributed(std::move(document));
}
