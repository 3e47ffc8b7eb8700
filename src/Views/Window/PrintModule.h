#pragma once

#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QPageLayout;
class QPageSize;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

// Printing: the printer and the print panel (Qt Print Support) live in a
// library of their own beside the app, "libquillstead_print.so" (see
// AppModuleLibrary), loaded the first time something is printed.
namespace PrintModule {

// Confirms a printer for the page, as the print panel does; false cancels.
using PrinterChooser = std::function<bool(QPrinter &printer, QWidget *parent)>;
// Runs a modal dialog as the app runs its dialogs, in its turn; what QDialog::exec() gives.
using ModalRun = std::function<int(QDialog &dialog)>;
enum class Outcome { printed, cancelled, unavailable };

// Printing on the printer chosen, which is the drawer's from then on: drawn
// on from any thread, and deleted there; in grey when the panel's options
// ask for it.
using PrinterDrawer = std::function<void(std::unique_ptr<QPagedPaintDevice> printer, bool grayscale)>;
// Printing to a PDF file: the file's path, the paper chosen for it and
// whether the panel's options ask for grey.
using PDFFileWriter = std::function<void(const QString &path, const QPageLayout &layout, bool grayscale)>;

// A high-resolution printer named `documentName`, on `paper` until the user
// picks another, confirmed by `choose` (the print panel when empty, shown in
// its turn among the app's dialogs), over `parent`, then handed to `draw`;
// when the choice is a PDF file, `writePDF` writes it instead. Both are
// called before this returns.
Outcome print(const QString &documentName, const QPageSize &paper, const PrinterChooser &choose, QWidget *parent,
              const PrinterDrawer &draw, const PDFFileWriter &writePDF);
// Why printing is unavailable, as one sentence for the user.
QString unavailableMessage();

} // namespace PrintModule
