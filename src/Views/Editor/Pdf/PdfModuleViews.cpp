#include "QuillPDFEditorView.h"

#include "Views/Window/PaneFileLauncher/PaneReadOnlyPDFView.h"

// The PDF module's views, found by name (PdfNoteView).
extern "C" PdfNoteView *quillsteadPdfEditorView(AppState *appState)
{
    return new QuillPDFEditorView(appState);
}

extern "C" PdfNoteView *quillsteadPdfReaderView(QWidget *parent)
{
    return new PaneReadOnlyPDFView(parent);
}
