/*
 * Turns a place in a PDF note into navigation requests and clipboard text. The two openers change
 * AppState's selection first and then pass a PDFSourceLink to schedulePDFNavigation, whose timers
 * each call postPDFNavigation with their own copy of it. Nothing is kept here between calls, so
 * two openings in quick succession have their posts interleaved.
 */
#include "InspectorPDFNavigation.h"

#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Pdf/PDFSourceExcerpt.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace InspectorPDFNavigation {

void postPDFNavigation(const PDFSourceLink &link)
{
    QVariantMap userInfo{{QStringLiteral("pdfNoteID"), QVariant::fromValue(link.pdfNoteID)},
                         {QStringLiteral("pdfPageIndex"), link.pageIndex}};
    // The key is left out, not sent empty, so its presence tells an annotation request from a
    // plain page request.
    if (link.annotationID)
        userInfo.insert(QStringLiteral("pdfAnnotationID"), *link.annotationID);
    NotificationCenter::defaultCenter().post(AppCommandEvents::navigatePDFAnnotation, nullptr, userInfo);
}

void schedulePDFNavigation(const PDFSourceLink &link)
{
    // The timers hang on qApp, so the posts still go out when the widget that asked is gone.
    for (int delay : {50, 200, 500})
        QTimer::singleShot(delay, qApp, [link] { postPDFNavigation(link); });
}

void openPDFAnnotation(AppState *appState, const NoteRecord &pdfNote, const PDFAnnotationSummary &annotation)
{
    appState->setBinderPaneNoteID(std::nullopt);
    appState->setInspectorPaneNoteID(std::nullopt);
    appState->selectNote(pdfNote.id);
    PDFSourceLink link;
    link.pdfNoteID = pdfNote.id;
    // A page past the range of a request is the last page a request can name.
    link.pageIndex = int(std::clamp<qint64>(annotation.pageIndex, 0, std::numeric_limits<int>::max()));
    // An annotation without an id is reached by its page alone.
    if (!annotation.id.isEmpty())
        link.annotationID = annotation.id;
    schedulePDFNavigation(link);
}

void openPDFSource(AppState *appState, const PDFSourceLink &link)
{
    appState->setBinderPaneNoteID(std::nullopt);
    appState->setInspectorPaneNoteID(std::nullopt);
    appState->setSelectedNoteID(std::nullopt);
    // AppState may be destroyed before the timer fires, so it is held by a QPointer and checked;
    // the link is copied because the caller's reference ends with this call.
    QTimer::singleShot(0, qApp, [state = QPointer<AppState>(appState), link] {
        if (!state)
            return;
        state->selectNote(link.pdfNoteID);
        schedulePDFNavigation(link);
    });
}

QString sourceReference(const AppState *appState, const PDFSourceLink &link)
{
    PDFSourceExcerpt excerpt;
    excerpt.pdfNoteID = link.pdfNoteID;
    excerpt.pdfTitle = QStringLiteral("PDF");
    for (const NoteRecord &note : appState->notes()) {
        if (note.id == link.pdfNoteID) {
            excerpt.pdfTitle = note.titleForList();
            break;
        }
    }
    excerpt.pageIndex = link.pageIndex;
    excerpt.annotationID = link.annotationID;
    return excerpt.sourceReference();
}

void copyPDFSourceReference(const AppState *appState, const PDFSourceLink &link)
{
    auto *data = new QMimeData;
    data->setText(sourceReference(appState, link));
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace InspectorPDFNavigation
