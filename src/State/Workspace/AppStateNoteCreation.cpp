/*
 * Adds new notes and folders to the open workspace. A note starts as a blank record with a fresh
 * id, is filled from plain text, a template or a PDF excerpt, and then goes through one shared
 * filing step that lists, orders, selects, saves and announces it. Notes follow the folder
 * selection, except PDF excerpts, which go to the project's root container. When no folder can
 * take the note, nothing is created.
 */
#include "AppState.h"

#include "Utilities/Pdf/PDFSourceExcerpt.h"

#include "Platform/MainThread.h"

#include <QTextBoundaryFinder>

namespace {

// Counted in user-perceived characters, not UTF-16 units, so an emoji built from several code
// points uses up one of the forty.
constexpr qsizetype maxBodyTitleLength = 40;

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// The body's first line (untrimmed), cut to its first user-perceived characters.
QString titleFromBody(const QString &body)
{
    // Stops at the first break of any kind: "Plan\r\nmore" gives end = 4 and the title "Plan". A
    // body that opens with a line break gives an empty title.
    qsizetype end = 0;
    while (end < body.size() && !isNewline(body.at(end)))
        ++end;
    const QString firstLine = body.left(end);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, firstLine);
    qsizetype cut = 0;
    // `cut` only moves to grapheme boundaries, so no character is split. A line of 50 plain
    // letters ends at cut = 40; one of 12 reaches 12, then the finder returns -1 and the whole
    // line stays.
    for (qsizetype count = 0; count < maxBodyTitleLength; ++count) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            break;
        cut = next;
    }
    return firstLine.left(cut);
}

} // namespace

// Tries the selected folder, then the root container, then the first folder that isn't the trash.
std::optional<QUuid> AppState::newNoteTargetFolderID() const
{
    std::optional<QUuid> target = m_selectedFolderID;
    if (!target)
        target = projectRootContainerID();
    if (!target) {
        for (const FolderRecord &folder : m_folders) {
            if (folder.id != FolderRecord::trashFolderID) {
                target = folder.id;
                break;
            }
        }
    }
    // A selected trash folder ends here with no target: there is no fallback to another folder,
    // and the callers then create nothing.
    if (target == FolderRecord::trashFolderID)
        return std::nullopt;
    return target;
}

NoteRecord AppState::makeNewNote(const QUuid &folderID) const
{
    NoteRecord note;
    note.id = QUuid::createUuid();
    note.folderID = folderID;
    // The clock is read once, so both times of a new note are equal.
    const QDateTime created = now();
    note.createdAt = created;
    note.updatedAt = created;
    return note;
}

// The note must already have its id and folder. It joins the list before it is selected, so the
// selection names a note that can be found, and the signal goes out last.
void AppState::fileNewNote(const NoteRecord &note)
{
    appendNotes({note});
    modifyNoteOrderByFolder([&note](IdListMap &order) { order[note.folderID].append(note.id); });
    selectNote(note.id);
    persistNoteAndLayout(note);
    emit noteCreated(note.id);
}

void AppState::createNote()
{
    assertMainThread();
    if (const std::optional<QUuid> target = newNoteTargetFolderID())
        fileNewNote(makeNewNote(*target));
}

void AppState::createNote(const QString &body, const std::optional<QByteArray> &bodyRTF)
{
    assertMainThread();
    const std::optional<QUuid> target = newNoteTargetFolderID();
    if (!target)
        return;
    NoteRecord note = makeNewNote(*target);
    note.title = titleFromBody(body);
    note.body = body;
    note.bodyRTF = bodyRTF;
    fileNewNote(note);
}

void AppState::createNote(const NoteTemplateRecord &templateRecord)
{
    assertMainThread();
    const std::optional<QUuid> target = newNoteTargetFolderID();
    if (!target)
        return;
    NoteRecord note = makeNewNote(*target);
    note.title = templateRecord.title;
    note.body = templateRecord.body;
    note.bodyRTF = templateRecord.bodyRTF;
    note.richContentPayload = templateRecord.richContentPayload;
    note.editorTypingAttributesPayload = templateRecord.editorTypingAttributesPayload;
    note.titleRTF = templateRecord.titleRTF;
    note.iconName = templateRecord.iconName;
    // As the template has them: a template is a copy of one note's tags.
    note.tags = templateRecord.tags;
    fileNewNote(note);
}

std::optional<NoteRecord> AppState::createNote(const PDFSourceExcerpt &excerpt)
{
    assertMainThread();
    const std::optional<QUuid> root = projectRootContainerID();
    if (!root)
        return std::nullopt;
    // The page index counts from zero: index 0 reads as "p. 1".
    const QString page = QString::number(excerpt.pageIndex + 1);
    NoteRecord note = makeNewNote(*root);
    note.title = QStringLiteral("Excerpt - ") + excerpt.pdfTitle + QStringLiteral(" p. ") + page;
    note.body = excerpt.selectedText + QStringLiteral("\n\n---\nSource: ") + excerpt.pdfTitle + QStringLiteral(", page ") + page;
    note.pdfSourceURLString = excerpt.sourceURLString();
    fileNewNote(note);
    return note;
}

void AppState::createFolder(const QString &name)
{
    assertMainThread();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    FolderRecord folder;
    folder.id = QUuid::createUuid();
    folder.name = trimmed;
    folder.createdAt = now();
    // Taken before the selection moves to the new folder further down; with nothing selected the
    // folder has no parent and is ordered among the root folders instead.
    folder.parentFolderID = m_selectedFolderID;
    modifyFolders([&folder](QList<FolderRecord> &folders) { folders.append(folder); });
    if (m_selectedFolderID) {
        const QUuid parent = *m_selectedFolderID;
        modifyChildFolderOrder([&parent, &folder](IdListMap &order) { order[parent].append(folder.id); });
    } else {
        setRootFolderOrder(m_rootFolderOrder + QList<QUuid>{folder.id});
    }
    QSet<UuidKey> expanded = m_expandedFolderIDs;
    expanded.insert(folder.id);
    setExpandedFolderIDs(std::move(expanded));
    setSelectedFolderID(folder.id);
    setSelectedProjectID(projectRootContainerID());
    persistFolderAndLayout(folder);
    emit folderCreated(folder.id);
}
