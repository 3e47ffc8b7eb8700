#pragma once

#include "Models/Records/NoteRecord.h"

#include <QString>
#include <QWidget>

#include <optional>

class AppState;

// A PDF note shown in a pane: a viewer from the PDF module, or, when the
// module did not load, a notice saying why PDFs cannot be shown.
class PdfNoteView : public QWidget {
public:
    using QWidget::QWidget;
    ~PdfNoteView() override;

    // Shows the note's PDF; keeps the open document when its content did not change.
    virtual void configure(const NoteRecord &note, const std::optional<QString> &projectRootURL) = 0;

    // The annotating viewer of an editor pane or a floating editor window.
    static PdfNoteView *createEditor(AppState *appState);
    // The read-only viewer of a side pane.
    static PdfNoteView *createReader(QWidget *parent);
};
