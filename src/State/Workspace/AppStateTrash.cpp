#include "AppState.h"

#include "AppStateNotesMerge.h"
#include "AppStateSupport.h"

#include "Models/Store/PersistenceController.h"

#include "Utilities/RichText/Rtf/RtfDocumentReader.h"
#include "Utilities/RichText/Rtf/RtfWriter.h"

#include "Platform/AtomicFile.h"
#include "Platform/BoundedFileRead.h"
#include "Platform/FileLocations.h"
#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QTextCursor>

#include <sys/stat.h>

namespace {

// 255 bytes less what the user's Trash adds to a name it files: the
// ".trashinfo" of its record and a "-NNNN" counter when the name is taken.
// A longer name would never get into the Trash.
constexpr qsizetype maxFileNameBytes = 255 - 10 - 5;

// "<title>-XXXXXXXX.rtf": the note's list title made safe as one path
// component and cut at a character boundary so the name fits the Trash.
QString trashExportFileName(const NoteRecord &note)
{
    const QString suffix = QLatin1Char('-') + JsonCodec::uuidString(note.id).left(8) + QStringLiteral(".rtf");
    QString title = note.titleForList();
    title.replace(QLatin1Char('/'), QLatin1Char('-'));
    title.replace(QChar(u'\0'), QLatin1Char('-'));
    if (title == QLatin1String(".") || title == QLatin1String(".."))
        title = QStringLiteral("Untitled");
    const qsizetype budget = maxFileNameBytes - suffix.toUtf8().size();
    if (title.toUtf8().size() > budget) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, title);
        qsizetype cut = 0;
        for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
            if (QStringView(title).left(next).toUtf8().size() > budget)
                break;
            cut = next;
        }
        title.truncate(cut);
    }
    return title + suffix;
}

bool sameDevice(const QString &a, const QString &b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0
        && first.st_dev == second.st_dev;
}

// The private temporary folder, when it shares a file system with the
// user's home Trash. Otherwise the Trash of the temporary file system would
// take the files (and a memory-backed one loses them at reboot), so a private
// folder in the user's cache stands in.
std::optional<QString> trashExportDirectory()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QDir().mkpath(dataHome);
    const std::optional<QString> temporary = FileLocations::privateTemporaryDirectory();
    if (temporary && sameDevice(*temporary, dataHome))
        return temporary;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/quillstead-trash");
    if (!QDir().mkpath(cache))
        return std::nullopt;
    if (!QFile::setPermissions(cache, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return std::nullopt;
    return cache;
}

// The ".trashinfo" record beside a file in a freedesktop Trash: without it
// the file is not listed there.
bool trashRecordReadsBack(const QString &pathInTrash)
{
    const QFileInfo file(pathInTrash);
    const QString record = QDir(file.absolutePath() + QStringLiteral("/../info")).filePath(file.fileName() + QStringLiteral(".trashinfo"));
    const std::optional<QByteArray> bytes = BoundedFileRead::read(record, 64 * 1024).toOptional();
    return bytes && bytes->startsWith("[Trash Info]") && bytes->contains("\nPath=") && bytes->contains("\nDeletionDate=");
}

// The stored RTF body when it reads as text, else the plain body in the
// system font at 12 points and the system text colour.
std::unique_ptr<QTextDocument> trashExportText(const NoteRecord &note)
{
    if (note.bodyRTF) {
        std::unique_ptr<QTextDocument> document = RtfDocumentReader::read(*note.bodyRTF);
        if (document && !document->isEmpty())
            return document;
    }
    auto document = std::make_unique<QTextDocument>();
    QTextCharFormat format;
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(12);
    format.setFont(font);
    format.setForeground(QGuiApplication::palette().color(QPalette::Text));
    QTextCursor cursor(document.get());
    cursor.insertText(note.body, format);
    return document;
}

} // namespace

void AppState::selectFirstFilteredNote()
{
    const QList<NoteRecord> remaining = filteredNotes();
    selectNote(remaining.isEmpty() ? std::nullopt : std::optional<QUuid>(remaining.first().id));
}

void AppState::moveNoteToTrash(const QUuid &id)
{
    assertMainThread();
    const qsizetype index = noteIndexTakingArrival(id);
    if (index < 0)
        return;
    const QUuid oldFolder = m_notes.at(index).folderID;
    const QDateTime time = now();
    modifyNotes([&](QList<NoteRecord> &notes) {
        notes[index].folderID = FolderRecord::trashFolderID;
        notes[index].updatedAt = time;
    });
    modifyNoteOrderByFolder([&](IdListMap &order) {
        if (const auto old = order.find(oldFolder); old != order.end())
            old->removeAll(id);
        QList<QUuid> &trash = order[FolderRecord::trashFolderID];
        if (!trash.contains(id))
            trash.prepend(id);
    });
    const NoteRecord trashed = m_notes.at(index);
    if (m_selectedNoteID == id)
        selectFirstFilteredNote();
    persistNoteAndLayout(trashed);
}

void AppState::restoreNoteFromTrash(const QUuid &id)
{
    assertMainThread();
    std::optional<QUuid> target = projectRootContainerID();
    if (!target) {
        for (const FolderRecord &folder : m_folders) {
            if (folder.id != FolderRecord::trashFolderID) {
                target = folder.id;
                break;
            }
        }
    }
    if (!target)
        return;
    const qsizetype index = noteIndexTakingArrival(id);
    if (index < 0 || m_notes.at(index).folderID != FolderRecord::trashFolderID)
        return;
    const QDateTime time = now();
    modifyNotes([&](QList<NoteRecord> &notes) {
        notes[index].folderID = *target;
        notes[index].updatedAt = time;
    });
    modifyNoteOrderByFolder([&](IdListMap &order) {
        order[FolderRecord::trashFolderID].removeAll(id);
        order[*target].prepend(id);
    });
    persistNoteAndLayout(m_notes.at(index));
}

void AppState::eraseNotePermanently(const QUuid &id)
{
    // `id` may be the note's own, which its removal frees.
    eraseNotesPermanently({UuidKey(id)});
}

void AppState::eraseNotesPermanently(const QSet<UuidKey> &ids)
{
    assertMainThread();
    if (ids.isEmpty())
        return;
    modifyNotes([&ids](QList<NoteRecord> &notes) {
        notes.removeIf([&ids](const NoteRecord &note) { return ids.contains(note.id); });
    });
    modifyNoteOrderByFolder([&ids](IdListMap &order) {
        for (auto it = order.begin(); it != order.end(); ++it)
            it->removeIf([&ids](const QUuid &id) { return ids.contains(id); });
    });
    if (m_selectedNoteID && ids.contains(*m_selectedNoteID))
        selectFirstFilteredNote();
    // Whether here or not yet, their arriving copies are dropped: by the
    // store's loads while the erasure is kept, by the merge once it has begun.
    if (m_notesArriving && m_arrivedNotes)
        m_arrivedNotes->erased.unite(ids);
    persistRowsAndLayout({PendingStoreWrites::Erasure{QList<QUuid>(ids.cbegin(), ids.cend()), {}}});
}

Status AppState::emptyTrashToMacOSUserTrash()
{
    assertMainThread();
    // Its notes not here yet are read now; the rest may go on arriving.
    if (m_notesArriving && m_persistenceController)
        takeNotesAhead(AppStateSupport::everyNoteOf({FolderRecord::trashFolderID}));
    QList<NoteRecord> trashed;
    for (const NoteRecord &note : m_notes) {
        if (note.folderID != FolderRecord::trashFolderID)
            continue;
        std::optional<NoteRecord> loaded = withContent(note);
        if (!loaded)
            return Error{QStringLiteral("“%1” could not be read for the Trash.").arg(note.titleForList())};
        trashed.append(std::move(*loaded));
    }
    if (trashed.isEmpty())
        return {};
    const std::optional<QString> directory = trashExportDirectory();
    if (!directory)
        return Error{QStringLiteral("The Trash could not be emptied because no private folder for its files could be made.")};

    // A note is erased only once its copy reads back whole where the Trash
    // keeps it, listed by its record; a full disk can leave either empty.
    // Those handed over are erased together, also when a later one fails.
    QSet<UuidKey> handedOver;
    const auto handOver = [&](const NoteRecord &note) -> Status {
        const QString fileName = trashExportFileName(note);
        const QString path = QDir(*directory).filePath(fileName);
        const std::unique_ptr<QTextDocument> text = trashExportText(note);
        const QByteArray bytes = RtfWriter::write(*text);
        if (Status written = AtomicFile::write(path, bytes, *directory); !written)
            return Error{QStringLiteral("“%1” could not be written for the Trash: %2").arg(fileName, written.errorMessage())};
        const std::optional<QString> inTrash = FileLocations::moveToTrash(path);
        if (!inTrash)
            return Error{QStringLiteral("“%1” could not be moved to the Trash.").arg(fileName)};
        if (BoundedFileRead::read(*inTrash, bytes.size()).toOptional() != bytes || !trashRecordReadsBack(*inTrash))
            return Error{QStringLiteral("“%1” could not be written to the Trash whole.").arg(fileName)};
        handedOver.insert(note.id);
        return {};
    };
    for (const NoteRecord &note : trashed) {
        if (Status handed = handOver(note); !handed) {
            eraseNotesPermanently(handedOver);
            return handed;
        }
    }
    eraseNotesPermanently(handedOver);
    return {};
}
