/*
 * Creates the PDF views through two factory functions, which may be linked into the program or sit
 * in a module looked up at run time. Each create call takes the linked function if there is one,
 * else asks the module for it by name, and falls back to a plain notice widget when neither gives
 * one.
 */
#include "PdfNoteView.h"

#include "Utilities/Pdf/PdfModule.h"

#include <QLabel>
#include <QVBoxLayout>

// Defined by the PDF module's code; resolved when the program links it, else null.
extern "C" PdfNoteView *quillsteadPdfEditorView(AppState *appState) __attribute__((weak));
extern "C" PdfNoteView *quillsteadPdfReaderView(QWidget *parent) __attribute__((weak));

namespace {

class PdfUnavailableView final : public PdfNoteView {
public:
    explicit PdfUnavailableView(QWidget *parent) : PdfNoteView(parent)
    {
        auto *label = new QLabel(PdfModule::unavailableMessage(), this);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setAccessibleName(label->text());
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(label);
        setAccessibleName(QStringLiteral("PDF"));
    }

    void configure(const NoteRecord &, const std::optional<QString> &) override {}
};

template <typename Factory>
Factory moduleFactory(Factory linked, const char *name)
{
    // A weak function left unlinked has a null address, and only then is the module asked.
    return linked ? linked : reinterpret_cast<Factory>(PdfModule::symbol(name));
}

} // namespace

PdfNoteView::~PdfNoteView() = default;

PdfNoteView *PdfNoteView::createEditor(AppState *appState)
{
    if (const auto create = moduleFactory(quillsteadPdfEditorView, "quillsteadPdfEditorView"))
        return create(appState);
    return new PdfUnavailableView(nullptr);
}

PdfNoteView *PdfNoteView::createReader(QWidget *parent)
{
    if (const auto create = moduleFactory(quillsteadPdfReaderView, "quillsteadPdfReaderView"))
        return create(parent);
    return new PdfUnavailableView(parent);
}
