// Started by tst_QuillsteadApp: linked as the app is (without the PDF code),
// it says whether the PDF libraries are loaded before first use, then uses
// PDF support the way the app does and prints what it got, one fact a line.

#include "Models/Records/NoteRecord.h"
#include "Utilities/Pdf/PdfEngine.h"
#include "Utilities/Pdf/PdfModule.h"
#include "Views/Editor/Pdf/PdfNoteView.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTextStream>

#include <cstdio>

namespace {

bool popplerLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libpoppler");
}

} // namespace

int main(int argc, char **argv)
{
    const bool loadedAtStart = popplerLoaded();
    QApplication application(argc, argv);
    QTextStream out(stdout);
    out << "poppler before first use: " << (loadedAtStart ? "loaded" : "not loaded") << '\n';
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
