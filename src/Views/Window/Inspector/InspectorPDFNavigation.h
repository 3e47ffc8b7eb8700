#pragma once

#include "Utilities/Pdf/PDFAnnotationSummary.h"
#include "Utilities/Pdf/PDFSourceLink.h"

#include <QString>

class AppState;
struct NoteRecord;

// How the inspector opens places in PDF notes. The PDF pane that shows the
// note carries out the navigation requests; each opening posts its request
// three times (0.05, 0.2 and 0.5 seconds on), so a pane still loading the
// note catches one. The posts are never cancelled.
namespace InspectorPDFNavigation {

// One "Quillstead.NavigatePDFAnnotation": the note id as a QUuid, the page
// as an int, the annotation id as text when the link has one.
void postPDFNavigation(const PDFSourceLink &link);
void schedulePDFNavigation(const PDFSourceLink &link);
// Clears the notes launched into the side panes, selects the PDF note and
// asks for the annotation's place.
void openPDFAnnotation(AppState *appState, const NoteRecord &pdfNote, const PDFAnnotationSummary &annotation);
// Clears the side panes and the selection; then, after the current event,
// selects the PDF note and asks for the link's place.
void openPDFSource(AppState *appState, const PDFSourceLink &link);
// "Quillstead PDF Source: <title>, page <n>[, annotation <id>]", titled
// after the note of that id, "PDF" without one.
QString sourceReference(const AppState *appState, const PDFSourceLink &link);
// Replaces the clipboard with the reference as plain text alone.
void copyPDFSourceReference(const AppState *appState, const PDFSourceLink &link);

} // namespace InspectorPDFNavigation
