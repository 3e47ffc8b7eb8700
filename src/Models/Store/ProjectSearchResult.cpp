#include "ProjectSearchResult.h"

#include "Platform/JsonCodec.h"

QString ProjectSearchResult::id() const
{
    if (const NoteRecord *note = noteRecord())
        return QStringLiteral("note-") + JsonCodec::uuidString(note->id);
    return QStringLiteral("folder-") + JsonCodec::uuidString(folderHit()->folder.id);
}

size_t qHash(const ProjectSearchResult &result, size_t seed)
{
    if (const NoteRecord *note = result.noteRecord())
        return qHashMulti(seed, 0, *note);
    const auto *folder = result.folderHit();
    return qHashMulti(seed, 1, folder->folder, folder->noteCount);
}
