/*
 * Runs teleprompter mode and keeps its library in memory and on disk. A change to the files is
 * made on a copy, published by setLibrary and then written by save, so listeners hear of it before
 * the write. The setters compare first and signal only a real change. The mode's state moves as a
 * group: openFile sets it and deactivate clears it, also when loadLibrary replaces the project or
 * removeFile takes the active file away.
 */
#include "TeleprompterController.h"

#include "Models/Records/NoteRecord.h"
#include "Platform/Diagnostics.h"
#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserInteraction.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"

#include <QTimer>

#include <algorithm>

// The clock is set from the start because addFile and openFile call it without a check; one
// installed later must be callable too, since an empty std::function throws.
TeleprompterController::TeleprompterController(QObject *parent)
    : QObject(parent), m_now([] { return QDateTime::currentDateTimeUtc(); })
{
}

void TeleprompterController::setPlaying(bool playing)
{
    assertMainThread();
    if (playing == m_isPlaying)
        return;
    m_isPlaying = playing;
    emit isPlayingChanged();
}

void TeleprompterController::setCurrentSpeedPercent(qint64 speed)
{
    assertMainThread();
    if (speed == m_currentSpeedPercent)
        return;
    m_currentSpeedPercent = speed;
    emit currentSpeedPercentChanged();
}

void TeleprompterController::setLibrary(TeleprompterLibrary library)
{
    if (library == m_library)
        return;
    m_library = std::move(library);
    emit libraryChanged();
}

void TeleprompterController::setActive(bool active)
{
    if (active == m_isActive)
        return;
    m_isActive = active;
    emit isActiveChanged();
}

void TeleprompterController::setActiveFileID(std::optional<QUuid> id)
{
    if (id == m_activeFileID)
        return;
    m_activeFileID = id;
    emit activeFileIDChanged();
}

void TeleprompterController::save()
{
    // The library stays in memory; the next change writes it whole.
    const Status saved = TeleprompterLibraryStore::save(m_library, m_currentProjectRootURL);
    // Remembered for loadLibrary, which must not reread a file that lacks these changes; the next
    // save that succeeds clears it.
    m_libraryUnsaved = !saved.ok();
    if (!saved)
        Diagnostics::printLine(QStringLiteral("[TeleprompterLibrary] Failed to save: ") + saved.errorMessage());
}

void TeleprompterController::loadLibrary(const std::optional<QString> &projectRootURL)
{
    assertMainThread();
    // A library its file refused is only here: reading that file again
    // would drop what was added since.
    const bool keep = m_libraryUnsaved && projectRootURL == m_currentProjectRootURL;
    // Stored only after the comparison above, which needs the old root. With changes unsaved in
    // project A, loading A again keeps them, while loading B replaces them with B's library.
    m_currentProjectRootURL = projectRootURL;
    if (!keep) {
        m_libraryUnsaved = false;
        setLibrary(TeleprompterLibraryStore::load(projectRootURL));
    }
    if (m_isActive)
        deactivate();
}

void TeleprompterController::deactivate()
{
    assertMainThread();
    // The mode goes off first, so a slot on isActiveChanged still sees the old playing flag and
    // active file. The live speed keeps its last value.
    setActive(false);
    setPlaying(false);
    setActiveFileID(std::nullopt);
}

void TeleprompterController::addFile(QUuid noteID, qint64 speedPercent)
{
    assertMainThread();
    // One file a note: a second add returns before any change, signal or save, and its speed is
    // ignored.
    if (fileForNoteID(noteID))
        return;
    TeleprompterFile file;
    file.id = QUuid::createUuid();
    file.noteID = noteID;
    file.speedPercent = TeleprompterFile::clampSpeedPercent(speedPercent);
    file.createdAt = m_now();
    file.lastOpenedAt = m_now();
    // Built on a copy because setLibrary compares the new library with m_library; changed in
    // place, the two would be equal and libraryChanged would not fire.
    TeleprompterLibrary library = m_library;
    library.files.append(file);
    setLibrary(std::move(library));
    save();
}

void TeleprompterController::removeFile(QUuid id)
{
    assertMainThread();
    TeleprompterLibrary library = m_library;
    library.files.removeIf([&id](const TeleprompterFile &file) { return file.id == id; });
    setLibrary(std::move(library));
    // An unknown id leaves the copy equal, so no signal is sent, yet the library is still written.
    save();
    if (m_activeFileID == id)
        deactivate();
}

void TeleprompterController::updateSpeedPercent(QUuid id, qint64 speedPercent)
{
    assertMainThread();
    TeleprompterLibrary library = m_library;
    const auto found = std::find_if(library.files.begin(), library.files.end(),
                                    [&id](const TeleprompterFile &file) { return file.id == id; });
    if (found == library.files.end())
        return;
    found->speedPercent = TeleprompterFile::clampSpeedPercent(speedPercent);
    // Read before the move below, after which `found` must not be used. It is the clamped value,
    // so the live speed matches what is stored.
    const qint64 stored = found->speedPercent;
    setLibrary(std::move(library));
    save();
    if (m_activeFileID == id)
        setCurrentSpeedPercent(stored);
}

void TeleprompterController::openFile(QUuid id, AppState &appState)
{
    assertMainThread();
    TeleprompterLibrary library = m_library;
    const auto found = std::find_if(library.files.begin(), library.files.end(),
                                    [&id](const TeleprompterFile &file) { return file.id == id; });
    if (found == library.files.end())
        return;
    // A copy, since the library it lies in is moved away below while its note and speed are still
    // needed. It is taken before the stamp, so its lastOpenedAt is the previous one.
    const TeleprompterFile opened = *found;
    found->lastOpenedAt = m_now();
    setLibrary(std::move(library));
    save();

    // A note outside the open project leaves the selection alone, and the mode still starts.
    if (appState.selectedNoteID() != opened.noteID) {
        const QList<NoteRecord> &notes = appState.notes();
        const bool inProject = std::any_of(notes.begin(), notes.end(),
                                           [&opened](const NoteRecord &note) { return note.id == opened.noteID; });
        // The published selection itself, not the workspace's selection step.
        if (inProject)
            appState.setSelectedNoteID(opened.noteID);
    }
    // The mode is turned on last, so a slot on isActiveChanged already finds the new file, its
    // speed and the paused state.
    setCurrentSpeedPercent(opened.speedPercent);
    setActiveFileID(id);
    setPlaying(false);
    setActive(true);
}

std::optional<TeleprompterFile> TeleprompterController::mostRecentFile() const
{
    const QList<TeleprompterFile> ordered = m_library.orderedByRecency();
    // first() needs a non-empty list; an empty library answers with nothing, which sends a toolbar
    // click to the create prompt.
    if (ordered.isEmpty())
        return std::nullopt;
    return ordered.first();
}

std::optional<TeleprompterFile> TeleprompterController::fileWithID(const QUuid &id) const
{
    for (const TeleprompterFile &file : m_library.files) {
        if (file.id == id)
            return file;
    }
    return std::nullopt;
}

std::optional<TeleprompterFile> TeleprompterController::fileForNoteID(const QUuid &noteID) const
{
    for (const TeleprompterFile &file : m_library.files) {
        if (file.noteID == noteID)
            return file;
    }
    return std::nullopt;
}

void TeleprompterController::handleToolbarLeftClick(QObject *window, AppState &appState)
{
    assertMainThread();
    if (!m_isActive) {
        if (const auto recent = mostRecentFile())
            openFile(recent->id, appState);
        else
            promptCreateFirstTeleprompterFile(window);
        return;
    }
    // Only running playback asks first; a paused teleprompter closes at once.
    if (m_isPlaying)
        confirmExitWhilePlaying(window);
    else
        deactivate();
}

void TeleprompterController::confirmExitWhilePlaying(QObject *window)
{
    UserInteraction::Confirmation prompt;
    prompt.title = tr("Exit Teleprompter Mode?");
    prompt.message = tr("Playback is running. Exiting will stop scrolling and restore the normal editor.");
    prompt.confirmLabel = tr("Exit");
    prompt.cancelLabel = tr("Cancel");
    prompt.style = UserInteraction::AlertStyle::Warning;
    prompt.window = window;
    // The answer may come after a nested event loop; the store may be gone by then.
    const QPointer<TeleprompterController> self(this);
    if (UserInteraction::current().confirm(prompt) && self)
        self->deactivate();
}

void TeleprompterController::promptCreateFirstTeleprompterFile(QObject *window)
{
    UserInteraction::Confirmation prompt;
    prompt.title = tr("No Teleprompter Files");
    prompt.message = tr("You haven't added any teleprompter files yet. Would you like to create one now in Settings?");
    prompt.confirmLabel = tr("Open Settings");
    prompt.cancelLabel = tr("Cancel");
    prompt.style = UserInteraction::AlertStyle::Informational;
    prompt.window = window;
    const QPointer<TeleprompterController> self(this);
    if (UserInteraction::current().confirm(prompt) && self)
        self->openSettingsAndSelectTeleprompterPane();
}

void TeleprompterController::openSettingsAndSelectTeleprompterPane()
{
    if (m_openSettingsWindow)
        m_openSettingsWindow();
    // With `this` as the context, the post is dropped if the controller is destroyed during the
    // delay. It is sent even when no window action is installed.
    QTimer::singleShot(openSettingsPaneDelayMs, this, [] {
        assertMainThread();
        NotificationCenter::defaultCenter().post(AppCommandEvents::openTeleprompterSettings);
    });
}
