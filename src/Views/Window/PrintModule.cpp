/*
 * Forwards a print request to a function resolved from a separate library. print wraps the app's
 * dialog turn for that function and turns its yes or no into an Outcome, with unavailable kept for
 * a function that was not found.
 */
#include "PrintModule.h"

#include "Platform/AppModuleLibrary.h"
#include "Platform/MainThread.h"
#include "Platform/Widgets/AlertTurn.h"

#include <QDialog>

namespace PrintModule {

namespace {

// The module's one function (PrintPanel.cpp).
using PrintFunction = bool (*)(const QString &, const QPageSize &, const PrinterChooser &, const ModalRun &,
                               QWidget *, const PrinterDrawer &, const PDFFileWriter &);

// One module for the whole run, created at first use and never deleted.
AppModuleLibrary &library()
{
    static AppModuleLibrary *module = new AppModuleLibrary(QStringLiteral("libquillstead_print.so"), QStringLiteral("Print support"));
    return *module;
}

} // namespace

Outcome print(const QString &documentName, const QPageSize &paper, const PrinterChooser &choose, QWidget *parent,
              const PrinterDrawer &draw, const PDFFileWriter &writePDF)
{
    assertMainThread();
    // The cast checks nothing: PrintFunction must match the library's function exactly.
    const auto printWith = reinterpret_cast<PrintFunction>(library().resolve("quillsteadPrint"));
    if (!printWith)
        return Outcome::unavailable;
    const ModalRun inTurn = [parent](QDialog &dialog) { return AlertTurn::exec(dialog, parent ? parent->window() : nullptr); };
    return printWith(documentName, paper, choose, inTurn, parent, draw, writePDF) ? Outcome::printed : Outcome::cancelled;
}

QString unavailableMessage()
{
    // A library that loaded but lacks the function has no load error to report, so that case has
    // its own wording.
    const QString reason = library().isLoaded() ? QStringLiteral("It has no print function.") : library().error();
    return QStringLiteral("Quillstead's print support could not be loaded. ") + reason;
}

} // namespace PrintModule
