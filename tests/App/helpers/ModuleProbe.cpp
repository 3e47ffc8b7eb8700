// Started by tst_QuillsteadApp: linked as the app is (without the PDF and
// printing code), it says whether the PDF and print libraries are loaded
// before first use, then uses PDF support and printing the way the app does
// and prints what it got, one fact a line.

#include "Models/Records/NoteRecord.h"
#include "Utilities/Pdf/PdfEngine.h"
#include "Utilities/Pdf/PdfModule.h"
#include "Views/Editor/Pdf/PdfNoteView.h"
#include "Views/Window/PrintModule.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTextStream>

#include <cstdio>

namespace {

bool isLoaded(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

const char *loadedText(bool loaded)
{
    return loaded ? "loaded" : "not loaded";
}

} // namespace

int main(int argc, char **argv)
{
    const bool popplerAtStart = isLoaded("libpoppler");
    const bool printingAtStart = isLoaded("libQt6PrintSupport");
    QApplication application(argc, argv);
    QTextStream out(stdout);
    out << "poppler before first use: " << loadedText(popplerAtStart) << '\n';
    out << "print support before first use: " << loadedText(printingAtStart) << '\n';
    // A print cancelled at the panel's place: the printer is made, nothing drawn.
    bool drawn = false;
    const PrintModule::Outcome printed = PrintModule::print(
        QStringLiteral("Probe"), [](QPrinter &, QWidget *) { return false; }, nullptr,
        [&drawn](QPagedPaintDevice *) { drawn = true; });
    out << "print: "
        << (printed == PrintModule::Outcome::unavailable ? PrintModule::unavailableMessage()
            : printed == PrintModule::Outcome::cancelled ? QStringLiteral("cancelled")
                                                         : QStringLiteral("printed"))
        << (drawn ? " and drawn" : "") << '\n';
    out << "print support after first use: " << loadedText(isLoaded("libQt6PrintSupport")) << '\n';
    const PdfEngine *engine = PdfModule::engine();
    out << "engine: " << (engine ? "available" : "missing") << '\n';
    if (engine && argc > 1) {
        const Status opens = engine->checkOpensAsPDF(QString::fromLocal8Bit(argv[1]));
        out << "opens: " << (opens ? QStringLiteral("yes") : opens.errorMessage()) << '\n';
    }
    if (!engine)
        out << "message: " << PdfModule::unavailableMessage() << '\n';
    PdfNoteView *reader = PdfNoteView::createReader(nullptr);
    NoteRecord note;
    reader->configure(note, std::nullopt);
    out << "reader: " << reader->metaObject()->className() << '\n';
    for (const QLabel *label : reader->findChildren<QLabel *>()) {
        if (!label->isHidden())
            out << "reader says: " << label->text() << '\n';
    }
    delete reader;
    return 0;
}
