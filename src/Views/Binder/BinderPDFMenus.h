#pragma once

#include "Models/Records/NoteRecord.h"
#include "Utilities/Pdf/PDFSourceLink.h"

#include <optional>

class AppState;
class QMenu;
class QWidget;

// The note menu's "PDF" submenu of a PDF note and "PDF Source" submenu of a
// note made from one. Like the other binder menus they keep no state and act
// through AppState, the PDF asset store, the command bus and the clipboard.
namespace BinderPDFMenus {

QMenu *pdfContextMenu(const NoteRecord &note, AppState *appState, QWidget *parent);
QMenu *pdfSourceContextMenu(const PDFSourceLink &link, AppState *appState, QWidget *parent);

// The note's stored source link when it reads, else the first PDF link in its text.
std::optional<PDFSourceLink> pdfSourceLink(const NoteRecord &note, const AppState *appState);
// "Quillstead PDF Source: <title or "PDF">, page <n from 1>[, annotation <id>]".
QString sourceReference(const PDFSourceLink &link, const AppState &appState);

} // namespace BinderPDFMenus
