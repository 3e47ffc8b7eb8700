/*
 * Maps toolbar item ids to their stored text and back, and categories to their section titles. The
 * integer value of an id ties it together: position() exposes it, rawValue() uses it as an index
 * into the name table, and allCases() recreates the ids by counting. fromRawValue() searches a
 * hash built from those two, so the name table is the one place where item spellings are kept.
 */
#include "MainToolbarItemID.h"

#include <QHash>

namespace MainToolbarItemIDs {

namespace {

// Indexed by enum position, so the names must stand in the same order as the MainToolbarItemID
// cases. For example, print is the 27th case and reads index 26. A swapped pair would still
// compile but would change what stored configurations mean.
constexpr std::array<const char *, caseCount> rawValues = {
    "toggleBinder",      "toggleInspector",     "mainBack",
    "mainForward",       "quillClipboard",      "brainMap",
    "googleDrive",       "shareExport",         "importContent",
    "newNote",           "newFolder",           "newNoteFromTemplate",
    "binderQuickSettings", "editorQuickSettings", "inspectorQuickSettings",
    "teleprompter",      "dictation",           "findInCurrentFile",
    "findInBinder",      "insertLink",          "toggleFormattingToolbar",
    "toggleRuler",       "togglePageView",      "iconsAndTitles",
    "versionHistory",    "showInFinder",        "print",
    "exportPDF",         "exportMarkdown",      "exportPlainText",
    "settings",          "fixedSpace",          "flexibleSpace",
    "divider",
};

} // namespace

const std::array<MainToolbarItemID, caseCount> &allCases()
{
    static const std::array<MainToolbarItemID, caseCount> cases = [] {
        std::array<MainToolbarItemID, caseCount> all{};
        // Counting from 0 works because the enum gives no explicit values, so its cases run from 0
        // to caseCount - 1.
        for (int i = 0; i < caseCount; ++i)
            all[size_t(i)] = MainToolbarItemID(i);
        return all;
    }();
    return cases;
}

QString rawValue(MainToolbarItemID id)
{
    // The index is not range-checked: id must be one of the declared cases.
    return QString::fromLatin1(rawValues[size_t(position(id))]);
}

std::optional<MainToolbarItemID> fromRawValue(const QString &text)
{
    // Built on the first call and then kept. Because it is filled through rawValue(), the two
    // directions cannot disagree.
    static const QHash<QString, MainToolbarItemID> byRawValue = [] {
        QHash<QString, MainToolbarItemID> table;
        for (MainToolbarItemID id : allCases())
            table.insert(rawValue(id), id);
        return table;
    }();
    const auto found = byRawValue.constFind(text);
    if (found == byRawValue.constEnd())
        return std::nullopt;
    return *found;
}

int position(MainToolbarItemID id)
{
    return int(id);
}

} // namespace MainToolbarItemIDs

namespace MainToolbarItemCategories {

QString rawValue(MainToolbarItemCategory category)
{
    switch (category) {
    case MainToolbarItemCategory::workspace: return QStringLiteral("Workspace");
    case MainToolbarItemCategory::navigation: return QStringLiteral("Navigation");
    case MainToolbarItemCategory::creation: return QStringLiteral("Creation");
    case MainToolbarItemCategory::discovery: return QStringLiteral("Search & Discovery");
    case MainToolbarItemCategory::signature: return QStringLiteral("Quillstead");
    case MainToolbarItemCategory::cloud: return QStringLiteral("Google Drive");
    case MainToolbarItemCategory::export_: return QStringLiteral("Share & Export");
    case MainToolbarItemCategory::view: return QStringLiteral("View");
    case MainToolbarItemCategory::utility: return QStringLiteral("Utilities");
    case MainToolbarItemCategory::structure: return QStringLiteral("Structure");
    }
    // Reached for a value that is none of the declared categories.
    return {};
}

} // namespace MainToolbarItemCategories
