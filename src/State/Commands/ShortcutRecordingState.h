#pragma once

#include "Models/Commands/ShortcutAction.h"

#include <optional>

// Whether a key binding is being recorded, and for which action: one per
// process. The settings row starts and cancels a recording; the key-down
// monitor reads it on every key press and ends it. Each access takes the
// lock around that access alone.
namespace ShortcutRecordingState {

inline const QString capturePreview = QStringLiteral("Quillstead.ShortcutRecording.CapturePreview");
inline const QString captureCompleted = QStringLiteral("Quillstead.ShortcutRecording.CaptureCompleted");
inline const QString captureCancelled = QStringLiteral("Quillstead.ShortcutRecording.CaptureCancelled");

struct Snapshot {
    bool active = false;
    std::optional<ShortcutAction> recordingAction;
};

// Recording starts for `action`.
void begin(ShortcutAction action);
// Back to idle: clears both values.
void end();
Snapshot current();

} // namespace ShortcutRecordingState
