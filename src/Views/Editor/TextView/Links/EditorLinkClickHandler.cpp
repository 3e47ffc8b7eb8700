/*
 * Watches the mouse on a note view's viewport and turns a left press and release on the same link
 * into a click. The click goes first to textViewClickedOnLink, which deals with places in the
 * note, links to other notes and links into PDF notes. What it declines goes to openExternally,
 * which hands web and mail addresses to the system at once and asks before others. Moving over a
 * link changes the cursor and has the linked note read ahead of a click.
 */
#include "EditorLinkClickHandler.h"

#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewCoordinator.h"

#include "Models/Records/NoteRecord.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserInteraction.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Text/InternalNoteLink.h"
#include "Utilities/Pdf/PDFSourceLink.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTimer>

namespace {

void showInWorkspace(AppState &state, const QUuid &noteID)
{
    state.setBinderPaneNoteID(std::nullopt);
    state.setInspectorPaneNoteID(std::nullopt);
    state.selectNote(noteID);
}

void postNavigation(const PDFSourceLink &link)
{
    QVariantMap userInfo{
        {AppCommandEvents::UserInfoKey::pdfNoteID, link.pdfNoteID},
        {AppCommandEvents::UserInfoKey::pdfPageIndex, link.pageIndex},
    };
    // The annotation key is present only when the link names an annotation; otherwise the post
    // carries just the note and the page.
    if (link.annotationID)
        userInfo.insert(AppCommandEvents::UserInfoKey::pdfAnnotationID, *link.annotationID);
    NotificationCenter::defaultCenter().post(AppCommandEvents::navigatePDFAnnotation, nullptr, userInfo);
}

// Schemes are compared whole, so others, "file" among them, go through the confirmation.
bool opensWithoutAsking(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

// A program, or a launcher the desktop would start, behind a file link.
bool isRunnable(const QUrl &url)
{
    if (!url.isLocalFile())
        return false;
    const QFileInfo file(url.toLocalFile());
    // Directories usually carry the execute permission too, so isFile is what lets a link to a
    // folder open. A desktop launcher counts by its suffix even without that permission.
    return file.isFile() && (file.isExecutable() || file.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0);
}

// Puts the caret at the start of the text named `name`, an anchor of the note
// (a bookmark of a document read from RTF), and shows it. False when the note
// holds no such place.
bool moveToAnchor(QuillsteadTextView *view, const QString &name)
{
    // Anchor names sit in the character format, so each fragment of each block is examined in
    // document order and the first one carrying the name wins.
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() && format.anchorNames().contains(name)) {
                QTextCursor cursor(view->document());
                cursor.setPosition(it.fragment().position());
                view->setTextCursor(cursor);
                view->ensureCursorVisible();
                return true;
            }
        }
    }
    return false;
}

} // namespace

// The coordinator becomes the QObject parent and so owns this handler. It must not be null and
// should already have its text view, because the filter is installed only here.
EditorLinkClickHandler::EditorLinkClickHandler(RichTextViewCoordinator *coordinator)
    : QObject(coordinator)
    , m_coordinator(coordinator)
{
    if (QuillsteadTextView *view = coordinator->textView()) {
        view->viewport()->installEventFilter(this);
        // Without tracking, Qt sends move events only while a button is held, and hovering would
        // go unnoticed.
        view->viewport()->setMouseTracking(true);
    }
}

// True means the link is of a kind handled here, even when it was refused with a beep, so the
// caller does not go on to open it externally. False leaves it to openExternally.
bool EditorLinkClickHandler::textViewClickedOnLink(const QString &link)
{
    if (link.startsWith(u'#')) {
        QuillsteadTextView *view = m_coordinator ? m_coordinator->textView() : nullptr;
        // The name is what follows the mark: "#intro" looks for "intro".
        if (!view || !moveToAnchor(view, link.mid(1)))
            UserInteraction::current().beep();
        return true;
    }
    AppState *state = m_coordinator ? m_coordinator->parent().appState.data() : nullptr;
    if (const std::optional<QUuid> noteID = InternalNoteLink::noteID(link)) {
        if (state && state->noteAskedFor(*noteID))
            showInWorkspace(*state, *noteID);
        else
            UserInteraction::current().beep();
        return true;
    }
    if (const std::optional<PDFSourceLink> pdf = PDFSourceLink::fromURLString(link)) {
        if (state) {
            const NoteRecord *note = state->noteAskedFor(pdf->pdfNoteID);
            // A link to a missing or ordinary note would select nothing useful and
            // leave a viewer waiting for a page; refuse it instead.
            if (!note || !note->isEmbeddedPDF()) {
                UserInteraction::current().beep();
                return true;
            }
            showInWorkspace(*state, pdf->pdfNoteID);
        }
        // The viewer of the newly selected note appears first; the post waits
        // for it and is sent even when this editor has closed meanwhile.
        QTimer::singleShot(pdfNavigationDelayMs, qApp, [link = *pdf] { postNavigation(link); });
        return true;
    }
    return false;
}

// Called with each newly hovered anchor, the empty one included; a link that yields no note id is
// ignored.
void EditorLinkClickHandler::readLinkedNoteAhead(const QString &link)
{
    AppState *state = m_coordinator ? m_coordinator->parent().appState.data() : nullptr;
    const std::optional<QUuid> noteID = InternalNoteLink::noteID(link);
    if (state && noteID)
        state->readNoteContentAhead(*noteID);
}

void EditorLinkClickHandler::openExternally(const QString &link)
{
    // Strict parsing rejects malformed text instead of repairing it. A relative link such as
    // "files/a.txt" parses but has no scheme, so it ends in the beep as well.
    const QUrl url(link, QUrl::StrictMode);
    UserInteraction &interaction = UserInteraction::current();
    if (!url.isValid() || url.scheme().isEmpty()) {
        interaction.beep();
        return;
    }
    if (opensWithoutAsking(url)) {
        interaction.openUrl(url);
        return;
    }
    UserInteraction::Confirmation confirmation;
    confirmation.title = QStringLiteral("Open Link?");
    // toDisplayString leaves a password in the address out of the message.
    confirmation.message = QStringLiteral("“%1” opens outside Quillstead. Open it only if you trust where it came from.")
                               .arg(url.toDisplayString());
    confirmation.confirmLabel = QStringLiteral("Open");
    confirmation.cancelLabel = QStringLiteral("Cancel");
    if (!interaction.confirm(confirmation))
        return;
    // Tested after the dialog closes, so the file is judged as it is when it would be opened.
    // Consent does not override this refusal.
    if (isRunnable(url)) {
        interaction.showAlert({QStringLiteral("The Link Was Not Opened"),
                               QStringLiteral("“%1” is a program. Quillstead does not run programs from links.")
                                   .arg(QFileInfo(url.toLocalFile()).fileName()),
                               UserInteraction::AlertStyle::Warning});
        return;
    }
    interaction.openUrl(url);
}

bool EditorLinkClickHandler::eventFilter(QObject *watched, QEvent *event)
{
    QuillsteadTextView *view = m_coordinator ? m_coordinator->textView() : nullptr;
    if (!view || watched != view->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // While a button is held the user may be selecting text, so the cursor shape and the
        // hovered link are left as they are.
        if (mouse->buttons() == Qt::NoButton) {
            const QString anchor = view->linkAt(mouse->position());
            view->viewport()->setCursor(anchor.isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
            // exchange stores the new anchor and returns the old one, so the read ahead starts
            // once on reaching a link, not on each move within it.
            if (anchor != std::exchange(m_hoveredAnchor, anchor))
                readLinkedNoteAhead(anchor);
        }
        return false;
    }
    case QEvent::Leave:
        // Forgetting the link lets a return to the same one start a read ahead again.
        m_hoveredAnchor.clear();
        return false;
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A press of another button stores an empty anchor, which cancels a click in progress. The
        // event goes on to the view, so the caret and selection work as usual.
        m_pressedAnchor = mouse->button() == Qt::LeftButton ? view->linkAt(mouse->position()) : QString();
        m_pressPosition = mouse->position().toPoint();
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Taking the anchor out clears it, so one press can lead to at most one click.
        const QString anchor = std::exchange(m_pressedAnchor, QString());
        // The pointer may drift by less than the platform's drag distance. From (100, 50) to (104,
        // 53) is 4 + 3 = 7, a click where that distance is 10; a longer move is taken as a drag,
        // such as selecting the link's text.
        const bool isClick = mouse->button() == Qt::LeftButton
            && (mouse->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance();
        if (anchor.isEmpty() || !isClick || view->linkAt(mouse->position()) != anchor)
            return false;
        if (!textViewClickedOnLink(anchor))
            openExternally(anchor);
        // Consumes the release, so the text view does not act on it as well.
        return true;
    }
    default:
        return false;
    }
}
