/*
 * Shows the saved versions of the note in the inspector and lets the user save, browse, restore or
 * delete them. The snapshot list lives in the view state shared through InspectorView: update()
 * asks the view to load it, and render() turns it into the rows and hands it to an open timeline
 * dialog. The dialog calls back into restore() and deleteSnapshot(). Saving and restoring first go
 * through flushedNote(), so that they work on the text as last typed rather than on the record
 * this card was given.
 */
#include "InspectorVersionHistorySection.h"

#include "InspectorDates.h"
#include "InspectorView.h"
#include "VersionHistoryTimeline.h"

#include "Models/Store/Library/ProjectLibraryController.h"
#include "Platform/JsonCodec.h"
#include "Platform/UserInteraction.h"
#include "State/Workspace/AppState.h"
#include "State/Workspace/History/NoteVersionHistoryStore.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QUrl>

namespace {

// No value in gives no value out, which restore() relies on to tell a payload the snapshot never
// kept from one that is present but empty.
std::optional<QByteArray> decoded(const std::optional<QString> &base64)
{
    return base64 ? JsonCodec::decodeBase64Strict(*base64) : std::nullopt;
}

} // namespace

InspectorVersionHistorySection::InspectorVersionHistorySection(InspectorView *view, QWidget *parent)
    : InspectorSectionCard(QStringLiteral("Version History"), parent), m_view(view)
{
    setObjectName(QStringLiteral("InspectorVersionHistorySection"));
    auto *buttons = new QWidget(this);
    auto *buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(8);
    m_browse = new QPushButton(tr("Browse"), buttons);
    m_browse->setAccessibleName(tr("Browse"));
    m_browse->setDefault(true);
    m_savePoint = new QPushButton(tr("Save Point"), buttons);
    m_savePoint->setAccessibleName(tr("Save Point"));
    buttonLayout->addWidget(m_browse);
    buttonLayout->addWidget(m_savePoint);
    buttonLayout->addStretch(1);
    m_openFolder = new QPushButton(tr("Open Folder"), this);
    m_openFolder->setAccessibleName(tr("Open Folder"));
    m_openFolder->setFlat(true);
    m_openFolder->setFont(SemanticFont::font(SemanticFont::Role::caption));
    m_openFolder->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 0; }"));
    InspectorCards::setTone(m_openFolder, InspectorCards::Tone::secondary);
    m_openFolder->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_openFolder->setCursor(Qt::PointingHandCursor);
    // The buttons are added once here; render() later inserts its rows at fixed positions above
    // them, so adding blocks before these shifts those positions.
    addBlock(buttons);
    addBlock(m_openFolder);

    connect(m_browse, &QPushButton::clicked, this, &InspectorVersionHistorySection::browse);
    connect(m_savePoint, &QPushButton::clicked, this, &InspectorVersionHistorySection::savePoint);
    connect(m_openFolder, &QPushButton::clicked, this, &InspectorVersionHistorySection::openFolder);
}

// Null while no dialog exists: the dialog deletes itself on close, and the guarded pointer then
// clears itself.
VersionHistoryTimeline *InspectorVersionHistorySection::timeline() const
{
    return m_timeline.data();
}

void InspectorVersionHistorySection::update(const NoteRecord &note)
{
    // Compared by id, so an edit to the same note only redraws the card and does not load its
    // snapshots again.
    const bool noteChanged = !m_note || m_note->id != note.id;
    m_note = note;
    if (noteChanged || !m_onScreen)
        m_view->loadVersionSnapshots(note.id);
    m_onScreen = true;
    render();
}

void InspectorVersionHistorySection::render()
{
    const QList<NoteVersionSnapshot> &snapshots = m_view->state().versionSnapshots;
    // The rows come before the buttons; they are rebuilt with their values.
    delete m_snapshotsRow;
    delete m_latestRow;
    // An empty list creates no new row below, so the pointer must be cleared or the next render
    // would delete the same row twice.
    m_latestRow = nullptr;
    m_snapshotsRow = InspectorCards::metadataRow(QStringLiteral("Snapshots"), QLocale().toString(snapshots.size()));
    insertBlock(1, m_snapshotsRow);
    if (!snapshots.isEmpty()) {
        // The last entry of the list is taken as the newest. With three snapshots the card reads
        // "Snapshots 3" and the date of the third; with none it reads 0 and has no "Latest" row.
        m_latestRow = InspectorCards::metadataRow(QStringLiteral("Latest"),
                                                  InspectorDates::shortDateShortTime(snapshots.last().capturedAt));
        insertBlock(2, m_latestRow);
    }
    m_browse->setEnabled(!snapshots.isEmpty());
    if (m_timeline)
        m_timeline->setSnapshots(snapshots);
}

// Pushes pending editor drafts into the store first, then reads the note back with its content.
// The order matters: reading first would return text without the latest typing. The record from
// the last update() is the fallback when the store returns none.
std::optional<NoteRecord> InspectorVersionHistorySection::flushedNote() const
{
    if (!m_note)
        return std::nullopt;
    AppState *appState = m_view->appState();
    appState->flushNoteDrafts(m_note->id);
    if (std::optional<NoteRecord> stored = appState->noteWithContent(m_note->id))
        return stored;
    return m_note;
}

void InspectorVersionHistorySection::savePoint()
{
    const std::optional<NoteRecord> note = flushedNote();
    if (!note)
        return;
    // Written beside the main thread: a long note's history takes seconds to
    // rewrite. The card reloads when the snapshot is in.
    if (!NoteVersionHistoryStore::appendSnapshotInBackground(*note, m_view->appState()->currentProjectRootURL(),
                                                             QStringLiteral("Manual Save")))
        UserInteraction::current().beep();
}

void InspectorVersionHistorySection::openFolder()
{
    const std::optional<QString> root = m_view->appState()->currentProjectRootURL();
    const std::optional<QString> directory = NoteVersionHistoryStore::historyDirectoryURL(root);
    if (!directory)
        return;
    // The folder has to exist before the checks below, since canonicalFilePath() returns an empty
    // string for a missing path. A failed mkpath() is caught by the isDir() check.
    QDir().mkpath(*directory);
    // Only the project's own history folder opens: a "history" that is a
    // file or a link (a project copied from elsewhere) could open anything.
    const QFileInfo info(*directory);
    const QString data = QFileInfo(ProjectLibraryController::projectDataDirectoryURL(*root)).canonicalFilePath();
    const QString canonical = info.canonicalFilePath();
    // The added slash keeps a sibling from passing: "/p/data-old/history" starts with "/p/data"
    // but not with "/p/data/". An empty data path is refused because the prefix would then be just
    // "/", which every absolute Unix path starts with.
    if (!info.isDir() || info.isSymLink() || data.isEmpty() || !canonical.startsWith(data + QLatin1Char('/'))) {
        UserInteraction::current().beep();
        return;
    }
    UserInteraction::current().openUrl(QUrl::fromLocalFile(canonical));
}

void InspectorVersionHistorySection::browse()
{
    InspectorViewState &state = m_view->state();
    state.showVersionHistorySheet = true;
    // An existing dialog is reused, so its callbacks and the finished connection are set up once
    // per dialog.
    if (!m_timeline) {
        m_timeline = new VersionHistoryTimeline(
            state.versionSnapshots, [this](const NoteVersionSnapshot &snapshot) { restore(snapshot); },
            [this](const NoteVersionSnapshot &snapshot) { deleteSnapshot(snapshot); }, window());
        m_timeline->setAttribute(Qt::WA_DeleteOnClose);
        m_timeline->setWindowModality(Qt::WindowModal);
        // Resets the flag however the dialog ends, including when the user dismisses it.
        connect(m_timeline, &QDialog::finished, this, [this] { m_view->state().showVersionHistorySheet = false; });
    }
    // open() returns at once, so restore() and deleteSnapshot() run later from the dialog's
    // callbacks.
    m_timeline->open();
}

void InspectorVersionHistorySection::restore(const NoteVersionSnapshot &snapshot)
{
    const std::optional<NoteRecord> note = flushedNote();
    if (!note)
        return;
    AppState *appState = m_view->appState();
    // A snapshot that kept shapes puts them back; "Before Restore" then keeps
    // the shapes it replaces, so that restoring it undoes the restore.
    // An empty kept payload is a note that had no shapes.
    const std::optional<QByteArray> keptShapes = decoded(snapshot.shapesPayloadBase64);
    // Starts from the current shapes, so a snapshot that kept none leaves the note's drawing
    // untouched.
    std::optional<QByteArray> shapes = note->shapesPayload;
    if (keptShapes)
        shapes = keptShapes->isEmpty() ? std::nullopt : keptShapes;
    using NoteVersionHistoryStore::ShapesKept;
    // Must be handed the note before updateNote() replaces its content; the copy in hand still
    // holds the text being overwritten.
    NoteVersionHistoryStore::appendSnapshotInBackground(*note, appState->currentProjectRootURL(),
                                                        QStringLiteral("Before Restore"),
                                                        keptShapes ? ShapesKept::yes : ShapesKept::no);
    // Title, text and rich content come from the snapshot, while the typing attributes stay those
    // of the current note.
    appState->updateNote(note->id, snapshot.title, snapshot.bodyPlain, decoded(snapshot.bodyRTFBase64),
                         decoded(snapshot.richContentPayloadBase64), note->editorTypingAttributesPayload, shapes);
    m_view->state().showVersionHistorySheet = false;
    if (m_timeline)
        m_timeline->close();
}

void InspectorVersionHistorySection::deleteSnapshot(const NoteVersionSnapshot &snapshot)
{
    if (!m_note)
        return;
    // Needs only the note's id, so drafts are not flushed, and the dialog stays open for further
    // deletions.
    NoteVersionHistoryStore::deleteSnapshot(snapshot.id, m_note->id, m_view->appState()->currentProjectRootURL());
}
