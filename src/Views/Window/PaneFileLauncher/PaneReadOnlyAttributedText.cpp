#include "PaneReadOnlyAttributedText.h"

#include "Utilities/Charts/ChartObjectHandler.h"
#include "Utilities/Images/ImageObjectHandler.h"
#include "Utilities/Text/LineWrapChoice.h"
#include "Utilities/Text/ParagraphLength.h"
#include "Utilities/Text/TallDocumentPaging.h"

#include <QTextDocument>

PaneReadOnlyAttributedText::PaneReadOnlyAttributedText(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setAcceptDrops(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    setAccessibleName(tr("Note content"));
}

void PaneReadOnlyAttributedText::setAttributed(std::unique_ptr<QTextDocument> attributed)
{
    // Asked before the switch: the editor's own first document is deleted by it.
    QTextDocument *previous = document();
    const bool ownedHere = previous && previous->parent() == this;
    QTextDocument *next = attributed.release();
    // A paragraph of megabytes would hold the window while Qt lays it out in
    // one piece, and a stretch with no place to break wrapped by words.
    ParagraphLength::breakLongParagraphs(*next);
    setWordWrapMode(LineWrapChoice::forDocument(*next));
    QTextOption option = next->defaultTextOption();
    option.setWrapMode(wordWrapMode());
    next->setDefaultTextOption(option);
    next->setParent(this);
    next->setDocumentMargin(10);
    // A document without a view lays all of itself out at once at each of the
    // steps below; held back (no page size), it is laid out once, lazily, for
    // the view it is given to.
    next->setPageSize(QSizeF(0, 0));
    ImageObjectHandler::install(next);
    ChartObjectHandler::install(next);
    TallDocumentPaging::install(next);
    setDocument(next);
    if (ownedHere && previous != next)
        previous->deleteLater();
}
