/*
 * Duplicates a note or a folder beside its source: the record is copied, given a new ID, listed
 * right after the original, selected, and stored with the layout. A folder's copy is the folder
 * record alone; the notes and subfolders inside it are not copied.
 */
#include "AppState.h"

#include "Utilities/Pdf/PDFAssetStore.h"

#include "Platform/Diagnostics.h"
#include "Platform/MainThread.h"

void AppState::duplicateNote(const QUuid &id)
{
    assertMainThread();
    // The copy is a new row: it needs the whole note.
    if (!ensureNoteContent(noteIndexTakingArrival(id)))
        return;
    const NoteRecord *source = findNote(id);
    NoteRecord copy = *source;
    copy.id = QUuid::createUuid();
    if (source->embeddedFileAssetID && m_currentProject) {
        // The asset is copied under the new note's ID, so that the two notes do not share one
        // file. A failure here does not stop the duplication.
        const Result<QString> asset = PDFAssetStore::duplicatePDFAsset(*source->embeddedFileAssetID, m_currentProject->rootURL, copy.id);
        if (asset)
            copy.embeddedFileAssetID = asset.value();
        else
            Diagnostics::printLine(QStringLiteral("[AppState] Failed to duplicate PDF asset; duplicate will reference original asset: ")
                                   + asset.errorMessage());
    }
    copy.title = source->title.isEmpty() ? QStringLiteral("Untitled Copy") : source->title + QStringLiteral(" Copy");
    const QDateTime created = now();
    copy.createdAt = created;
    copy.updatedAt = created;
    copy.isPinned = false;

    appendNotes({copy});
    modifyNoteOrderByFolder([&](IdListMap &order) {
        QList<QUuid> &list = order[copy.folderID];
        // With the source at index 2 the copy goes in at 3. A source missing from the list gives
        // -1, and the copy goes to the end.
        const qsizetype at = list.indexOf(id);
        list.insert(at < 0 ? list.size() : at + 1, copy.id);
    });
    selectNote(copy.id);
    persistNoteAndLayout(copy);
}

void AppState::duplicateFolder(const QUuid &id)
{
    assertMainThread();
    const FolderRecord *source = findFolder(id);
    if (!source)
        return;
    FolderRecord copy = *source;
    copy.id = QUuid::createUuid();
    copy.name = QStringLiteral("Copy of ") + source->name;
    copy.createdAt = now();
    copy.isPinned = false;

    modifyFolders([&copy](QList<FolderRecord> &folders) { folders.append(copy); });
    const auto insertAfterSource = [&](QList<QUuid> &list) {
        const qsizetype at = list.indexOf(id);
        list.insert(at < 0 ? list.size() : at + 1, copy.id);
    };
    // Root folders are ordered in a list of their own, the others in a map keyed by parent, so the
    // copy is entered in just one of them.
    if (!copy.parentFolderID) {
        QList<QUuid> rootOrder = m_rootFolderOrder;
        insertAfterSource(rootOrder);
        setRootFolderOrder(std::move(rootOrder));
    } else {
        modifyChildFolderOrder([&](IdListMap &order) { insertAfterSource(order[*copy.parentFolderID]); });
    }
    setSelectedFolderID(copy.id);
    persistFolderAndLayout(copy);
}
