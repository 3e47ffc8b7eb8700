#pragma once

#include "State/Workspace/AppState.h"

#include <QSignalSpy>

#include <optional>

// Empties the Trash and waits for it to end: the failure it reported (empty
// when there was none), or absent when it did not end within `timeoutMs`.
inline std::optional<QString> emptyTrashAndWait(AppState &state, int timeoutMs = 30'000)
{
    QSignalSpy finished(&state, &AppState::trashEmptyingFinished);
    state.emptyTrashToMacOSUserTrash();
    if (finished.isEmpty() && !finished.wait(timeoutMs))
        return std::nullopt;
    return finished.first().first().toString();
}
