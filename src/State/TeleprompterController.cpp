/*
 * Keeps the teleprompter files in memory and adds to them, one a note, signalling after each
 * append.
 */
#include "TeleprompterController.h"

#include "Platform/MainThread.h"

TeleprompterController::TeleprompterController(QObject *parent) : QObject(parent) {}

std::optional<TeleprompterFile> TeleprompterController::fileForNoteID(const QUuid &noteID) const
{
    for (const TeleprompterFile &entry : m_library.files) {
        if (entry.noteID == noteID)
            return entry;
    }
    return std::nullopt;
}

void TeleprompterController::addFile(const QUuid &noteID, qint64 speedPercent)
{
    assertMainThread();
    if (fileForNoteID(noteID))
        return;
    TeleprompterFile entry;
    entry.id = QUuid::createUuid();
    entry.noteID = noteID;
    entry.speedPercent = TeleprompterFile::clampSpeedPercent(speedPercent);
    // No clock is installed at construction, so the current UTC time is used until setClock.
    // lastOpenedAt copies createdAt, giving a new file one instant for both.
    entry.createdAt = m_now ? m_now() : QDateTime::currentDateTimeUtc();
    entry.lastOpenedAt = entry.createdAt;
    m_library.files.append(entry);
    emit libraryChanged();
}
