#pragma once

#include <QString>

class PdfEngine;

// The PDF module: the code that links poppler and libqpdf, a library of its
// own beside the app ("../lib/quillstead/libquillstead_pdf.so" from the
// executable's folder, and nowhere else). It is loaded the first time a PDF
// is needed; a program that links the PDF code itself uses that instead.
namespace PdfModule {

// The engine; null when the module is missing or does not load.
PdfEngine *engine();
// A function the module exports, by name; null when it has none or is missing.
void *symbol(const char *name);
// Why the module is unavailable, as one sentence for the user.
QString unavailableMessage();

} // namespace PdfModule
