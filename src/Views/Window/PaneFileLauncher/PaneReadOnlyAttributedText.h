#pragma once

#include <QTextEdit>

#include <memory>

class QTextDocument;

// A note's rich text shown to read and copy, not to edit: no frame, no
// background, a 10-point margin, wrapping at the view's width with a
// vertical scroller only when needed. Pictures and charts draw as in the
// editor.
class PaneReadOnlyAttributedText final : public QTextEdit {
    Q_OBJECT
public:
    explicit PaneReadOnlyAttributedText(QWidget *parent = nullptr);

    // Replaces the whole text; the view takes the document and breaks a
    // paragraph too long to lay out at once into several.
    void setAttributed(std::unique_ptr<QTextDocument> attributed);
};
