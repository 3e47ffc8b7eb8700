/*
 * Keeps the state of rogue editor windows in memory and mirrors it to the session store. Loading
 * takes the session from the store's files or, failing that, from the preferences, and notes which
 * windows to reopen. After that a change goes into the state map, its id is marked unsaved, and
 * persistRogueEditorSession hands the marked states to the store. Window text may be held as
 * pieces beside the state; it is joined into the bodies when a state is read back, so the state in
 * the map alone may lack the latest text.
 */
#include "AppState.h"
#include "State/RogueEditor/RogueEditorSessionStore.h"

#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"
#include "Platform/UserDefaults.h"
#include "Utilities/RichText/RichTextPieces.h"

#include <QJsonArray>

namespace {

RogueEditorWindowState blankWindowState(const QString &id)
{
    RogueEditorWindowState state;
    state.id = id;
    return state;
}

// The session as the preferences held it before it moved to files of its own:
// a JSON array of records. One damaged element discards the whole session.
std::optional<QList<RogueEditorWindowState>> preferencesSession(const QString &key)
{
    const std::optional<QByteArray> data = UserDefaults::standard().dataValue(key);
    // A missing value and bytes that do not parse both end as no session. An empty array is a
    // session with no windows, so the caller still goes through the move and can drop the key.
    const std::optional<QJsonArray> array = data ? JsonCodec::parseArray(*data) : std::nullopt;
    if (!array)
        return std::nullopt;
    QList<RogueEditorWindowState> states;
    states.reserve(array->size());
    for (const QJsonValue &element : *array) {
        // An element that is not an object becomes an error here, so it leaves by the same exit as
        // a record that fails to decode.
        Result<RogueEditorWindowState> state = element.isObject() ? RogueEditorWindowState::fromJson(element.toObject())
                                                                  : Result<RogueEditorWindowState>(Error{});
        if (!state)
            return std::nullopt;
        states.append(std::move(state).value());
    }
    return states;
}

} // namespace

void AppState::loadRogueEditorSession()
{
    assertMainThread();
    m_rogueEditorStates.clear();
    m_rogueEditorTexts.clear();
    m_unsavedRogueEditorIDs.clear();
    m_pendingRogueEditorRestoreIDs.clear();
    UserDefaults &defaults = UserDefaults::standard();
    std::optional<QList<RogueEditorWindowState>> states = m_rogueEditorSessionStore->load();
    // Once the folder holds the session, an earlier copy in the preferences
    // is left over from a move that stopped short of removing it.
    const bool moveToFiles = !states;
    // moveToFiles is settled before this branch, because the branch may fill states from the
    // preferences. Taken afterwards, it would be false for a session just found there, and no
    // files would be written.
    if (states)
        defaults.removeObject(rogueEditorSessionKey);
    else
        states = preferencesSession(rogueEditorSessionKey);
    // With neither source readable the collections stay empty, and whatever the preferences hold
    // under the key is left in place.
    if (!states)
        return;

    for (const RogueEditorWindowState &state : std::as_const(*states)) {
        // A hand-edited session may repeat an id: the first state counts.
        if (m_rogueEditorStates.contains(state.id))
            continue;
        // For ids A, B, A the second A never gets here, so neither its bodies nor its open flag
        // count, and A is queued for reopening at most once.
        m_rogueEditorStates.insert(state.id, state);
        if (state.isOpen)
            m_pendingRogueEditorRestoreIDs.append(state.id);
    }
    if (moveToFiles) {
        // Writing from the map rather than the loaded list gives a repeated id one write, with the
        // state that was kept.
        for (const RogueEditorWindowState &state : std::as_const(m_rogueEditorStates))
            m_rogueEditorSessionStore->write(state);
        // The preferences keep their copy until every file is on disk.
        if (m_rogueEditorSessionStore->waitForWrites())
            defaults.removeObject(rogueEditorSessionKey);
    }
}

// Hands the marked states to the store with their text pieces, if they have some; a marked id
// without a state is passed over. The marks go once the states are handed over, and
// waitForRogueEditorSessionWrites is the way to learn how the writes ended.
void AppState::persistRogueEditorSession()
{
    assertMainThread();
    for (const QString &id : std::as_const(m_unsavedRogueEditorIDs)) {
        const auto found = m_rogueEditorStates.constFind(id);
        if (found != m_rogueEditorStates.cend())
            m_rogueEditorSessionStore->write(*found, m_rogueEditorTexts.value(id));
    }
    m_unsavedRogueEditorIDs.clear();
}

bool AppState::waitForRogueEditorSessionWrites()
{
    assertMainThread();
    return m_rogueEditorSessionStore->waitForWrites();
}

QString AppState::createRogueEditorWindowID()
{
    assertMainThread();
    const QString id = JsonCodec::uuidString(QUuid::createUuid());
    RogueEditorWindowState state = blankWindowState(id);
    state.isOpen = true;
    m_rogueEditorStates.insert(id, state);
    m_unsavedRogueEditorIDs.insert(id);
    persistRogueEditorSession();
    return id;
}

// Opens a window on a copy of the note's three body forms and remembers which note they came from.
// If the note or its content cannot be had, the caller still gets a valid id, for a blank window.
QString AppState::createRogueEditorWindowID(const QUuid &noteID)
{
    assertMainThread();
    const std::optional<NoteRecord> note = noteWithContent(noteID);
    if (!note)
        return createRogueEditorWindowID();
    const QString id = JsonCodec::uuidString(QUuid::createUuid());
    RogueEditorWindowState state = blankWindowState(id);
    state.sourceNoteID = note->id;
    if (note->isEmbeddedPDF())
        state.sourceIsPDF = true;
    state.plainBody = note->body;
    state.bodyRTF = note->bodyRTF;
    state.richBody = note->richContentPayload;
    state.isOpen = true;
    m_rogueEditorStates.insert(id, state);
    m_unsavedRogueEditorIDs.insert(id);
    persistRogueEditorSession();
    return id;
}

std::optional<RogueEditorWindowState> AppState::rogueEditorWindowState(const QString &id) const
{
    assertMainThread();
    const auto found = m_rogueEditorStates.constFind(id);
    if (found == m_rogueEditorStates.cend())
        return std::nullopt;
    // The pieces are joined into this copy, so the stored state and its pieces stay as they were.
    RogueEditorWindowState state = *found;
    if (const std::shared_ptr<const RichTextPieces> text = m_rogueEditorTexts.value(id))
        text->joinInto(state.plainBody, state.bodyRTF, state.richBody);
    return state;
}

void AppState::markRogueEditorWindowOpen(const QString &id)
{
    assertMainThread();
    // An id without a state gets a blank one, so the window is still recorded as open. Closing
    // differs: it ignores an unknown id.
    RogueEditorWindowState state = m_rogueEditorStates.value(id, blankWindowState(id));
    state.isOpen = true;
    m_rogueEditorStates.insert(id, state);
    m_unsavedRogueEditorIDs.insert(id);
    persistRogueEditorSession();
}

void AppState::markRogueEditorWindowClosed(const QString &id)
{
    assertMainThread();
    // Windows closed by the quit itself stay marked open, to reopen next launch.
    if (m_isAppTerminating)
        return;
    const auto found = m_rogueEditorStates.find(id);
    if (found == m_rogueEditorStates.end())
        return;
    // The state stays in the map and is written again with the flag off, so the window's text
    // outlives its closing.
    found->isOpen = false;
    m_unsavedRogueEditorIDs.insert(id);
    persistRogueEditorSession();
}

void AppState::saveRogueEditorWindowState(const RogueEditorWindowState &state)
{
    saveRogueEditorWindowState(state, nullptr);
}

void AppState::saveRogueEditorWindowState(const RogueEditorWindowState &state, std::shared_ptr<const RichTextPieces> text)
{
    assertMainThread();
    m_rogueEditorStates.insert(state.id, state);
    // Pieces from an earlier save must go when none are given; otherwise rogueEditorWindowState
    // would join the old text over the bodies just stored.
    if (text)
        m_rogueEditorTexts.insert(state.id, std::move(text));
    else
        m_rogueEditorTexts.remove(state.id);
    m_unsavedRogueEditorIDs.insert(state.id);
    persistRogueEditorSession();
}

QStringList AppState::consumeRogueEditorRestoreIDs()
{
    assertMainThread();
    if (m_consumedRogueEditorRestoreIDs)
        return {};
    // The ids are handed out once. Later calls get an empty list, so a second caller cannot reopen
    // the same windows.
    m_consumedRogueEditorRestoreIDs = true;
    return m_pendingRogueEditorRestoreIDs;
}

void AppState::beginShowingRogueEditorRecord(const QString &id)
{
    assertMainThread();
    m_rogueEditorSessionStore->markShowing(id);
}

void AppState::finishShowingRogueEditorRecord(const QString &id)
{
    assertMainThread();
    m_rogueEditorSessionStore->clearShowing(id);
}
