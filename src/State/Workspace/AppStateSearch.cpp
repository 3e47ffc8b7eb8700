#include "AppState.h"

#include "AppStateSupport.h"
#include "State/Workspace/Search/ProjectSearchRanking.h"

#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Models/Records/TextAttachment.h"

#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Text/CaselessTextSearch.h"
#include "Utilities/RichText/QuillsteadRTF.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"
#include "Utilities/Formatting/TextFormatProperties.h"

#include "Platform/MainThread.h"

#include <QTextCursor>

#include <algorithm>

using CaselessTextSearch::Folding;

namespace {

// The document's characters as the editor reports them, position for
// position: paragraph and frame breaks read as line feeds.
QString searchableText(const QTextDocument &document)
{
    QString text = document.toRawText();
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u == 0x2029 || u == 0xFDD0 || u == 0xFDD1)
            c = u'\n';
    }
    return text;
}

// The plain body stored beside the rich text: an attachment reads as a space,
// every line or paragraph break as a line feed.
QString storedPlainBody(const QTextDocument &document)
{
    QString text = searchableText(document);
    for (QChar &c : text) {
        if (c.unicode() == 0xFFFC)
            c = u' ';
        else if (c.unicode() == 0x2028)
            c = u'\n';
    }
    return text;
}

// Text typed over a match takes the format of the match's first character,
// but never the attachment an object character carries.
QTextCharFormat replacementFormat(QTextDocument &document, qsizetype position)
{
    QTextCursor cursor(&document);
    cursor.setPosition(int(position + 1));
    QTextCharFormat format = cursor.charFormat();
    TextAttachment::clearAttachment(format);
    format.clearProperty(TextFormatProperties::ChartBlockData);
    return format;
}

bool sortedNewestFirst(const NoteRecord &a, const NoteRecord &b)
{
    return a.updatedAt > b.updatedAt;
}

} // namespace

QList<ProjectSearchResult> AppState::projectSearchResults(const QString &query) const
{
    assertMainThread();
    return ProjectSearchRanking::bestResults(m_notes, m_folders, query);
}

std::unique_ptr<QTextDocument> AppState::editableAttributedBody(const NoteRecord &note) const
{
    if (std::unique_ptr<QTextDocument> rich = AttachmentManager::attributedString(note.richContentPayload); rich && !rich->isEmpty())
        return rich;
    if (note.bodyRTF) {
        if (std::unique_ptr<QTextDocument> rtf = RtfDocumentReader::read(*note.bodyRTF); rtf && !rtf->isEmpty())
            return rtf;
    }
    return nullptr;
}

int AppState::replaceBodyText(const QUuid &noteID, const QString &query, const QString &replacementGiven, bool replaceAll)
{
    assertMainThread();
    // The texts may be a note's own, which reading the note ahead may free.
    const QString needle = query.trimmed();
    const QString replacement = replacementGiven;
    const qsizetype index = noteIndexTakingArrival(noteID);
    if (index < 0)
        return 0;
    if (needle.isEmpty() || !ensureNoteContent(index))
        return 0;
    const NoteRecord previous = m_notes.at(index);

    const std::unique_ptr<QTextDocument> rich = editableAttributedBody(previous);
    const QString text = rich ? searchableText(*rich) : previous.body;
    const QList<CaselessTextSearch::Range> found = CaselessTextSearch::matches(text, needle, Folding::caseFolding, !replaceAll);
    if (found.isEmpty())
        return 0;

    NoteRecord current = previous;
    if (rich) {
        rich->setUndoRedoEnabled(false);
        for (auto match = found.crbegin(); match != found.crend(); ++match) {
            const QTextCharFormat format = replacementFormat(*rich, match->position);
            QTextCursor cursor(rich.get());
            cursor.setPosition(int(match->position));
            cursor.setPosition(int(match->position + match->length), QTextCursor::KeepAnchor);
            cursor.insertText(replacement, format);
        }
        current.body = storedPlainBody(*rich);
        current.bodyRTF = QuillsteadRTF::data(*rich);
        current.richContentPayload = AttachmentManager::archivePayload(*rich);
    } else {
        for (auto match = found.crbegin(); match != found.crend(); ++match)
            current.body.replace(match->position, match->length, replacement);
        current.bodyRTF.reset();
        current.richContentPayload.reset();
    }
    current.updatedAt = now();
    modifyNotesAt({index}, [index, &current](QList<NoteRecord> &notes) { notes[index] = current; });
    captureVersionSnapshotIfNeeded(previous, current);
    persistNote(current);
    return int(found.size());
}

int AppState::replaceAllBodyMatchesInProject(const QString &queryGiven, const QString &replacementGiven)
{
    assertMainThread();
    // The texts may be a note's own, which taking the rest of the notes frees.
    const QString query = queryGiven;
    const QString replacement = replacementGiven;
    // The merge under way took the replaces kept so far; a new one waits for it.
    if (m_arrivedNotes)
        completeNotebook();
    QList<QUuid> ids;
    ids.reserve(m_notes.size());
    for (const NoteRecord &note : m_notes)
        ids.append(note.id);
    // The notes not here yet take it as they come, in their content.
    if (m_notesArriving && !query.trimmed().isEmpty())
        m_replacesOfArrivingNotes.append({query, replacement});
    int total = 0;
    for (const QUuid &id : ids)
        total += replaceBodyText(id, query, replacement, true);
    return total;
}

void AppState::replaceInNotes(const QList<QUuid> &ids, QList<std::pair<QString, QString>> replaces)
{
    for (const auto &[query, replacement] : std::as_const(replaces)) {
        for (const QUuid &id : ids)
            replaceBodyText(id, query, replacement, true);
    }
}

std::optional<NoteRecord> AppState::existingNoteInCurrentProject(const QString &name) const
{
    assertMainThread();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const NoteRecord &note : m_notes) {
        const QString title = note.titleForList();
        if (!AppStateSupport::localizedCaseInsensitiveLess(title, trimmed) && !AppStateSupport::localizedCaseInsensitiveLess(trimmed, title))
            return note;
    }
    return std::nullopt;
}

QList<NoteRecord> AppState::currentProjectPDFNotes() const
{
    assertMainThread();
    QList<NoteRecord> pdfNotes;
    for (const NoteRecord &note : m_notes) {
        if (note.folderID != FolderRecord::trashFolderID && note.isEmbeddedPDF()) {
            if (std::optional<NoteRecord> loaded = withContent(note))
                pdfNotes.append(std::move(*loaded));
        }
    }
    std::stable_sort(pdfNotes.begin(), pdfNotes.end(), sortedNewestFirst);
    return pdfNotes;
}

QList<NoteRecord> AppState::notesInProject(const QUuid &projectID) const
{
    assertMainThread();
    const std::optional<QuillProjectRecord> project = listedProject(projectID);
    if (!project)
        return {};
    // The open project answers from memory: a second connection to its live
    // store could only see what has been saved so far.
    const QList<NoteRecord> source = m_currentProject && m_currentProject->id == projectID
        ? m_notes
        : PersistenceController::loadReadOnly(ProjectLibraryController::projectDataDirectoryURL(project->rootURL)).notes;
    QList<NoteRecord> notes;
    for (const NoteRecord &note : source) {
        if (note.folderID != FolderRecord::trashFolderID)
            notes.append(note);
    }
    std::stable_sort(notes.begin(), notes.end(), sortedNewestFirst);
    return notes;
}
