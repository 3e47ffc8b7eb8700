/*
 * Guards the flag and the action with one mutex and copies them out together, so a reader never
 * gets a mixed pair.
 */
#include "ShortcutRecordingState.h"

#include <QMutex>
#include <QMutexLocker>

namespace ShortcutRecordingState {

namespace {

QMutex lock;
Snapshot state;

} // namespace

void begin(ShortcutAction action)
{
    const QMutexLocker locker(&lock);
    state = {true, action};
}

void end()
{
    const QMutexLocker locker(&lock);
    state = {};
}

Snapshot current()
{
    const QMutexLocker locker(&lock);
    return state;
}

} // namespace ShortcutRecordingState
