#pragma once

#include "State/Binder/BinderDisplayRow.h"
#include "State/Binder/BinderRowID.h"
#include "State/Binder/IconsTitlesTab.h"
#include "State/Binder/NotesByContainer.h"
#include "NoteIdIndex.h"
#include "State/Workspace/Alerts/ProjectDataRepairedAlert.h"
#include "State/Workspace/Alerts/ProjectLoadProtectionAlert.h"
#include "State/Workspace/Alerts/StoreSaveFailureAlert.h"
#include "State/Workspace/Alerts/UnreadableRowsAlert.h"
#include "State/RogueEditor/RogueEditorWindowState.h"

#include "Models/Binder/BinderLayoutSnapshot.h"
#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteHeading.h"
#include "Models/Records/NoteRecord.h"
#include "Models/Templates/NoteTemplateRecord.h"
#include "Models/Store/Library/DamagedProjectFolder.h"
#include "Models/Store/NotesAhead.h"
#include "Models/Store/PendingStoreWrites.h"
#include "Models/Store/ProjectSearchResult.h"
#include "Models/Store/Library/QuillProjectRecord.h"
#include "Models/Store/Library/QuillsteadLaunchDestination.h"
#include "Models/Binder/RootPresentationMode.h"
#include "Models/Records/TagRecord.h"

#include "Platform/Result.h"
#include "Utilities/Images/PictureIntake.h"
#include "Platform/UuidKey.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class PersistenceController;
class StoreReadCancellation;
class RogueEditorSessionStore;
class QMimeData;
class QThread;
class QTextDocument;
class QTextFormat;
class QTimer;
class QuillNoteImageAttachment;
struct NotebookSnapshot;
namespace NoteVersionHistoryStore {
class SnapshotTimes;
}
struct RichTextPieces;
struct PDFSourceExcerpt;
struct PersistentStoreRecovery;
struct ProjectWorkspaceState;

// The one store of the workspace: the project library, the open project's
// folders and notes with their binder order, the selection and the main
// editor's history, the tags with their colours, aliases and auto-tag
// switches, and the floating-editor session. Made once at launch; the
// constructor runs the whole start-up, so the first window already finds
// either the projects browser or the last project. Main thread only.
//
// Every published property has a getter, a setter and a change signal.
// Assigning a setting (tag colours, aliases, auto-tag switches) does not save
// it; the writer calls the matching save afterwards.
//
// The members are spread over several sources by topic: AppState.cpp
// (construction and properties), AppStateBootstrap.cpp, AppStateProjects.cpp,
// AppStateBinderOrder.cpp, AppStateBinderRows.cpp, AppStateSelection.cpp,
// AppStateTags.cpp and AppStateRogueEditor.cpp; the note and folder
// operations in AppStateNoteCreation.cpp, AppStateNoteUpdates.cpp,
// AppStatePresentation.cpp, AppStateDuplicates.cpp, AppStateMoves.cpp,
// AppStateTrash.cpp, AppStateFolderDeletion.cpp, AppStateSearch.cpp and
// AppStateBinderFocus.cpp.
class AppState final : public QObject {
    Q_OBJECT
public:
    using IdListMap = QHash<UuidKey, QList<QUuid>>;
    using AliasMap = QMap<QString, QStringList>;

    explicit AppState(QObject *parent = nullptr);
    ~AppState() override;

    // --- Published state -------------------------------------------------
    const QList<FolderRecord> &folders() const;
    void setFolders(QList<FolderRecord> folders);
    const QList<NoteRecord> &notes() const;
    void setNotes(QList<NoteRecord> notes);
    const QList<QuillProjectRecord> &projects() const;
    void setProjects(QList<QuillProjectRecord> projects);
    // Folders of the library whose manifest does not read, refreshed with `projects`.
    const QList<DamagedProjectFolder> &damagedProjectFolders() const;
    const std::optional<QuillProjectRecord> &currentProject() const;
    // The open project's folder, where its PDF assets live.
    std::optional<QString> currentProjectRootURL() const;
    // False while the open project's store, shown before its integrity check
    // was done, waits for the verdict.
    bool isProjectStoreChecked() const;
    // False while the open project's notes are still read beside the main
    // thread: notes() then holds the ones its window shows first (the
    // selection, the panes' notes, the pinned notes and the first screen of
    // the binder and of the outline page), in their order, and counts over
    // every note are not known. The rest arrives with notesChanged() without
    // holding the window. Edits of notes here (their titles, tags, pins, a
    // move, the Trash), and new notes, apply at once and the arrival keeps
    // them; an edit of every note (a tag renamed or removed, replace all)
    // applies here at once and to the rest as they come.
    bool isNotebookComplete() const { return !m_notesArriving; }
    void setCurrentProject(std::optional<QuillProjectRecord> project);
    std::optional<QUuid> selectedProjectID() const;
    void setSelectedProjectID(std::optional<QUuid> id);
    RootPresentationMode rootPresentationMode() const;
    void setRootPresentationMode(RootPresentationMode mode);
    const std::optional<ProjectLoadProtectionAlert> &projectLoadProtectionAlert() const;
    void setProjectLoadProtectionAlert(std::optional<ProjectLoadProtectionAlert> alert);
    // Raised when the project just opened had parts of its store removed; cleared once shown.
    const std::optional<ProjectDataRepairedAlert> &projectDataRepairedAlert() const;
    void setProjectDataRepairedAlert(std::optional<ProjectDataRepairedAlert> alert);
    // Raised when the project just opened holds rows that give no note or
    // folder; cleared once shown.
    const std::optional<UnreadableRowsAlert> &unreadableRowsAlert() const;
    void setUnreadableRowsAlert(std::optional<UnreadableRowsAlert> alert);
    // Raised by the first failed save of a run of failures; cleared once shown.
    const std::optional<StoreSaveFailureAlert> &storeSaveFailureAlert() const;
    void setStoreSaveFailureAlert(std::optional<StoreSaveFailureAlert> alert);
    // While saves into the open project's store fail, what the last one
    // reported: the edits since then are in memory only. They are saved
    // again every few seconds until a save works.
    std::optional<QString> unsavedChangesError() const;
    // Saves the whole notebook again now; true when nothing is left unsaved.
    bool retryFailedSaves();
    // Whether the last failed save found the store damaged.
    bool unsavedChangesFromDamage() const;
    // For a store a save found damaged: checks it and rebuilds its indexes
    // beside the main thread (PersistenceController::repairIndexes), then
    // saves again and tells the user what was done, or says it could not.
    // With `onceSaved`, a repair whose save then works calls it instead of
    // telling (a quit that asked goes on).
    void repairDamagedStore(std::function<void()> onceSaved = {});
    std::optional<QUuid> selectedFolderID() const;
    void setSelectedFolderID(std::optional<QUuid> id);
    std::optional<QUuid> selectedNoteID() const;
    void setSelectedNoteID(std::optional<QUuid> id);
    bool canNavigateMainEditorBack() const;
    void setCanNavigateMainEditorBack(bool value);
    bool canNavigateMainEditorForward() const;
    void setCanNavigateMainEditorForward(bool value);
    std::optional<QUuid> binderPaneNoteID() const;
    void setBinderPaneNoteID(std::optional<QUuid> id);
    std::optional<QUuid> inspectorPaneNoteID() const;
    void setInspectorPaneNoteID(std::optional<QUuid> id);
    // The preferred size of a new floating editor window, in points.
    QSizeF rogueEditorPreferredSize() const;
    void setRogueEditorPreferredSize(QSizeF size);
    bool isAppTerminating() const;
    void setIsAppTerminating(bool value);
    std::optional<IconsTitlesTab> iconsAndTitlesInitialTab() const;
    void setIconsAndTitlesInitialTab(std::optional<IconsTitlesTab> tab);

    // The binder order. Notes at the project root are filed under the
    // project's id; the Trash's notes under FolderRecord::trashFolderID.
    const QList<QUuid> &rootFolderOrder() const;
    void setRootFolderOrder(QList<QUuid> order);
    const IdListMap &childFolderOrder() const;
    void setChildFolderOrder(IdListMap order);
    // Changes entries of the map in place as one change of the property.
    void modifyChildFolderOrder(const std::function<void(IdListMap &)> &change);
    const IdListMap &noteOrderByFolder() const;
    void setNoteOrderByFolder(IdListMap order);
    void modifyNoteOrderByFolder(const std::function<void(IdListMap &)> &change);
    const QSet<UuidKey> &expandedFolderIDs() const;
    void setExpandedFolderIDs(QSet<UuidKey> ids);

    const QSet<QString> &activeTagFilter() const;
    void setActiveTagFilter(QSet<QString> filter);
    // Lower-cased tag name → "#RRGGBB".
    const QMap<QString, QString> &tagColorHexes() const;
    void setTagColorHexes(QMap<QString, QString> colors);
    bool autoTagEnabled() const;
    void setAutoTagEnabled(bool value);
    bool autoColorTagWords() const;
    void setAutoColorTagWords(bool value);
    bool autoCapitalizeTagWords() const;
    void setAutoCapitalizeTagWords(bool value);
    bool autoIncreaseTagFontSize() const;
    void setAutoIncreaseTagFontSize(bool value);
    // Any value may be set; the 0…72 clamp applies when it is loaded or saved.
    double autoTagFontSizeDelta() const;
    void setAutoTagFontSizeDelta(double value);
    bool autoBoldTagWords() const;
    void setAutoBoldTagWords(bool value);
    bool autoItalicTagWords() const;
    void setAutoItalicTagWords(bool value);
    bool autoUnderlineTagWords() const;
    void setAutoUnderlineTagWords(bool value);
    const QStringList &autoTagExceptions() const;
    void setAutoTagExceptions(QStringList exceptions);
    // Alias key (trimmed, lower-cased tag) → its aliases, always normalised.
    const AliasMap &tagAliases() const;
    void setTagAliases(AliasMap aliases);
    void modifyTagAliases(const std::function<void(AliasMap &)> &change);

    // --- Termination -------------------------------------------------------
    // The application is quitting: keep the floating windows marked open and
    // save their session. Runs on the application's will-terminate step,
    // before any window closes; an abandoned quit clears the flag again.
    void handleApplicationWillTerminate();

    // --- Projects ------------------------------------------------------------
    void refreshProjects();
    // Opens a listed project into the workspace, or refuses it with the
    // load-protection alert when its store had to be recovered. A refused
    // open leaves the project that was open, its store and its notebook as
    // they were, behind the projects browser.
    void openProject(const QUuid &id, bool restoreLastNote);
    // Shows the browser; the open project stays open behind it.
    void presentProjectsBrowser();
    Result<QuillProjectRecord> createProject(const QString &name, const std::optional<QString> &iconName);
    void updateProjectMetadata(const QUuid &id, const QString &plainName, const std::optional<QByteArray> &titleRTF,
                               const std::optional<QString> &iconName);
    void updateProjectIcon(const QUuid &id, const std::optional<QString> &iconName);
    void showProjectInFinder(const QUuid &id);
    void moveProjectToTrash(const QUuid &id);
    void selectProjectTile(const std::optional<QUuid> &id);
    // Recently opened projects first, most recent first; then the others in
    // the library's order.
    QList<QuillProjectRecord> projectsByRecentOpen() const;

    // --- Binder rows -----------------------------------------------------------
    std::optional<QUuid> projectRootContainerID() const;
    QList<NoteRecord> orderedNotes(const QUuid &folderID) const;
    QList<FolderRecord> orderedChildFolders(const QUuid &parentID) const;
    QList<FolderRecord> orderedRootFolders() const;
    // Pinned folders, pinned notes, the tree of root folders (an expanded
    // folder's notes before its subfolders), then the notes at the root.
    QList<BinderDisplayRow> visibleBinderRows() const;
    // The notes kept by container, gathered about `count` more notes at a
    // time; true once every note is in. Then notesByContainer() lists them
    // with the index of the notes by id, or is null when an id repeats.
    bool gatherNotesByContainer(qsizetype count) const;
    const NotesByContainer *notesByContainer() const;
    const NoteIdIndex &noteIDs() const { return m_noteIDs; }
    std::optional<BinderRowID> selectedBinderRowID() const;
    QList<NoteRecord> notesInTrash() const;
    // How many; known from the store while the notes arrive.
    int trashedNoteCount() const;
    std::optional<NoteRecord> selectedNote() const;
    // The note here with `id`, found through the index by id; valid until the notes change.
    const NoteRecord *findNote(const QUuid &id) const;
    std::optional<FolderRecord> selectedFolder() const;
    // The notes of the current binder context: the selected folder, the
    // project root, or every note outside the Trash.
    QList<NoteRecord> filteredNotes() const;
    // Notes outside the Trash carrying every tag of the filter, newest first.
    QList<BinderDisplayRow> tagFilteredBinderRows() const;
    // The saved folder order: the root entry first, then one per parent.
    QList<BinderFolderOrderEntry> folderOrderEntries() const;

    // --- Selection and navigation -------------------------------------------
    void selectNote(const std::optional<QUuid> &id);
    void selectFolder(const std::optional<QUuid> &id);
    void openNote(const QUuid &id);
    // The open project's note with `id`, read from the store first while the
    // rest of the notes arrive (a link followed); null when there is none.
    const NoteRecord *noteAskedFor(const QUuid &id);
    // Gathers every note of the open project as a heading, on whichever
    // thread runs the function: the notes here as they are now, then, while
    // the rest arrive, the others as the store holds them (none when that
    // read fails). Once `stop` is cancelled it ends early with what it has.
    using NoteHeadingsGather = std::function<QList<NoteHeading>(const std::shared_ptr<StoreReadCancellation> &stop)>;
    NoteHeadingsGather noteHeadingsGather() const;
    void selectProjectRoot();
    void navigateMainEditorHistory(int delta);
    void selectPreviousBinderItem();
    void selectNextBinderItem();
    void binderActivateEditorSelection();
    void binderToggleKeyboardFolder(bool open);
    void toggleExpanded(const QUuid &folderID);

    // --- Tags ------------------------------------------------------------------
    // Every known tag word (names and aliases) in lower case → the tag it stands
    // for. Kept between calls and built again after notes, folders or aliases change.
    QHash<QString, QString> allTagNamesOriginal() const;
    // The most space-separated words of any of those keys; 1 when there are none.
    int longestTagWordCount() const;
    QStringList tagsForNote(const QUuid &noteID) const;
    // False when there is no such note, the note already carries the tag, or
    // the tag is blank or longer than 50 characters once trimmed.
    bool addTagToNote(const QUuid &noteID, const QString &tag);
    bool isTagExcludedFromAutoColor(const QString &word) const;
    QList<TagRecord> tagLibrary() const;
    int tagCount(const QString &tag) const;
    // tagCount() for each of `tags`, in one pass over the notes.
    QList<int> tagCounts(const QStringList &tags) const;
    void toggleTagFilter(const QString &tag);
    void loadTagColors();
    void saveTagColors();
    QStringList aliases(const QString &tag) const;
    void addAlias(const QString &alias, const QString &tag);
    void removeAlias(const QString &alias, const QString &tag);
    void loadAutoTagSettings();
    void saveAutoTagSettings();
    void addAutoTagException(const QString &word);
    // Both apply at once while a big project's notes arrive: to the notes
    // here now, and to each of the rest as it comes.
    void renameTag(const QString &oldName, const QString &newName);
    void removeTagFromLibrary(const QString &name);

    // --- Creating notes and folders -----------------------------------------
    // New notes land in the selected folder, else at the project root, else in
    // the first folder; never in the Trash. Each is selected and saved at once.
    void createNote();
    // The title is the body's first line, cut to 40 characters.
    void createNote(const QString &body, const std::optional<QByteArray> &bodyRTF);
    void createNote(const NoteTemplateRecord &templateRecord);
    // Always at the project root; absent without an open project.
    std::optional<NoteRecord> createNote(const PDFSourceExcerpt &excerpt);
    // Inside the selected folder, else at the top level. A blank name creates nothing.
    void createFolder(const QString &name);

    // --- Imports ------------------------------------------------------------------
    // What a file or the clipboard gives a new note. The RTF and the rich
    // payload come from the same text, and only for rich sources.
    struct ImportedNotePayload {
        QString title;
        QString body;
        std::optional<QByteArray> bodyRTF;
        std::optional<QByteArray> richContentPayload;
        // The pictures of the source the note does not take; the import tells them.
        PictureIntake::LeftOut picturesLeftOut = {};

        bool operator==(const ImportedNotePayload &) const = default;
    };
    // Files larger than these are refused unread. Each bounds how long
    // reading and converting the file takes, about a second at most, which
    // holds the window where it is done on the main thread (one file's
    // import; many files are converted beside it).
    static constexpr qint64 maxImportFileBytes = 4 * 1024 * 1024;
    // RTF is held to maxImportFileBytes by what it holds, not by its
    // encoding: a picture's hex doubles it, and word processors add an
    // uncompressed fallback copy beside each picture, many times its size.
    // The file itself is read whole, so it has a bound of its own.
    static constexpr qint64 maxRtfImportFileBytes = 16 * maxImportFileBytes;
    static constexpr qint64 maxTextImportFileBytes = 8 * 1024 * 1024;
    static constexpr qint64 maxMarkdownImportFileBytes = 4 * 1024 * 1024;
    static constexpr qint64 maxHtmlImportFileBytes = 4 * 1024 * 1024;

    // Each import files one new note at the end of the project root, selects
    // it and saves the project. On failure nothing changes, nothing is left
    // copied, and the error says why in one sentence. A title that is blank
    // once trimmed becomes "Imported Note"; other titles keep their blanks.
    //
    // A note of another project, read with its content. A PDF note's file is
    // copied from that project's assets into this one's under a new id.
    Result<NoteRecord> copyNoteIntoCurrentProject(const NoteRecord &source,
                                                  const std::optional<QString> &sourceProjectRootURL);
    // A text, Markdown, RTF or HTML file, titled with its name without the
    // extension. The file is read before the open project is looked for.
    Result<NoteRecord> importFinderFileIntoCurrentProject(const QString &filePath);
    // The same with the file read and converted beside the main thread (a
    // picture it holds is checked by decoding it); the note is filed once it
    // is read, into the project open when it was asked for, unless another
    // is open by then. Then `done` runs with the outcome, while `context` is there.
    void startFinderFileImport(const QString &filePath, QObject *context,
                               std::function<void(const Result<NoteRecord> &)> done);
    // A PDF note, its file checked to open and then copied into the project's
    // PDF assets. Titled with the override unless that is blank, else with
    // the file's name without its extension.
    Result<NoteRecord> importPDFFileIntoCurrentProject(const QString &filePath,
                                                       const std::optional<QString> &titleOverride);
    // The same with the file checked and copied beside the main thread (a PDF
    // may be hundreds of megabytes); the note is filed once the copy is in,
    // unless the project closed meanwhile, which leaves nothing copied. Then
    // `done` runs with the outcome, while `context` is there.
    void startPDFImport(const QString &filePath, const std::optional<QString> &titleOverride, QObject *context,
                        std::function<void(const Result<NoteRecord> &)> done);
    // The application clipboard, or the given contents.
    Result<NoteRecord> importClipboardIntoCurrentProject(const std::optional<QString> &titleOverride);
    Result<NoteRecord> importClipboardIntoCurrentProject(const QMimeData *mime,
                                                         const std::optional<QString> &titleOverride);
    // The same of contents read already (clipboardImportPayload()).
    Result<NoteRecord> importClipboardPayloadIntoCurrentProject(const Result<ImportedNotePayload> &payload,
                                                                const std::optional<QString> &titleOverride);
    // The trimmed text; titled with the trimmed override, else its first line.
    Result<NoteRecord> importPlainTextIntoCurrentProject(const QString &text,
                                                         const std::optional<QString> &titleOverride);
    // Text gathered from a PDF's annotations, linking back to its source. The
    // body is trimmed; the title is taken as given.
    Result<NoteRecord> importPDFAnnotationNote(const QString &body, const QString &titleOverride,
                                               const std::optional<QString> &sourceURLString);

    // How an import of many files ended: run through, cancelled by the
    // user, or stopped as its project closed or the app quit.
    struct FileImportOutcome {
        enum class End { finished, cancelled, stopped };
        End end = End::finished;
        int total = 0;
        int importedCount = 0;
        // The last note made; it is selected unless the import was stopped.
        std::optional<NoteRecord> lastImported;
        struct Failure {
            QString fileName;
            QString reason;
        };
        // Each file refused, in order.
        QList<Failure> failures;
        // The pictures of the imported files their notes do not take, for one alert.
        PictureIntake::LeftOut picturesLeftOut;
    };
    // Imports the files as importFinderFileIntoCurrentProject() does each,
    // in order, without holding the window: they are read beside the main
    // thread, made into notes a slice per turn, and filed and stored a batch
    // at a time, so the binder shows them as they come. fileImportProgressed()
    // follows it and fileImportFinished() ends it, after which the last note
    // is selected. Refused, with nothing begun, without an open project or
    // while an import runs. A close of the project or a quit stops it with
    // the notes made so far filed and stored.
    Status importFilesIntoCurrentProject(const QStringList &filePaths);
    bool isImportingFiles() const;
    // Ends the import under way at once, keeping the notes made so far.
    void cancelFileImport();

    // The payload of a file, chosen by its lower-cased extension: "txt", "md"
    // and "markdown" as strict UTF-8 text, "rtf", "html" and "htm" as rich
    // text. HTML never reaches a file or the network. Here and from the
    // clipboard, a paragraph too long to lay out at once comes broken into
    // several (ParagraphLength).
    static Result<ImportedNotePayload> importPayload(const QString &filePath);
    // The same in steps. The file is read on any thread: a text file gives
    // its whole payload there, a rich one its bytes. convertImportFile(), on
    // the same thread, makes a rich file's payload there too, or, for a text
    // holding pictures, its document, which importPayload() finishes on the
    // main thread as it converts any bytes left.
    struct ImportFileRead {
        QString title;
        std::optional<ImportedNotePayload> payload;
        bool isRtf = false;
        QByteArray richBytes;
        // Read from richBytes and given to the main thread.
        std::shared_ptr<QTextDocument> richDocument;
    };
    static Result<ImportFileRead> readImportFile(const QString &filePath);
    static void convertImportFile(Result<ImportFileRead> &read);
    static Result<ImportedNotePayload> importPayload(const ImportFileRead &file);
    // The first source that works: RTF, HTML, a string (even an empty one),
    // then PNG, else TIFF or another image. Image bytes that do not decode end
    // the search. Reading has no side effect.
    static Result<ImportedNotePayload> clipboardImportPayload();
    static Result<ImportedNotePayload> clipboardImportPayload(const QMimeData *mime);
    // The same in steps, so that the clipboard's rich text and picture are
    // read and checked (decoded) beside the main thread: what it offers,
    // copied off it on the main thread; that read on any thread, the document
    // belonging to `into`; and the payload made of it on the main thread.
    // Both are in AppStateClipboardImport.h, which few sources need.
    struct ClipboardImportOffer;
    struct ClipboardImportRead;
    static ClipboardImportOffer clipboardImportOffer(const QMimeData *mime);
    static ClipboardImportRead readClipboardImport(const ClipboardImportOffer &offer, QThread *into);
    static Result<ImportedNotePayload> clipboardImportPayload(const ClipboardImportRead &read);
    // Rich text from the clipboard: pictures kept, other attachments replaced
    // by a placeholder; only the plain body has its checklists and tabs rewritten.
    static ImportedNotePayload importedPayload(const QTextDocument &attributedClipboard);
    // A copy whose attachments are program pictures or the placeholder text.
    static std::unique_ptr<QTextDocument> normalizeImportedAttributed(const QTextDocument &text);
    // The picture an object character shows, as a program picture; null when it gives none.
    static std::shared_ptr<QuillNoteImageAttachment> quillImageAttachment(const QTextDocument &document,
                                                                          const QTextFormat &format);
    // Checkbox glyphs to "[ ]" and "[x]"; lines holding tabs become cells
    // joined by " | ". A CR LF pair is one character here, not a line break.
    static QString normalizeChecklistAndTableText(const QString &text);
    // The first piece of the text between line breaks that is not empty (it
    // may be all blanks); empty when there is none.
    static QString firstLine(const QString &text);

    // --- Note updates and version snapshots ----------------------------------
    // Stores an edited note; every argument replaces the stored value. Takes an
    // automatic version snapshot first when the content changed and the
    // note's snapshot interval has passed. Every call writes, even when nothing
    // changed. True only when the note's row reached the store: false for an
    // unknown id, without an open store, or when the write failed. A large
    // row (PersistenceController::largeRowBytes) is written beside the
    // window: true once it is handed over; should that write fail, the
    // failure is reported as any save's and noteWriteFailed() tells.
    bool updateNote(const QUuid &id, const QString &title, const QString &body, const std::optional<QByteArray> &bodyRTF,
                    const std::optional<QByteArray> &richContentPayload,
                    const std::optional<QByteArray> &editorTypingAttributesPayload,
                    const std::optional<QByteArray> &shapesPayload);
    // Asks every editor holding an unsaved draft of the note to write it now,
    // so a snapshot taken next records what the user sees.
    void flushNoteDrafts(const QUuid &noteID);
    // An explicit snapshot ("Manual Save", a restore); ignores the interval.
    // Written on the history's writer thread, as automatic snapshots are.
    void appendVersionSnapshot(const QUuid &noteID, const std::optional<QString> &label);
    void updatePDFAttachment(const QUuid &id, const std::optional<QString> &assetID, const std::optional<QByteArray> &payload);
    void saveShapesPayload(const std::optional<QByteArray> &payload, const QUuid &noteID);
    // The time source of the note and folder operations and of the snapshot
    // clock. Tests move it; it defaults to the system clock.
    void setClock(std::function<QDateTime()> clock);

    // --- Titles, icons, tags and pins -----------------------------------------
    void updateFolderBinderTitle(const QUuid &id, const QString &plainName, const std::optional<QByteArray> &titleRTF);
    void updateFolderIcon(const QUuid &id, const std::optional<QString> &iconName);
    void updateFolderTags(const QUuid &id, const QStringList &tags);
    void togglePinFolder(const QUuid &id);
    void togglePinNote(const QUuid &id);
    void updateNoteBinderTitle(const QUuid &id, const QString &plainTitle, const std::optional<QByteArray> &titleRTF);
    void updateNoteIcon(const QUuid &id, const std::optional<QString> &iconName);
    void updateNoteTags(const QUuid &id, const QStringList &tags);
    // Mirrors the title being typed; saved by the editor's next updateNote.
    void applyLiveTitle(const QUuid &noteID, const QString &title);

    // --- Duplicates -------------------------------------------------------------
    // A copy right after its source, selected. A PDF note's copy gets its own
    // copy of the PDF; a folder's copy is the folder alone, without contents.
    void duplicateNote(const QUuid &id);
    void duplicateFolder(const QUuid &id);

    // --- Binder order and moves ---------------------------------------------------
    // Moves the items at the offsets of a container's order before the item
    // at `toOffset`; saves the layout only.
    void reorderNotes(const QUuid &folderID, const QSet<int> &fromOffsets, int toOffset);
    void reorderChildFolders(const QUuid &parentID, const QSet<int> &fromOffsets, int toOffset);
    // False for the folder itself, a folder in its subtree, and any parent
    // for the Trash; the top level (absent) is always allowed.
    bool canReparentFolder(const QUuid &folderID, const std::optional<QUuid> &parentID) const;
    // Before `before` in the destination, or at its end. A refused reparent is silent.
    void moveFolder(const QUuid &folderID, const std::optional<QUuid> &parentID, const std::optional<QUuid> &before);
    void moveNote(const QUuid &noteID, const QUuid &folderID, const std::optional<QUuid> &before);
    // The item shown after the given one in its container, if any.
    std::optional<QUuid> nextNoteID(const QUuid &noteID) const;
    std::optional<QUuid> nextSiblingFolderID(const QUuid &folderID) const;

    // --- Trash ----------------------------------------------------------------------
    // To the front of the Trash's order; a selected note hands the selection
    // to the first note of the binder context it leaves.
    void moveNoteToTrash(const QUuid &id);
    // Back to the front of the project root (the first folder without a project).
    void restoreNoteFromTrash(const QUuid &id);
    void eraseNotePermanently(const QUuid &id);
    // Starts emptying the Trash, unless it is being emptied: each trashed
    // note, in order, is written as an RTF file, moved to the user's Trash
    // and only then erased, beside the main thread and in batches, so the
    // Trash shrinks as it goes. A note put back or changed before it is
    // erased stays. Ends with trashEmptyingFinished(), at the first note
    // that cannot be handed over, or when the project closes, after the
    // note being handed over; the notes not handed over stay in the Trash.
    void emptyTrashToMacOSUserTrash();
    bool isEmptyingTrash() const;

    // --- Deleting folders -----------------------------------------------------------
    // Removes the folder and every folder below it; their notes go to the Trash.
    void deleteFolder(const QUuid &id);
    QSet<UuidKey> folderSubtreeIDs(const QUuid &root) const;

    // --- Search and replace ------------------------------------------------------------
    // Notes by title and folders by name (plain and rich), best first.
    QList<ProjectSearchResult> projectSearchResults(const QString &query) const;
    // Replaces matches (case ignored) in a note's body, keeping the rich
    // text's formatting; returns how many. A note without matches is untouched.
    int replaceBodyText(const QUuid &noteID, const QString &query, const QString &replacement, bool replaceAll);
    // While a big project's notes arrive, it replaces in the notes here now
    // and in each of the rest as it comes, and counts the ones here.
    int replaceAllBodyMatchesInProject(const QString &query, const QString &replacement);
    // The first note (Trash included) listed under the name, case ignored.
    std::optional<NoteRecord> existingNoteInCurrentProject(const QString &name) const;
    // PDF notes outside the Trash, newest first.
    QList<NoteRecord> currentProjectPDFNotes() const;
    // A project opens without its notes' content (NoteRecord::contentLoaded
    // false in notes()); the selected note and the notes in the panes have
    // theirs. This is the note with its content, read from the store when
    // needed; absent for an unknown id or a row that cannot be read.
    std::optional<NoteRecord> noteWithContent(const QUuid &id) const;
    // Starts reading the content of a note likely to be shown next (its
    // binder row or a link to it pointed at) beside the main thread, for its
    // showing to take; also of a note not here yet.
    void readNoteContentAhead(const QUuid &id);
    // The start of a note's plain body, `length` characters where it has
    // them, for previews: the record's body when it holds it, else read from
    // the store for every note at once and kept while the note is unchanged.
    QString bodyPrefix(const NoteRecord &note, int length) const;
    // Whether every note's body start is still being read beside the main
    // thread: bodyPrefix() would wait for it, until bodyPrefixesArrived().
    bool bodyPrefixesPending() const;
    // bodyPrefix() without that wait: while the read is on its way, the
    // note's own is read from the store at once. For the few notes in view.
    QString bodyPrefixWithoutWaiting(const NoteRecord &note, int length) const;
    // The stored plain bodies, by note id, of the notes read without their
    // content whose body holds a PDF link: read from the store in one query,
    // without loading those notes. Empty when every note has its content.
    QHash<UuidKey, QString> storedBodiesWithPDFLinks() const;
    // The words of a note's body, counted once for each body a note is
    // shown with (the same text, not merely equal text).
    qint64 wordCount(const NoteRecord &note) const;
    // How much of a body an outline page's preview is made from.
    static constexpr int previewBodyPrefixLength = 81;
    // Notes outside the Trash of any listed project, newest first. Another
    // project's store is only read, never repaired or changed.
    QList<NoteRecord> notesInProject(const QUuid &projectID) const;

    // --- Binder focus and the icons-and-titles window -------------------------------------
    // Makes the selection visible, or picks one when there is none.
    void focusBinderSelection();
    // Selects the first given item, records the tab and asks for the window.
    void presentIconsAndTitlesWindow(IconsTitlesTab tab, const std::optional<QUuid> &noteID,
                                     const std::optional<QUuid> &folderID, const std::optional<QUuid> &projectID);

    // --- Floating editor session ------------------------------------------------
    QString createRogueEditorWindowID();
    QString createRogueEditorWindowID(const QUuid &noteID);
    std::optional<RogueEditorWindowState> rogueEditorWindowState(const QString &id) const;
    void markRogueEditorWindowOpen(const QString &id);
    void markRogueEditorWindowClosed(const QString &id);
    void saveRogueEditorWindowState(const RogueEditorWindowState &state);
    // The same with the window's text as pieces in place of the state's
    // plainBody, bodyRTF and richBody, so saving a long text copies none of
    // it here: rogueEditorWindowState() joins them, the session's writer
    // joins them off the main thread.
    void saveRogueEditorWindowState(const RogueEditorWindowState &state, std::shared_ptr<const RichTextPieces> text);
    // The windows to reopen after launch; handed out once per run.
    QStringList consumeRogueEditorRestoreIDs();
    // Around a window's first showing of its record: a record the app stops
    // on (hangs or crashes) is set aside at the next launch, not reopened.
    void beginShowingRogueEditorRecord(const QString &id);
    void finishShowingRogueEditorRecord(const QString &id);
    // Queues the records changed since the last call; their files are
    // written off the main thread.
    void persistRogueEditorSession();
    void loadRogueEditorSession();
    // Blocks until the queued session files are on disk; false when one
    // could not be written.
    bool waitForRogueEditorSessionWrites();
    // Whether a note's row is still being written beside the window.
    bool storeWritesUnderWay() const;
    // Waits for that write; its failure is reported first.
    void settleStoreWrites();

signals:
    // Emitted before the open project is replaced or closed, while its notes
    // and store are still in place, so editors can write their drafts first.
    void projectWillChange();
    // Answered at once by the editors of that note: they write their drafts.
    void noteDraftsFlushRequested(const QUuid &noteID);
    // The note's row, handed over to be written beside the window, was not
    // written: its content is kept here, and an editor keeps its draft dirty.
    void noteWriteFailed(const QUuid &noteID);
    void foldersChanged();
    void notesChanged();
    // The open project's body starts, read beside the main thread, are in:
    // bodyPrefix() no longer waits (see bodyPrefixesPending()).
    void bodyPrefixesArrived();
    // A note was just made (new, from a template, from a selection or an
    // excerpt) and selected: the editor showing it takes the keyboard.
    void noteCreated(const QUuid &noteID);
    // A folder was just made and selected: the binder showing it asks for its name.
    void folderCreated(const QUuid &folderID);
    void rogueEditorPreferredSizeChanged();
    void projectsChanged();
    void damagedProjectFoldersChanged();
    void currentProjectChanged();
    void selectedProjectIDChanged();
    void rootPresentationModeChanged();
    void projectLoadProtectionAlertChanged();
    void projectDataRepairedAlertChanged();
    void unreadableRowsAlertChanged();
    void storeSaveFailureAlertChanged();
    void selectedFolderIDChanged();
    void selectedNoteIDChanged();
    void canNavigateMainEditorBackChanged();
    void canNavigateMainEditorForwardChanged();
    void binderPaneNoteIDChanged();
    void inspectorPaneNoteIDChanged();
    void isAppTerminatingChanged();
    void iconsAndTitlesInitialTabChanged();
    void rootFolderOrderChanged();
    void childFolderOrderChanged();
    void noteOrderByFolderChanged();
    void expandedFolderIDsChanged();
    void activeTagFilterChanged();
    void tagColorHexesChanged();
    void autoTagEnabledChanged();
    void autoColorTagWordsChanged();
    void autoCapitalizeTagWordsChanged();
    void autoIncreaseTagFontSizeChanged();
    void autoTagFontSizeDeltaChanged();
    void autoBoldTagWordsChanged();
    void autoItalicTagWordsChanged();
    void autoUnderlineTagWordsChanged();
    void autoTagExceptionsChanged();
    void tagAliasesChanged();
    // Emptying the Trash ended: `failure` says why it stopped short, or is
    // empty when every note it could take was handed over.
    void trashEmptyingFinished(const QString &failure);
    // `done` of the import's `total` files are filed as notes or refused.
    void fileImportProgressed(int done, int total);
    void fileImportFinished(const AppState::FileImportOutcome &outcome);

private:
    // Takes the erased notes out of the notes and the binder order in one
    // change, moving the selection off them; writes nothing.
    void takeOutErasedNotes(const QSet<UuidKey> &ids);
    struct TrashEmptying;
    // The next slice of emptying the Trash.
    void continueEmptyingTrash();
    // The notes whose copies are in the user's Trash, still there and unchanged.
    void eraseNotesHandedOver();
    void endTrashEmptying();
    // Emptying stops after the note being handed over, erasing what is.
    void stopEmptyingTrash();
    struct FileImport;
    // The next slice of importing files: notes made from the files read, or
    // a batch of them filed.
    void continueFileImport();
    void fileImportedNotes(FileImport &run);
    void endFileImport(FileImportOutcome::End end);
    // The import ends with what it made filed and stored, selecting nothing.
    void stopFileImport();
    static inline const QString lastOpenedProjectIDKey = QStringLiteral("session.lastOpenedProjectID");
    static inline const QString openedProjectHistoryKey = QStringLiteral("session.openProjectHistoryIDs.v1");
    static inline const QString rogueEditorSessionKey = QStringLiteral("session.rogueEditor.windows.v1");
    static inline const QString welcomeDismissedKey = QStringLiteral("onboarding.firstLaunchWelcomeDismissed");
    static inline const QString lastOpenedNoteIDKeyPrefix = QStringLiteral("session.lastOpenedNoteID.");
    static inline const QString tagColorKey = QStringLiteral("tagColors.v2");
    static inline const QString autoTagEnabledKey = QStringLiteral("autoTag.enabled");
    static inline const QString autoColorTagWordsKey = QStringLiteral("autoTag.colorWords");
    static inline const QString autoCapitalizeTagWordsKey = QStringLiteral("autoTag.capitalizeWords");
    static inline const QString autoIncreaseTagFontSizeKey = QStringLiteral("autoTag.increaseFontSize");
    static inline const QString autoTagFontSizeDeltaKey = QStringLiteral("autoTag.fontSizeDelta");
    static inline const QString autoBoldTagWordsKey = QStringLiteral("autoTag.boldWords");
    static inline const QString autoItalicTagWordsKey = QStringLiteral("autoTag.italicWords");
    static inline const QString autoUnderlineTagWordsKey = QStringLiteral("autoTag.underlineWords");
    static inline const QString autoTagExceptionsKey = QStringLiteral("autoTag.exceptions");
    static inline const QString tagAliasesKey = QStringLiteral("tagAliases.v1");

    static constexpr int maxProjectHistoryCount = 20;
    static constexpr int maxNotesWithReadContent = 32;
    static constexpr int maxMainEditorHistoryCount = 80;

    // Start-up
    void observeApplicationTermination();
    void bootstrapProjects();
    void setDamagedProjectFolders(QList<DamagedProjectFolder> folders);
    void migrateLegacyNotebookIfNeeded();
    // The stored launch destination; absent for anything but an exact raw value.
    std::optional<QuillsteadLaunchDestination> launchDestination() const;

    // Opening and closing
    void clearNotebookState();
    void blockProjectOpenAfterRecovery(const QuillProjectRecord &project, const PersistentStoreRecovery &recovery);
    // The store exists, or should, but could not be opened: the project stays
    // closed and its files stay as they are.
    void blockProjectOpenForUnavailableStore(const QuillProjectRecord &project, const StoreOpenProblem &problem);
    void refuseProjectOpen(const QuillProjectRecord &project, ProjectLoadProtectionAlert alert);
    // The open project's store failed the check it was shown during: the
    // project closes as an open refused at once would have left things, the
    // preferences it changed put back as they were.
    // A project whose store was refused after it was shown, for indexes
    // since rebuilt: shown again from the repaired store.
    void reopenAfterIndexRebuild(const QuillProjectRecord &project);
    void closeProjectRefusedByItsCheck(const QuillProjectRecord &project, const std::optional<QString> &lastOpenedID,
                                       const std::optional<QStringList> &openHistory);
    void markProjectAsOpened(const QUuid &id);
    QList<QUuid> projectOpenHistoryIDs() const;
    void loadNotebookSnapshot(const NotebookSnapshot &snapshot, bool restoreLastNote,
                              const std::optional<ProjectWorkspaceState> &workspaceState);
    // What a project's window shows first, from the stored order and what
    // will be selected: the notes to read before the rest.
    NotesAhead notesShownFirst(const std::optional<ProjectWorkspaceState> &workspaceState, bool restoreLastNote) const;
    // The notes of the open project, waiting for those still on their way.
    void completeNotebook();
    // A change of one note, the same wherever the note is (here, or as it
    // comes from the store, on any thread); true when it changed the note.
    using NoteEdit = std::function<bool(NoteRecord &)>;
    // Applies the edit to every note here and, while the notes arrive, keeps
    // it for the rest and writes the rows of the notes it changed here.
    void editEveryNote(const NoteEdit &edit);
    // Applies each edit in order; true when any changed the note.
    static bool applyEdits(const QList<NoteEdit> &edits, NoteRecord &note);
    // The store's rows of the notes not here yet take the edits kept for
    // them before the store closes, waiting for those notes if need be.
    void finishEditsOfArrivingNotes();
    // The rows a tag's rename or removal changed: the whole notebook, or
    // while the notes arrive the folders (the notes' rows are written as the
    // edit reaches them).
    void persistTagEdit(const QList<FolderRecord> &changedFolders);
    // persistNote() of each, in one write.
    void persistNotes(const QList<NoteRecord> &notes)
    {
        if (!notes.isEmpty())
            persistRows(std::vector<PendingStoreWrites::Write>(notes.cbegin(), notes.cend()), false);
    }
    // Each replace in turn over those notes, as replace all in each.
    void replaceInNotes(const QList<QUuid> &ids, QList<std::pair<QString, QString>> replaces);
    // selectFolder() without reading its first notes.
    void applyFolderSelection(const std::optional<QUuid> &id);
    // While the notes arrive, what is looked at is read first: a note asked
    // for by id, a container's first screen. Notes here already stand.
    NotesAhead firstScreenOf(const QUuid &container) const;
    void takeNotesAhead(const NotesAhead &ahead);
    void expandFolder(const QUuid &folderID);
    struct StoredBodyPrefix {
        QDateTime updatedAt;
        QString text;
    };
    // Every note, read beside the main thread, with those shown first as the
    // workspace holds them (see AppStateNotesMerge.h).
    struct ArrivedNotes;
    // Once the store has read every note: merges them in on a worker thread,
    // which then hands them to takeArrivedNotes().
    void mergeArrivingNotes();
    // Takes the merged notes into the workspace, waiting for them if need be.
    void takeArrivedNotes();
    // The rows the store's loads left out since the last call, in one alert.
    void tellOfUnreadableRows();
    void keepBodyPrefixesOfArrivedNotes(ArrivedNotes &arrived);
    // Stamps body prefixes read from the store with the times of the records
    // they were read for, beside the main thread; until that is done,
    // bodyPrefix() stamps the notes it is asked for.
    void stampBodyPrefixesBeside(QHash<UuidKey, QString> prefixes) const;
    // Takes the stamped prefixes in once they are ready, or at once when `wait`.
    void takeStampedBodyPrefixes(bool wait) const;
    // Takes in the read of every note's body start (waiting for it when it
    // is on its way): kept for the notes still arriving, stamped for the rest.
    void takeEveryBodyPrefix() const;
    // setNotes() with an index already built for them.
    void setNotes(QList<NoteRecord> notes, NoteIdIndex ids);
    std::optional<QuillProjectRecord> listedProject(const QUuid &id) const;

    // Binder order and saves
    void applyLayout(const BinderLayoutSnapshot &layout);
    void ensureTrashFolderExists();
    // Notes whose container is no folder of the project and not its root
    // (left under an id the project no longer has, as a crash while a copied
    // project took its new id could leave them) are in no list of the
    // binder: they go back to the project's root, and are saved there.
    void fileStrayNotesUnderProject();
    void reconcileOrdering();
    // The folder half of it: what can be repaired before the notes arrive.
    void reconcileFolderOrdering();
    // The note half: each container's stored order without the notes it no
    // longer holds, then the notes it leaves out in record order. Any thread;
    // stopped, it gives up and returns nothing.
    static IdListMap reconciledNoteOrder(IdListMap noteOrder, const QList<NoteRecord> &notes,
                                         const std::atomic<bool> *stopped = nullptr);
    BinderLayoutSnapshot currentLayoutSnapshot() const;
    void persistLayout();
    void persist();
    // True when the note's row was written.
    bool persistNote(const NoteRecord &note) { return persistRows({note}, false); }
    // The same beside the window for a large row; true once handed over.
    bool persistLargeNote(const NoteRecord &note);
    // Rows handed to the store's writer beside the window; a failure is
    // reported as any save's, and noteWriteFailed() tells of each note.
    void writeRowsBeside(std::vector<PendingStoreWrites::Write> rows);
    // Prints a failure and raises the alert for the first failure after a
    // save that worked; true when the save worked.
    bool reportSaveResult(const Status &saved, const QString &failurePrefix);
    // True when the folder's row was written.
    bool persistFolder(const FolderRecord &folder);
    // A note or folder added, moved or erased: its rows and the layout in one
    // transaction. A whole save compares every row, seconds at a million
    // notes, and cannot be made while the rest of the notes arrive.
    void persistRowsAndLayout(std::vector<PendingStoreWrites::Write> rows);
    // The rows alone; true when they were written (or, while a large row is
    // written beside the window, handed over to follow it). A failed write
    // keeps the content of the notes among them. `standsForWholeSave` where a
    // whole save used to be made: once every note is here, its verdict is
    // settled first.
    bool persistRows(std::vector<PendingStoreWrites::Write> rows, bool standsForWholeSave);
    void persistNoteAndLayout(const NoteRecord &note) { persistRowsAndLayout({note}); }
    void persistFolderAndLayout(const FolderRecord &folder) { persistRowsAndLayout({folder}); }
    // Moves the open project's "updatedAt" to now in the listed projects at
    // once; the manifest follows a few seconds later or when anything reads
    // or rewrites manifests, so a note save costs one durable write.
    void touchCurrentProjectUpdatedAt();
    void writePendingManifestTouch();

    // Note and folder operations
    QDateTime now() const;
    // Edits records of the published arrays in place, as one change each:
    // the notes at `indexes` alone, which keep their ids and places; notes
    // added at the end; notes taken out. These keep the notes' index by id
    // and by container without a pass over every note.
    void modifyNotesAt(const QList<qsizetype> &indexes, const std::function<void(QList<NoteRecord> &)> &change);
    void appendNotes(const QList<NoteRecord> &notes);
    void removeNotes(const QSet<UuidKey> &ids);
    void modifyFolders(const std::function<void(QList<FolderRecord> &)> &change);
    qsizetype noteIndex(const QUuid &id) const;
    // noteIndex(), reading the note ahead of the rest when it is not here yet.
    qsizetype noteIndexTakingArrival(const QUuid &id);
    qsizetype folderIndex(const QUuid &id) const;
    // Where createNote() and its template and body forms file a new note.
    std::optional<QUuid> newNoteTargetFolderID() const;
    NoteRecord makeNewNote(const QUuid &folderID) const;
    // A blank title candidate becomes "Imported Note"; any other stays as it is.
    static QString importedTitle(const QString &candidate);
    static Error noOpenProjectError();
    // A PDF note for an asset already copied into the open project.
    NoteRecord fileImportedPDF(const QString &assetID, const QString &filePath,
                               const std::optional<QString> &titleOverride, const QUuid &folderID);
    void fileNewNote(const NoteRecord &note);
    // A note of a file's payload at the project root, the pictures it left out told.
    Result<NoteRecord> fileImportedPayload(const ImportedNotePayload &payload);
    void captureVersionSnapshotIfNeeded(const NoteRecord &previous, const NoteRecord &current);
    // After the selected note left the binder's context: its first note, or none.
    void selectFirstFilteredNote();
    bool isDescendant(const QUuid &folderID, const QUuid &ancestorID) const;
    std::map<std::optional<QUuid>, QList<QUuid>> folderOrderByParentMap() const;
    void setFolderOrderByParentMap(const std::map<std::optional<QUuid>, QList<QUuid>> &map);
    // The rich body that find and replace edits: the payload, else the RTF.
    std::unique_ptr<QTextDocument> editableAttributedBody(const NoteRecord &note) const;

    // Selection
    void restoreWorkspaceSelectionIfNeeded(const ProjectWorkspaceState &state, bool restoreLastNote);
    void restoreLastOpenedNoteIfNeeded();
    // The note a reopened project returns to, where launching goes back to the last note.
    std::optional<QUuid> lastOpenedNoteToRestore(const QUuid &projectID) const;
    void recordMainEditorHistorySelection(const QUuid &id);
    void updateMainEditorNavigationAvailability();
    void logSelectionPipeline(const QString &reason) const;
    QString selectedRowText() const;
    void selectBinderRow(const std::optional<BinderRowID> &row);

    // Note content
    // The record with its content, read from the store when it was left out.
    // Given `editableCharacters`, a stored body surely longer is read cut
    // (NoteRecord::bodyCut) instead.
    std::optional<NoteRecord> withContent(const NoteRecord &note,
                                          std::optional<qsizetype> editableCharacters = std::nullopt) const;
    // Reads the content of a note opened without it into the published list;
    // nothing is announced, as the note is the same. False when it cannot be
    // read. Notes read this way are kept up to maxNotesWithReadContent; the
    // least recently used that are not in use give their content up again.
    bool ensureNoteContent(qsizetype index);
    // The same for a note about to be shown: a body longer than any note is
    // edited with is read only as far as it is shown.
    void ensureNoteContentToShow(const std::optional<QUuid> &id);
    bool ensureNoteContent(qsizetype index, std::optional<qsizetype> editableCharacters);
    void releaseUnusedNoteContent();
    bool isNoteInUse(const QUuid &id) const;
    const FolderRecord *findFolder(const QUuid &id) const;
    bool hasFolder(const QUuid &id) const;

    // Tags
    static QStringList normalizeTags(const QStringList &tags);
    static AliasMap normalizedAliasMap(const AliasMap &aliases);

    template <typename T, typename Signal>
    void publish(T &member, T value, Signal changed);

    QList<FolderRecord> m_folders;
    QList<NoteRecord> m_notes;
    // Kept by setNotes() and the note edits above; findNote() and noteIndex() use it.
    mutable NoteIdIndex m_noteIDs;
    // Kept the same way; gathered for the binder's rows.
    mutable NotesByContainer m_notesByContainer;
    QList<QuillProjectRecord> m_projects;
    QList<DamagedProjectFolder> m_damagedProjectFolders;
    std::optional<QuillProjectRecord> m_currentProject;
    std::optional<QUuid> m_selectedProjectID;
    RootPresentationMode m_rootPresentationMode = RootPresentationMode::projects;
    std::optional<ProjectLoadProtectionAlert> m_projectLoadProtectionAlert;
    std::optional<ProjectDataRepairedAlert> m_projectDataRepairedAlert;
    std::optional<UnreadableRowsAlert> m_unreadableRowsAlert;
    std::optional<StoreSaveFailureAlert> m_storeSaveFailureAlert;
    bool m_storeSavesFailing = false;
    QString m_lastStoreSaveError;
    bool m_lastStoreSaveFoundDamage = false;
    StoreOpenProblem::Reason m_lastStoreSaveFailureReason = StoreOpenProblem::Reason::other;
    QTimer *m_storeSaveRetryTimer = nullptr;
    // One alert per run of failed manifest writes, as for the store.
    bool m_manifestWritesFailing = false;
    std::optional<QUuid> m_selectedFolderID;
    std::optional<QUuid> m_selectedNoteID;
    bool m_canNavigateMainEditorBack = false;
    bool m_canNavigateMainEditorForward = false;
    std::optional<QUuid> m_binderPaneNoteID;
    std::optional<QUuid> m_inspectorPaneNoteID;
    bool m_isAppTerminating = false;
    QSizeF m_rogueEditorPreferredSize{820, 760};
    std::optional<IconsTitlesTab> m_iconsAndTitlesInitialTab;
    QList<QUuid> m_rootFolderOrder;
    IdListMap m_childFolderOrder;
    IdListMap m_noteOrderByFolder;
    QSet<UuidKey> m_expandedFolderIDs;
    QSet<QString> m_activeTagFilter;
    QMap<QString, QString> m_tagColorHexes;
    bool m_autoTagEnabled = true;
    bool m_autoColorTagWords = true;
    bool m_autoCapitalizeTagWords = false;
    bool m_autoIncreaseTagFontSize = false;
    double m_autoTagFontSizeDelta = 2.0;
    bool m_autoBoldTagWords = false;
    bool m_autoItalicTagWords = false;
    bool m_autoUnderlineTagWords = false;
    QStringList m_autoTagExceptions;
    AliasMap m_tagAliases;
    struct TagWordIndex {
        QHash<QString, QString> words;
        int longestWordCount = 1;
    };
    const TagWordIndex &tagWordIndex() const;
    // Empty while it must be built again; the auto-tag engine reads it after every typed boundary.
    mutable std::optional<TagWordIndex> m_tagWordIndex;

    std::unique_ptr<PersistenceController> m_persistenceController;
    // The open project's notes are partly read (see isNotebookComplete()).
    bool m_notesArriving = false;
    struct NotesMerge;
    std::unique_ptr<NotesMerge> m_arrivedNotes;
    std::unique_ptr<TrashEmptying> m_trashEmptying;
    std::unique_ptr<FileImport> m_fileImport;
    // Made while the notes arrive, for the notes not here yet, in order.
    QList<NoteEdit> m_editsOfArrivingNotes;
    // Body replaces likewise (query, replacement): they read each note's content, so they run here.
    QList<std::pair<QString, QString>> m_replacesOfArrivingNotes;
    // Counts the notebooks loaded or cleared, so a merge reports only for its own.
    quint64 m_projectOpenings = 0;
    // Notes whose content was read on demand and matches the store, least
    // recently used first: the ones that may give it up again.
    QList<QUuid> m_notesWithReadContent;
    // Body prefixes read from the store, for the project and length named.
    mutable QHash<UuidKey, StoredBodyPrefix> m_bodyPrefixes;
    mutable std::optional<QUuid> m_bodyPrefixesProjectID;
    mutable int m_bodyPrefixLength = 0;
    // Prefixes read while the notes arrive, of notes not yet here: they are
    // kept with their records' times as those arrive (nothing is written
    // meanwhile), not read again.
    mutable QHash<UuidKey, QString> m_bodyPrefixesOfArrivingNotes;
    struct BodyPrefixStamping;
    mutable std::unique_ptr<BodyPrefixStamping> m_bodyPrefixStamping;
    struct CountedBody {
        // Shares the counted text, which therefore cannot have changed.
        QString body;
        qint64 words = 0;
    };
    // The last notes counted, by id; a few at most.
    mutable QHash<UuidKey, CountedBody> m_wordCounts;
    std::function<QDateTime()> m_clock;
    // Each note's last version snapshot in this run, across projects.
    std::shared_ptr<NoteVersionHistoryStore::SnapshotTimes> m_snapshotTimes;
    // The open project's manifest is behind its listed "updatedAt".
    bool m_manifestTouchPending = false;
    QTimer *m_manifestTouchTimer = nullptr;
    QHash<QString, RogueEditorWindowState> m_rogueEditorStates;
    // The text of the records saved with pieces, in place of their own.
    QHash<QString, std::shared_ptr<const RichTextPieces>> m_rogueEditorTexts;
    // Ids whose record changed since the session was last persisted.
    QSet<QString> m_unsavedRogueEditorIDs;
    std::unique_ptr<RogueEditorSessionStore> m_rogueEditorSessionStore;
    QStringList m_pendingRogueEditorRestoreIDs;
    bool m_consumedRogueEditorRestoreIDs = false;
    QList<QUuid> m_mainEditorHistory;
    std::optional<qsizetype> m_mainEditorHistoryIndex;
    bool m_suppressMainEditorHistoryRecording = false;
};
