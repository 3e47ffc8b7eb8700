#include "PdfModule.h"

#include "PdfEngine.h"

#include "Platform/Diagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

// Defined by the PDF code; resolved when the program links it, else null.
extern "C" PdfEngine *quillsteadPdfEngine() __attribute__((weak));

PdfEngine::~PdfEngine() = default;

namespace PdfModule {

namespace {

struct LoadedModule {
    QLibrary library;
    bool loaded = false;
    QString error;
};

LoadedModule &loadedModule()
{
    static LoadedModule *module = [] {
        auto *loaded = new LoadedModule;
        // The app's own folder only: nothing from a project or the environment
        // names the library that is loaded.
        const QString path = QDir(QCoreApplication::applicationDirPath())
                                 .absoluteFilePath(QStringLiteral("../lib/quillstead/libquillstead_pdf.so"));
        if (!QFileInfo(path).isFile()) {
            loaded->error = QStringLiteral("The file “%1” is missing.").arg(QDir::cleanPath(path));
        } else {
            loaded->library.setFileName(path);
            loaded->library.setLoadHints(QLibrary::PreventUnloadHint);
            loaded->loaded = loaded->library.load();
            if (!loaded->loaded)
                loaded->error = loaded->library.errorString();
        }
        if (!loaded->loaded)
            Diagnostics::printLine(QStringLiteral("[PdfModule] PDF support did not load: ") + loaded->error);
        return loaded;
    }();
    return *module;
}

} // namespace

PdfEngine *engine()
{
    if (quillsteadPdfEngine)
        return quillsteadPdfEngine();
    const auto factory = reinterpret_cast<PdfEngine *(*)()>(symbol("quillsteadPdfEngine"));
    return factory ? factory() : nullptr;
}

void *symbol(const char *name)
{
    LoadedModule &module = loadedModule();
    return module.loaded ? reinterpret_cast<void *>(module.library.resolve(name)) : nullptr;
}

QString unavailableMessage()
{
    return QStringLiteral("Quillstead's PDF support could not be loaded. ") + loadedModule().error;
}

} // namespace PdfModule
