#pragma once

#include "BinderDisplayRow.h"
#include "BinderRowID.h"
#include "IconsTitlesTab.h"
#include "ProjectLoadProtectionAlert.h"
#include "RogueEditorWindowState.h"

#include "Models/BinderLayoutSnapshot.h"
#include "Models/FolderRecord.h"
#include "Models/NoteRecord.h"
#include "Models/QuillProjectRecord.h"
#include "Models/QuillsteadLaunchDestination.h"
#include "Models/RootPresentationMode.h"
#include "Models/TagRecord.h"

#include "Platform/Result.h"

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
#include <memory>
#include <optional>

class PersistenceController;
struct NotebookSnapshot;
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
// AppStateTags.cpp and AppStateRogueEditor.cpp.
class AppState final : public QObject {
    Q_OBJECT
public:
    using IdListMap = QHash<QUuid, QList<QUuid>>;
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
    const std::optional<QuillProjectRecord> &currentProject() const;
    void setCurrentProject(std::optional<QuillProjectRecord> project);
    std::optional<QUuid> selectedProjectID() const;
    void setSelectedProjectID(std::optional<QUuid> id);
    RootPresentationMode rootPresentationMode() const;
    void setRootPresentationMode(RootPresentationMode mode);
    const std::optional<ProjectLoadProtectionAlert> &projectLoadProtectionAlert() const;
    void setProjectLoadProtectionAlert(std::optional<ProjectLoadProtectionAlert> alert);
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
    const QSet<QUuid> &expandedFolderIDs() const;
    void setExpandedFolderIDs(QSet<QUuid> ids);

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
    // save their session. Connected to the application's aboutToQuit; the
    // shell may call it earlier, before it starts closing windows.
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
    std::optional<BinderRowID> selectedBinderRowID() const;
    QList<NoteRecord> notesInTrash() const;
    std::optional<NoteRecord> selectedNote() const;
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
    void selectProjectRoot();
    void navigateMainEditorHistory(int delta);
    void selectPreviousBinderItem();
    void selectNextBinderItem();
    void binderActivateEditorSelection();
    void binderToggleKeyboardFolder(bool open);
    void toggleExpanded(const QUuid &folderID);

    // --- Tags ------------------------------------------------------------------
    // Every known tag word (names and aliases) in lower case → the tag it stands for.
    QHash<QString, QString> allTagNamesOriginal() const;
    QStringList tagsForNote(const QUuid &noteID) const;
    // False when there is no such note, the note already carries the tag, or
    // the tag is blank or longer than 50 characters once trimmed.
    bool addTagToNote(const QUuid &noteID, const QString &tag);
    bool isTagExcludedFromAutoColor(const QString &word) const;
    QList<TagRecord> tagLibrary() const;
    int tagCount(const QString &tag) const;
    void toggleTagFilter(const QString &tag);
    void loadTagColors();
    void saveTagColors();
    QStringList aliases(const QString &tag) const;
    void addAlias(const QString &alias, const QString &tag);
    void removeAlias(const QString &alias, const QString &tag);
    void loadAutoTagSettings();
    void saveAutoTagSettings();
    void addAutoTagException(const QString &word);
    void renameTag(const QString &oldName, const QString &newName);
    void removeTagFromLibrary(const QString &name);

    // --- Floating editor session ------------------------------------------------
    QString createRogueEditorWindowID();
    QString createRogueEditorWindowID(const QUuid &noteID);
    std::optional<RogueEditorWindowState> rogueEditorWindowState(const QString &id) const;
    void markRogueEditorWindowOpen(const QString &id);
    void markRogueEditorWindowClosed(const QString &id);
    void saveRogueEditorWindowState(const RogueEditorWindowState &state);
    // The windows to reopen after launch; handed out once per run.
    QStringList consumeRogueEditorRestoreIDs();
    void persistRogueEditorSession();
    void loadRogueEditorSession();

signals:
    void foldersChanged();
    void notesChanged();
    void projectsChanged();
    void currentProjectChanged();
    void selectedProjectIDChanged();
    void rootPresentationModeChanged();
    void projectLoadProtectionAlertChanged();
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

private:
    static inline const QString launchPreferenceKey = QStringLiteral("settings.general.launchDestination");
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
    static constexpr int maxMainEditorHistoryCount = 80;

    // Start-up
    void observeApplicationTermination();
    void bootstrapProjects();
    void migrateLegacyNotebookIfNeeded();
    // The stored launch destination; absent for anything but an exact raw value.
    std::optional<QuillsteadLaunchDestination> launchDestination() const;

    // Opening and closing
    void clearNotebookState();
    void blockProjectOpenAfterRecovery(const QuillProjectRecord &project, const PersistentStoreRecovery &recovery);
    void markProjectAsOpened(const QUuid &id);
    QList<QUuid> projectOpenHistoryIDs() const;
    void loadNotebookSnapshot(const NotebookSnapshot &snapshot, bool restoreLastNote,
                              const std::optional<ProjectWorkspaceState> &workspaceState);
    std::optional<QuillProjectRecord> listedProject(const QUuid &id) const;

    // Binder order and saves
    void applyLayout(const BinderLayoutSnapshot &layout);
    void ensureTrashFolderExists();
    void reconcileOrdering();
    BinderLayoutSnapshot currentLayoutSnapshot() const;
    void persistLayout();
    void persist();
    void persistNote(const NoteRecord &note);
    void touchCurrentProjectUpdatedAt();

    // Selection
    void restoreWorkspaceSelectionIfNeeded(const ProjectWorkspaceState &state, bool restoreLastNote);
    void restoreLastOpenedNoteIfNeeded();
    void recordMainEditorHistorySelection(const QUuid &id);
    void updateMainEditorNavigationAvailability();
    void logSelectionPipeline(const QString &reason) const;
    QString selectedRowText() const;
    void selectBinderRow(const std::optional<BinderRowID> &row);
    const NoteRecord *findNote(const QUuid &id) const;
    const FolderRecord *findFolder(const QUuid &id) const;
    bool hasFolder(const QUuid &id) const;

    // Tags
    static QStringList normalizeTags(const QStringList &tags);
    static AliasMap normalizedAliasMap(const AliasMap &aliases);

    template <typename T, typename Signal>
    void publish(T &member, T value, Signal changed);

    QList<FolderRecord> m_folders;
    QList<NoteRecord> m_notes;
    QList<QuillProjectRecord> m_projects;
    std::optional<QuillProjectRecord> m_currentProject;
    std::optional<QUuid> m_selectedProjectID;
    RootPresentationMode m_rootPresentationMode = RootPresentationMode::projects;
    std::optional<ProjectLoadProtectionAlert> m_projectLoadProtectionAlert;
    std::optional<QUuid> m_selectedFolderID;
    std::optional<QUuid> m_selectedNoteID;
    bool m_canNavigateMainEditorBack = false;
    bool m_canNavigateMainEditorForward = false;
    std::optional<QUuid> m_binderPaneNoteID;
    std::optional<QUuid> m_inspectorPaneNoteID;
    bool m_isAppTerminating = false;
    std::optional<IconsTitlesTab> m_iconsAndTitlesInitialTab;
    QList<QUuid> m_rootFolderOrder;
    IdListMap m_childFolderOrder;
    IdListMap m_noteOrderByFolder;
    QSet<QUuid> m_expandedFolderIDs;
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

    std::unique_ptr<PersistenceController> m_persistenceController;
    QHash<QString, RogueEditorWindowState> m_rogueEditorStates;
    QStringList m_pendingRogueEditorRestoreIDs;
    bool m_consumedRogueEditorRestoreIDs = false;
    QList<QUuid> m_mainEditorHistory;
    std::optional<qsizetype> m_mainEditorHistoryIndex;
    bool m_suppressMainEditorHistoryRecording = false;
};
