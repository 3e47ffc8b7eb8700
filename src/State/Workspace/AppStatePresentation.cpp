/*
 * Changes the title, icon, tags or pin of one folder or note found by id; an id that yields no
 * index leaves everything as it was. Folder edits go through modifyFolders() and set no time,
 * while title, icon and tag edits of a note go through modifyNotesAt() and also set updatedAt. The
 * edited record is then read back from the member list and persisted. Live titles are the
 * exception: they change memory and save nothing.
 */
#include "AppState.h"

#include "Platform/MainThread.h"

// Presentation attributes of one note or folder: each edits the record in
// place and saves that record alone, without waiting for notes still arriving.

void AppState::updateFolderBinderTitle(const QUuid &id, const QString &plainName, const std::optional<QByteArray> &titleRTF)
{
    assertMainThread();
    const qsizetype index = folderIndex(id);
    if (index < 0)
        return;
    modifyFolders([&](QList<FolderRecord> &folders) {
        folders[index].name = plainName;
        folders[index].titleRTF = titleRTF;
    });
    // Read from m_folders after the edit: a copy taken before it would save the old name.
    persistFolder(m_folders.at(index));
}

void AppState::updateFolderIcon(const QUuid &id, const std::optional<QString> &iconName)
{
    assertMainThread();
    const qsizetype index = folderIndex(id);
    if (index < 0)
        return;
    modifyFolders([&](QList<FolderRecord> &folders) { folders[index].iconName = iconName; });
    persistFolder(m_folders.at(index));
}

void AppState::updateFolderTags(const QUuid &id, const QStringList &tags)
{
    assertMainThread();
    const qsizetype index = folderIndex(id);
    if (index < 0)
        return;
    // Normalized before the edit, so memory and the store get the same list whatever form the
    // caller passed.
    const QStringList normalized = normalizeTags(tags);
    modifyFolders([&](QList<FolderRecord> &folders) { folders[index].tags = normalized; });
    persistFolder(m_folders.at(index));
}

void AppState::togglePinFolder(const QUuid &id)
{
    assertMainThread();
    const qsizetype index = folderIndex(id);
    if (index < 0)
        return;
    modifyFolders([index](QList<FolderRecord> &folders) { folders[index].isPinned = !folders[index].isPinned; });
    persistFolder(m_folders.at(index));
}

// Leaves updatedAt as it was, so pinning does not move a note up where notes are listed by their
// last change.
void AppState::togglePinNote(const QUuid &id)
{
    assertMainThread();
    const qsizetype index = noteIndexTakingArrival(id);
    if (index < 0)
        return;
    modifyNotesAt({index}, [index](QList<NoteRecord> &notes) { notes[index].isPinned = !notes[index].isPinned; });
    persistNote(m_notes.at(index));
}

void AppState::updateNoteBinderTitle(const QUuid &id, const QString &plainTitle, const std::optional<QByteArray> &titleRTF)
{
    assertMainThread();
    const qsizetype index = noteIndexTakingArrival(id);
    if (index < 0)
        return;
    // A blank title lists the note by its body's first line.
    if (plainTitle.trimmed().isEmpty())
        ensureNoteContent(index);
    // Copied after the content read above and before the edit, so the two records given to the
    // version snapshot differ by this edit and not by content loaded in between.
    const NoteRecord previous = m_notes.at(index);
    const QDateTime time = now();
    modifyNotesAt({index}, [&](QList<NoteRecord> &notes) {
        notes[index].title = plainTitle;
        notes[index].titleRTF = titleRTF;
        notes[index].updatedAt = time;
    });
    const NoteRecord current = m_notes.at(index);
    captureVersionSnapshotIfNeeded(previous, current);
    persistNote(current);
}

void AppState::updateNoteIcon(const QUuid &id, const std::optional<QString> &iconName)
{
    assertMainThread();
    const qsizetype index = noteIndexTakingArrival(id);
    if (index < 0)
        return;
    const QDateTime time = now();
    modifyNotesAt({index}, [&](QList<NoteRecord> &notes) {
        notes[index].iconName = iconName;
        notes[index].updatedAt = time;
    });
    persistNote(m_notes.at(index));
}

void AppState::updateNoteTags(const QUuid &id, const QStringList &tags)
{
    assertMainThread();
    const qsizetype index = noteIndexTakingArrival(id);
    if (index < 0)
        return;
    const QStringList normalized = normalizeTags(tags);
    const QDateTime time = now();
    modifyNotesAt({index}, [&](QList<NoteRecord> &notes) {
        notes[index].tags = normalized;
        notes[index].updatedAt = time;
    });
    persistNote(m_notes.at(index));
}

// Takes no version snapshot and leaves updatedAt alone; the title outlasts the session only if a
// later save writes this record.
void AppState::applyLiveTitle(const QUuid &noteID, const QString &title)
{
    assertMainThread();
    const qsizetype index = noteIndex(noteID);
    if (index < 0)
        return;
    modifyNotesAt({index}, [&](QList<NoteRecord> &notes) {
        notes[index].title = title;
        // The formatted title was made for the earlier text and would no longer match.
        notes[index].titleRTF.reset();
    });
}
