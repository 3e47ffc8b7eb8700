/*
 * Looks for the PDF engine first in the program itself and then in a library loaded on first use,
 * both under the same C entry name.
 */
#include "PdfModule.h"

#include "PdfEngine.h"

#include "Platform/AppModuleLibrary.h"

// Defined by the PDF code; resolved when the program links it, else null.
extern "C" PdfEngine *quillsteadPdfEngine() __attribute__((weak));

// Defined here so that the base class's vtable does not depend on the module.
PdfEngine::~PdfEngine() = default;

namespace PdfModule {

namespace {

AppModuleLibrary &library()
{
    static AppModuleLibrary *module = new AppModuleLibrary(QStringLiteral("libquillstead_pdf.so"), QStringLiteral("PDF support"));
    return *module;
}

} // namespace

PdfEngine *engine()
{
    // The address of a weak function that nothing defines is null.
    if (quillsteadPdfEngine)
        return quillsteadPdfEngine();
    const auto factory = reinterpret_cast<PdfEngine *(*)()>(symbol("quillsteadPdfEngine"));
    return factory ? factory() : nullptr;
}

void *symbol(const char *name)
{
    return library().resolve(name);
}

QString unavailableMessage()
{
    return QStringLiteral("Quillstead's PDF support could not be loaded. ") + library().error();
}

} // namespace PdfModule
