#pragma once

#include "Utilities/Formatting/FontConversion.h"
#include "Views/Editor/Pane/RichTitleEditing.h"

#include <QColor>
#include <QTextEdit>

// The text view of a rich title. Tab hands the focus to the note body of the
// same window when there is one; otherwise it types a tab. A title is one
// line: Return ends the edit (the body takes the focus, as with Tab, or the
// field gives it up) and line breaks in pasted or dropped text become spaces.
class BinderTitleEditorTextView final : public QTextEdit, public RichTitleEditing {
    Q_OBJECT
public:
    explicit BinderTitleEditorTextView(QWidget *parent = nullptr);

    // Shared panel messages: the colour follows BinderTitleEditorFormattingMode.
    QTextEdit *titleTextView() override { return this; }
    void changeColor(const QColor &color) override;
    void changeFont(const FontConversion &change) override;
    void clearHighlightSelection() override;
    // Space above and below the text; none at the sides.
    void setVerticalInset(int inset) { setViewportMargins(0, inset, 0, inset); }

public slots:
    // Each selected run flips by itself; without a selection the typing format does.
    void toggleBold();
    void toggleItalic();
    void toggleUnderline();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    bool moveFocusToBodyEditor();
};
