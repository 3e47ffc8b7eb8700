// Started by tst_QuillsteadApp: linked as the app is (without the PDF,
// printing, keyring, network and spelling code), it says whether their libraries are loaded
// before first use, then uses each the way the app does and prints what it
// got, one fact a line.

#include "Integrations/GoogleDrive/GoogleDriveAccount.h"
#include "Integrations/KeychainSecretStore.h"
#include "Integrations/NetworkServices.h"
#include "Models/Records/NoteRecord.h"
#include "Utilities/Pdf/PdfEngine.h"
#include "Utilities/RichText/ExportManager.h"
#include "Utilities/Pdf/PdfModule.h"
#include "Utilities/Spelling/SpellingDictionary.h"
#include "Views/Editor/Pdf/PdfNoteView.h"
#include "Views/Window/PrintModule.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

// Searches the process's own memory map, where Linux lists the path of each mapped file, for a
// piece of a library's name, so a version suffix after that piece still matches. A map that cannot
// be opened also gives false and reads as "not loaded".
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
    // These five readings come before QApplication is constructed, so that libraries it or its
    // plugins bring in are not counted. They are kept in constants because the stream that prints
    // them is made later.
    const bool popplerAtStart = isLoaded("libpoppler");
    const bool printingAtStart = isLoaded("libQt6PrintSupport");
    const bool keyringAtStart = isLoaded("libqt6keychain");
    const bool networkAtStart = isLoaded("libQt6Network");
    const bool spellingAtStart = isLoaded("libnuspell");
    // Never the user's own keyring: a session bus that is not there.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillstead-probe-bus");
    QApplication application(argc, argv);
    // The newlines written below do not flush this stream. What is still buffered goes out when it
    // is destroyed at the end of main, so a crash midway can lose facts already gathered.
    QTextStream out(stdout);
    out << "poppler before first use: " << loadedText(popplerAtStart) << '\n';
    out << "print support before first use: " << loadedText(printingAtStart) << '\n';
    out << "keyring before first use: " << loadedText(keyringAtStart) << '\n';
    out << "network before first use: " << loadedText(networkAtStart) << '\n';
    out << "spelling before first use: " << loadedText(spellingAtStart) << '\n';
    KeychainSecretStore secrets;
    // Stays "no answer" when the timer below ends the loop before the store replies.
    QString keyring = QStringLiteral("no answer");
    secrets.load(QStringLiteral("com.quillstead.probe"), QStringLiteral("probe"), &application,
                 [&](SecretStore::LoadResult loaded) {
                     keyring = loaded.ok() ? QStringLiteral("read") : loaded.error().errorDescription();
                     QApplication::quit();
                 });
    // Caps the wait at 60000 ms, one minute; the loop ends on the reply or on this, whichever
    // comes first.
    QTimer::singleShot(60000, &application, &QApplication::quit);
    QApplication::exec();
    out << "keyring: " << keyring << '\n';
    out << "keyring after first use: " << loadedText(isLoaded("libqt6keychain")) << '\n';
    // A print cancelled at the panel's place: the printer is made, nothing drawn.
    bool drawn = false;
    // The callback returning false stands for the user cancelling. Either of the last two
    // callbacks would set `drawn`, so a cancel that still drew prints "cancelled and drawn".
    const PrintModule::Outcome printed = PrintModule::print(
        QStringLiteral("Probe"), QPageSize(QPageSize::A4), [](QPrinter &, QWidget *) { return false; }, nullptr,
        [&drawn](std::unique_ptr<QPagedPaintDevice>, bool) { drawn = true; },
        [&drawn](const QString &, const QPageLayout &, bool) { drawn = true; });
    out << "print: "
        << (printed == PrintModule::Outcome::unavailable ? PrintModule::unavailableMessage()
            : printed == PrintModule::Outcome::cancelled ? QStringLiteral("cancelled")
                                                         : QStringLiteral("printed"))
        << (drawn ? " and drawn" : "") << '\n';
    out << "print support after first use: " << loadedText(isLoaded("libQt6PrintSupport")) << '\n';
    // Gets a pointer to `secrets`, which is declared earlier and therefore destroyed after it.
    NetworkServices network({&secrets, {}});
    const GoogleDriveAccount *drive = network.googleDrive();
    out << "drive: " << (drive ? QStringLiteral("available") : network.unavailableMessage()) << '\n';
    out << "update check: " << (network.updateChecker() ? "available" : "missing") << '\n';
    out << "network after first use: " << loadedText(isLoaded("libQt6Network")) << '\n';
    // This call is the first use of spelling, so it has to come before the reading on the next
    // line.
    out << "spelling: " << (SpellingDictionary::loader() ? "available" : "missing") << '\n';
    out << "spelling after first use: " << loadedText(isLoaded("libnuspell")) << '\n';
    const PdfEngine *engine = PdfModule::engine();
    out << "engine: " << (engine ? "available" : "missing") << '\n';
    // The path is optional: without an argument, or without an engine, no "opens" line is printed.
    if (engine && argc > 1) {
        const Status opens = engine->checkOpensAsPDF(QString::fromLocal8Bit(argv[1]));
        out << "opens: " << (opens ? QStringLiteral("yes") : opens.errorMessage()) << '\n';
    }
    if (!engine)
        out << "message: " << PdfModule::unavailableMessage() << '\n';
    NoteRecord exported;
    exported.body = QStringLiteral("The office files");
    // Runs even when the engine is missing, so the error text of a failed export is printed too.
    const Result<QByteArray> pdf = ExportManager::exportedPDFData(exported, std::nullopt);
    out << "export: " << (pdf ? QStringLiteral("written") : pdf.errorMessage()) << '\n';
    PdfNoteView *reader = PdfNoteView::createReader(nullptr);
    NoteRecord note;
    reader->configure(note, std::nullopt);
    // The meta-object is looked up at run time, so this names the class the factory really made,
    // not just the declared one.
    out << "reader: " << reader->metaObject()->className() << '\n';
    for (const QLabel *label : reader->findChildren<QLabel *>()) {
        // The reader is never shown, so isVisible() would be false for every label; isHidden()
        // leaves out just those hidden explicitly.
        if (!label->isHidden())
            out << "reader says: " << label->text() << '\n';
    }
    // Created without a parent, so nothing else deletes it, and widgets must go before the
    // QApplication does.
    delete reader;
    return 0;
}
