// The print module's code (see PrintModule): the only code that links Qt
// Print Support, built as a library of its own.

#include "PrintModule.h"

#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

extern "C" __attribute__((visibility("default"))) bool
quillsteadPrint(const QString &documentName, const QPageSize &paper, const PrintModule::PrinterChooser &choose,
                const PrintModule::ModalRun &runModal, QWidget *parent, const PrintModule::PrinterDrawer &draw,
                const PrintModule::PDFFileWriter &writePDF)
{
    // The drawer may keep it past this call, to draw beside the main thread.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(documentName);
    printer->setPageSize(paper);
    bool chosen = false;
    if (choose) {
        chosen = choose(*printer, parent);
    } else {
        QPrintDialog dialog(printer.get(), parent);
        chosen = runModal(dialog) == QDialog::Accepted;
    }
    if (!chosen)
        return false;
    const bool grayscale = printer->colorMode() == QPrinter::GrayScale;
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        writePDF(printer->outputFileName(), printer->pageLayout(), grayscale);
    else
        draw(std::move(printer), grayscale);
    return true;
}
