/*
 * Builds the two PDF submenus of a note and carries out their actions. The actions of a PDF note
 * show its annotations in the inspector, reveal its file, export an annotated copy or gather
 * annotations into a new note; those of a source link open the PDF at the linked place or copy a
 * reference to it. The lambdas hold copies of the note or link and a guarded AppState pointer,
 * which they check when triggered. Work on the PDF's content goes through fullNote() first, since
 * a row's record may lack its body. Navigation travels as an event on the notification center
 * rather than as a direct call.
 */
#include "BinderPDFMenus.h"

#include "Platform/AtomicFile.h"
#include "Platform/FileRevealer.h"
#include "Utilities/Text/LabelText.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserInteraction.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Pdf/PDFAssetStore.h"
#include "Utilities/Pdf/PDFSourceExcerpt.h"
#include "Utilities/Pdf/PdfEngine.h"
#include "Utilities/Pdf/PdfModule.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace BinderPDFMenus {

namespace {

// The menu is the connection's context as well as the action's parent, so the captured copies go
// when the menu does.
template <typename Action>
void addAction(QMenu *menu, const QString &text, Action action)
{
    QObject::connect(menu->addAction(LabelText::literal(text)), &QAction::triggered, menu, action);
}

// The record as stored: a row may show a note read without its content.
std::optional<NoteRecord> fullNote(const AppState &state, const NoteRecord &note)
{
    if (note.contentLoaded)
        return note;
    return state.noteWithContent(note.id);
}

void showPDFSupportMissing()
{
    UserInteraction::current().showAlert({QStringLiteral("PDF Support Unavailable"), PdfModule::unavailableMessage(),
                                          UserInteraction::AlertStyle::Warning});
}

// The path is asked for first, so a cancelled dialog ends without an alert even when there is no
// PDF engine. After that every failure, be it a note that can't be read, an encrypted PDF refused
// by the engine or a failed write, leaves `written` false and meets the same alert.
void exportAnnotatedCopy(AppState &state, const NoteRecord &note)
{
    const std::optional<QString> path = UserInteraction::current().chooseSaveFile(
        {QObject::tr("Export Annotated Copy"), QString(), note.titleForList() + QStringLiteral("-Annotated.pdf"),
         {QStringLiteral("PDF (*.pdf)")}});
    if (!path || path->isEmpty())
        return;
    const PdfEngine *engine = PdfModule::engine();
    if (!engine) {
        showPDFSupportMissing();
        return;
    }
    // The stored PDF with the annotations saved into it, written with their ids.
    bool written = false;
    if (const std::optional<NoteRecord> full = fullNote(state, note)) {
        const Result<QByteArray> bytes =
            engine->annotatedData(*full, state.currentProjectRootURL(), PdfEngine::EncryptedPDF::refused);
        written = bytes && AtomicFile::writeChosenByUser(*path, *bytes).ok();
    }
    if (!written)
        UserInteraction::current().showAlert({QStringLiteral("Unable to Export PDF"),
                                              QObject::tr("The annotated PDF could not be written."),
                                              UserInteraction::AlertStyle::Warning});
}

// One "Extract … to Note" entry: `item` is the menu text, translated when the menu is built,
// `label` goes untranslated into the new note and the alert, and `types` selects the annotations
// the engine returns.
struct Extraction {
    const char *item;
    const char *label;
    QSet<QString> types;
};

void extractAnnotations(AppState &state, const NoteRecord &note, const Extraction &extraction)
{
    const PdfEngine *engine = PdfModule::engine();
    if (!engine) {
        showPDFSupportMissing();
        return;
    }
    const std::optional<NoteRecord> full = fullNote(state, note);
    // A note that can't be read gives an empty extraction, which ends in the same alert as a PDF
    // without matching annotations.
    const PDFAnnotationExtraction extracted = full ? engine->extractedAnnotations(*full, state.currentProjectRootURL(), extraction.types)
                                                   : PDFAnnotationExtraction();
    const QString label = QString::fromLatin1(extraction.label);
    if (extracted.text.trimmed().isEmpty()) {
        UserInteraction::current().showAlert({QStringLiteral("No ") + label + QStringLiteral(" Found"),
                                              QStringLiteral("Save PDF markup first, then try again."),
                                              UserInteraction::AlertStyle::Warning});
        return;
    }
    // For the label "Highlights" and a PDF titled "Plan", the body opens with "Highlights from
    // Plan", then the extracted text, and closes with "Source: Plan"; the second argument is
    // "Highlights - Plan".
    const QString title = note.titleForList();
    // The body holds at least the label and title, so the import cannot come back empty.
    (void)state.importPDFAnnotationNote(label + QStringLiteral(" from ") + title + QStringLiteral("\n\n") + extracted.text
                                      + QStringLiteral("\n\nSource: ") + title,
                                  label + QStringLiteral(" - ") + title, extracted.sourceURLString);
}

void postNavigation(const PDFSourceLink &link)
{
    QVariantMap userInfo{{AppCommandEvents::UserInfoKey::pdfNoteID, QVariant::fromValue(link.pdfNoteID)},
                         {AppCommandEvents::UserInfoKey::pdfPageIndex, link.pageIndex}};
    // The key is left out when the link names no annotation, so a receiver must treat it as
    // optional and go by the page alone.
    if (link.annotationID)
        userInfo.insert(AppCommandEvents::UserInfoKey::pdfAnnotationID, *link.annotationID);
    NotificationCenter::defaultCenter().post(AppCommandEvents::navigatePDFAnnotation, nullptr, userInfo);
}

} // namespace

QMenu *pdfContextMenu(const NoteRecord &note, AppState *appState, QWidget *parent)
{
    auto *menu = new QMenu(QObject::tr("PDF"), parent);
    // Guarded, because an action may be triggered after AppState is gone; the pointer then reads
    // null.
    const QPointer<AppState> state(appState);
    const QUuid id = note.id;
    addAction(menu, QObject::tr("Show Annotations in Inspector"), [state, id] {
        if (!state)
            return;
        state->selectNote(id);
        NotificationCenter::defaultCenter().post(AppCommandEvents::openNoteInInspectorPane, nullptr,
                                                 {{AppCommandEvents::UserInfoKey::paneNoteID, QVariant::fromValue(id)}});
    });
    addAction(menu, QObject::tr("Reveal PDF in File Manager"), [state, note] {
        // A vanished AppState, an unreadable note and an unresolved file all fall through to the
        // beep.
        const std::optional<NoteRecord> full = state ? fullNote(*state, note) : std::nullopt;
        // Only the asset file the store resolves, or its private temporary copy.
        if (const std::optional<QString> path = full ? PDFAssetStore::sourceURL(*full, state->currentProjectRootURL()) : std::nullopt)
            FileRevealer::reveal(*path);
        else
            UserInteraction::current().beep();
    });
    addAction(menu, QObject::tr("Export Annotated Copy…"), [state, note] {
        if (state)
            exportAnnotatedCopy(*state, note);
    });
    menu->addSeparator();
    // Static, because the actions keep references to these entries and run after this function has
    // returned; a local table would leave them dangling.
    static const Extraction extractions[] = {
        {"Extract Highlights to Note", "Highlights", {QStringLiteral("highlight")}},
        {"Extract Comments to Note", "Comments", {QStringLiteral("text"), QStringLiteral("freetext")}},
        {"Extract All Annotations to Note", "Annotations",
         {QStringLiteral("highlight"), QStringLiteral("underline"), QStringLiteral("strikeout"), QStringLiteral("text"),
          QStringLiteral("freetext"), QStringLiteral("square"), QStringLiteral("circle"), QStringLiteral("line"),
          QStringLiteral("ink")}},
    };
    for (const Extraction &extraction : extractions) {
        // `extraction` is itself a reference, so the capture refers to the table entry and not to
        // the loop variable, which ends with each pass.
        addAction(menu, QObject::tr(extraction.item), [state, note, &extraction] {
            if (state)
                extractAnnotations(*state, note, extraction);
        });
    }
    return menu;
}

QMenu *pdfSourceContextMenu(const PDFSourceLink &link, AppState *appState, QWidget *parent)
{
    auto *menu = new QMenu(QObject::tr("PDF Source"), parent);
    const QPointer<AppState> state(appState);
    addAction(menu, QObject::tr("Open Source PDF"), [state, link] {
        if (!state)
            return;
        // Cleared first, so the PDF note comes up afresh even when it is already shown.
        state->setBinderPaneNoteID(std::nullopt);
        state->setInspectorPaneNoteID(std::nullopt);
        state->setSelectedNoteID(std::nullopt);
        // Waits for the next turn of the event loop, so the cleared panes and selection can take
        // effect before the note is selected again. With AppState as context, the call is dropped
        // if that is destroyed first.
        QTimer::singleShot(0, state.data(), [state, link] {
            if (!state)
                return;
            state->selectNote(link.pdfNoteID);
            // Repeated, so a PDF view made only once the selection is drawn still hears one.
            for (const int delay : {50, 200, 500})
                QTimer::singleShot(delay, qApp, [link] { postNavigation(link); });
        });
    });
    addAction(menu, QObject::tr("Copy Source Reference"), [state, link] {
        if (!state)
            return;
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(sourceReference(link, *state));
    });
    return menu;
}

// A stored link that doesn't parse falls through to the text. A loaded note is searched in its own
// body without asking the store; otherwise the content is read through AppState, and without an
// AppState or a readable note there is no link.
std::optional<PDFSourceLink> pdfSourceLink(const NoteRecord &note, const AppState *appState)
{
    if (note.pdfSourceURLString) {
        if (std::optional<PDFSourceLink> link = PDFSourceLink::fromURLString(*note.pdfSourceURLString))
            return link;
    }
    if (note.contentLoaded)
        return PDFSourceLink::first(note.body);
    const std::optional<NoteRecord> full = appState ? appState->noteWithContent(note.id) : std::nullopt;
    return full ? PDFSourceLink::first(full->body) : std::nullopt;
}

// The title is looked up at the time of the call, so a renamed PDF gives its present name. The
// title stays "PDF" when no note has the linked id. Page indexes count from 0, so index 4 reads as
// page 5.
QString sourceReference(const PDFSourceLink &link, const AppState &appState)
{
    PDFSourceExcerpt place;
    place.pdfNoteID = link.pdfNoteID;
    place.pdfTitle = QStringLiteral("PDF");
    for (const NoteRecord &note : appState.notes()) {
        if (note.id == link.pdfNoteID) {
            place.pdfTitle = note.titleForList();
            break;
        }
    }
    // 64 bits, so the largest page index still gains its one.
    place.pageIndex = link.pageIndex;
    place.annotationID = link.annotationID;
    return place.sourceReference();
}

} // namespace BinderPDFMenus
