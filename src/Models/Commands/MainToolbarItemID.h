#pragma once

#include <QString>

#include <array>
#include <optional>

// Every item the main toolbar knows, in declaration order. The raw value is
// the case name; stored configurations hold raw values.
enum class MainToolbarItemID {
    toggleBinder,
    toggleInspector,
    mainBack,
    mainForward,
    quillClipboard,
    brainMap,
    googleDrive,
    shareExport,
    importContent,
    newNote,
    newFolder,
    newNoteFromTemplate,
    binderQuickSettings,
    editorQuickSettings,
    inspectorQuickSettings,
    teleprompter,
    dictation,
    findInCurrentFile,
    findInBinder,
    insertLink,
    toggleFormattingToolbar,
    toggleRuler,
    togglePageView,
    iconsAndTitles,
    versionHistory,
    showInFinder,
    print,
    exportPDF,
    exportMarkdown,
    exportPlainText,
    settings,
    fixedSpace,
    flexibleSpace,
    divider,
};

// A toolbar item's category; the raw value is its section title.
enum class MainToolbarItemCategory { workspace, navigation, creation, discovery, signature, cloud, export_, view, utility, structure };

namespace MainToolbarItemIDs {

inline constexpr int caseCount = 34;
// All 34 cases in declaration order, googleDrive included.
const std::array<MainToolbarItemID, caseCount> &allCases();
QString rawValue(MainToolbarItemID id);
// Exact, case-sensitive; absent for any other text.
std::optional<MainToolbarItemID> fromRawValue(const QString &text);
// The case's position in declaration order.
int position(MainToolbarItemID id);

} // namespace MainToolbarItemIDs

namespace MainToolbarItemCategories {

QString rawValue(MainToolbarItemCategory category);

} // namespace MainToolbarItemCategories
