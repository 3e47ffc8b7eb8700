/*
 * Keeps the state of each rogue editor window in m_rogueEditorStates, keyed by window id, and
 * mirrors the whole map to one preferences entry as a JSON array. loadRogueEditorSession fills the
 * map and the list of windows to reopen, and consumeRogueEditorRestoreIDs hands that list out
 * once. The methods that change a state afterwards write the full array again.
 */
#include "AppState.h"

#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"
#include "Platform/UserDefaults.h"

#include <QJsonArray>

#include <algorithm>

namespace {

RogueEditorWindowState blankWindowState(const QString &id)
{
    RogueEditorWindowState state;
    state.id = id;
    return state;
}

} // namespace

void AppState::loadRogueEditorSession()
{
    assertMainThread();
    // Both are cleared before anything is read, so missing or unparsable data leaves an empty
    // session instead of the previous one.
    m_rogueEditorStates.clear();
    m_pendingRogueEditorRestoreIDs.clear();
    const std::optional<QByteArray> data = UserDefaults::standard().dataValue(rogueEditorSessionKey);
    const std::optional<QJsonArray> array = data ? JsonCodec::parseArray(*data) : std::nullopt;
    if (!array)
        return;

    // States gather in a local list first, so a bad element late in the array returns before any
    // earlier one has reached the members.
    QList<RogueEditorWindowState> states;
    states.reserve(array->size());
    for (const QJsonValue &element : *array) {
        // One damaged element discards the whole session.
        Result<RogueEditorWindowState> state = element.isObject() ? RogueEditorWindowState::fromJson(element.toObject())
                                                                  : Result<RogueEditorWindowState>(Error{});
        if (!state)
            return;
        states.append(std::move(state).value());
    }
    for (const RogueEditorWindowState &state : states) {
        // A hand-edited session may repeat an id: the first state counts.
        if (m_rogueEditorStates.contains(state.id))
            continue;
        m_rogueEditorStates.insert(state.id, state);
        if (state.isOpen)
            m_pendingRogueEditorRestoreIDs.append(state.id);
    }
}

void AppState::persistRogueEditorSession()
{
    assertMainThread();
    // Sorting the ids, not the states, keeps the (large) states from being
    // moved around, which also keeps GCC's optimiser from misreading them.
    QStringList ids = m_rogueEditorStates.keys();
    // Sorting makes the stored order depend on the ids alone, and a later load lists the windows
    // to reopen in that same order.
    std::sort(ids.begin(), ids.end());
    QJsonArray array;
    for (const QString &id : std::as_const(ids))
        array.append(m_rogueEditorStates.constFind(id)->toJson());
    UserDefaults::standard().setData(rogueEditorSessionKey, JsonCodec::compactBytes(array));
}

QString AppState::createRogueEditorWindowID()
{
    assertMainThread();
    const QString id = JsonCodec::uuidString(QUuid::createUuid());
    RogueEditorWindowState state = blankWindowState(id);
    state.isOpen = true;
    m_rogueEditorStates.insert(id, state);
    persistRogueEditorSession();
    return id;
}

// When the note cannot be fetched, the caller still gets a usable id, because the overload without
// a note creates a blank open window.
QString AppState::createRogueEditorWindowID(const QUuid &noteID)
{
    assertMainThread();
    const std::optional<NoteRecord> note = noteWithContent(noteID);
    if (!note)
        return createRogueEditorWindowID();
    const QString id = JsonCodec::uuidString(QUuid::createUuid());
    RogueEditorWindowState state = blankWindowState(id);
    state.sourceNoteID = note->id;
    state.plainBody = note->body;
    state.bodyRTF = note->bodyRTF;
    state.richBody = note->richContentPayload;
    state.isOpen = true;
    m_rogueEditorStates.insert(id, state);
    persistRogueEditorSession();
    return id;
}

std::optional<RogueEditorWindowState> AppState::rogueEditorWindowState(const QString &id) const
{
    assertMainThread();
    const auto found = m_rogueEditorStates.constFind(id);
    if (found == m_rogueEditorStates.cend())
        return std::nullopt;
    return *found;
}

void AppState::markRogueEditorWindowOpen(const QString &id)
{
    assertMainThread();
    // An id without a state gets a blank one here, whereas markRogueEditorWindowClosed ignores
    // such an id.
    RogueEditorWindowState state = m_rogueEditorStates.value(id, blankWindowState(id));
    state.isOpen = true;
    m_rogueEditorStates.insert(id, state);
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
    // Only the flag changes: the state stays in the map and in the stored array, so
    // rogueEditorWindowState still finds a closed window.
    found->isOpen = false;
    persistRogueEditorSession();
}

void AppState::saveRogueEditorWindowState(const RogueEditorWindowState &state)
{
    assertMainThread();
    // Replaces the state whole, isOpen included, so the caller's flag overrides what the open and
    // closed methods set before.
    m_rogueEditorStates.insert(state.id, state);
    persistRogueEditorSession();
}

QStringList AppState::consumeRogueEditorRestoreIDs()
{
    assertMainThread();
    // The session must be loaded before the first call: the flag is set even when the list is
    // empty, and loading does not reset it.
    if (m_consumedRogueEditorRestoreIDs)
        return {};
    m_consumedRogueEditorRestoreIDs = true;
    return m_pendingRogueEditorRestoreIDs;
}
