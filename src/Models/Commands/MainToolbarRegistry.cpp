/*
 * Holds the table of items the toolbar offers and cleans configurations against it. The data
 * narrows in steps: allDefinitions() builds the full table, definitions() removes the Google Drive
 * row, and definitionsByID() indexes what is left. Both definition() and validatedConfiguration()
 * look items up in that index, so removing a row in definitions() also removes the item from
 * lookups and from validated configurations. The list and the index are built once on first use
 * and are then read only.
 */
#include "MainToolbarRegistry.h"

#include <QSet>

namespace MainToolbarRegistry {

namespace {

// Builds a fresh list on each call; definitions() calls it once and keeps the filtered result. An
// enum case without a row here counts as unknown, and validatedConfiguration() drops it.
QList<MainToolbarItemDefinition> allDefinitions()
{
    using enum MainToolbarItemID;
    using C = MainToolbarItemCategory;
    // The last argument fills both allowsMultiple and isStructure, so in this table the items that
    // may repeat are exactly the gaps and the divider. Rows that omit it are commands that may
    // appear once.
    const auto row = [](MainToolbarItemID id, const char *label, const char *symbol, C category, const char *tooltip,
                        bool structure = false) {
        return MainToolbarItemDefinition{id, QString::fromUtf8(label), QString::fromLatin1(symbol), category,
                                         QString::fromUtf8(tooltip), structure, structure};
    };
    // The row order is what callers of definitions() see. The rows follow the enum's declaration
    // order, but lookups go by id and do not depend on that.
    return {
        row(toggleBinder, "Left Pane", "sidebar.leading", C::workspace, "Show or hide the entire left pane"),
        row(toggleInspector, "Right Pane", "sidebar.trailing", C::workspace, "Show or hide the entire right pane"),
        row(mainBack, "Back", "chevron.left", C::navigation, "Go back in main editor history"),
        row(mainForward, "Forward", "chevron.right", C::navigation, "Go forward in main editor history"),
        row(quillClipboard, "Quill Clipboard", "clipboard", C::signature, "Open Quill Clipboard"),
        row(brainMap, "Brain Map", "point.3.connected.trianglepath.dotted", C::signature, "Open Brain Map"),
        row(googleDrive, "Google Drive", "externaldrive.connected.to.line.below", C::cloud,
            "Google Drive import and export"),
        row(shareExport, "Share / Export", "square.and.arrow.up", C::export_,
            "Share, export, print, or reveal the current item"),
        row(importContent, "Import", "tray.and.arrow.down", C::creation,
            "Import clipboard content, files, or PDFs into the main editor"),
        row(newNote, "New Note", "square.and.pencil", C::creation, "Create a new note"),
        row(newFolder, "New Folder", "folder.badge.plus", C::creation, "Create a new folder"),
        row(newNoteFromTemplate, "Template Note", "doc.badge.plus", C::creation, "Create a note from a template"),
        row(binderQuickSettings, "Binder Settings", "slider.horizontal.3", C::workspace, "Open binder quick settings"),
        row(editorQuickSettings, "Editor Settings", "slider.horizontal.3", C::workspace,
            "Open main editor quick settings"),
        row(inspectorQuickSettings, "Inspector Settings", "slider.horizontal.3", C::workspace,
            "Open inspector quick settings"),
        row(teleprompter, "Teleprompter", "text.viewfinder", C::signature, "Open the teleprompter"),
        row(dictation, "Dictation", "mic", C::utility, "Start dictation"),
        row(findInCurrentFile, "Find in Note", "text.magnifyingglass", C::discovery,
            "Find and replace in the current note"),
        row(findInBinder, "Find in Binder", "sidebar.left", C::discovery, "Find and replace in the binder"),
        row(insertLink, "Insert Link", "link", C::creation, "Insert or edit a rich text link"),
        row(toggleFormattingToolbar, "Text Toolbar", "textformat", C::view, "Show or hide the text formatting toolbar"),
        row(toggleRuler, "Ruler", "ruler", C::view, "Show or hide the editor ruler"),
        row(togglePageView, "Page View", "doc.richtext", C::view, "Toggle page view"),
        row(iconsAndTitles, "Icons & Titles", "sparkles.rectangle.stack", C::utility,
            "Open icon and title customization"),
        row(versionHistory, "Versions", "clock.arrow.circlepath", C::utility, "Open the version history folder"),
        row(showInFinder, "Show in File Manager", "folder", C::utility, "Show the current project in the file manager"),
        row(print, "Print", "printer", C::export_, "Print the current note"),
        row(exportPDF, "Export PDF", "doc.richtext", C::export_, "Export the current note as PDF"),
        row(exportMarkdown, "Export Markdown", "doc.plaintext", C::export_, "Export the current note as Markdown"),
        row(exportPlainText, "Export Text", "doc.text", C::export_, "Export the current note as plain text"),
        row(settings, "Settings", "gearshape", C::utility, "Open Settings"),
        row(fixedSpace, "Space", "arrow.left.and.right", C::structure, "Add a fixed-width gap", true),
        row(flexibleSpace, "Flexible Space", "arrow.left.and.right.square", C::structure,
            "Add a flexible gap that pushes toolbar clusters apart", true),
        row(divider, "Divider", "rectangle.split.1x2", C::structure, "Add a divider between toolbar groups", true),
    };
}

} // namespace

const QList<MainToolbarItemDefinition> &definitions()
{
    static const QList<MainToolbarItemDefinition> listed = [] {
        QList<MainToolbarItemDefinition> rows = allDefinitions();
        // Filtering here, before the index is built, is what makes the id unknown to validation. A
        // stored configuration that names googleDrive still decodes, since the id has a raw value,
        // and loses the item when it is validated.
        rows.removeIf([](const MainToolbarItemDefinition &row) { return row.id == MainToolbarItemID::googleDrive; });
        return rows;
    }();
    return listed;
}

const QHash<MainToolbarItemID, MainToolbarItemDefinition> &definitionsByID()
{
    static const QHash<MainToolbarItemID, MainToolbarItemDefinition> byID = [] {
        // Keyed by id, so ids must be unique in the table: a second row with the same id would
        // replace the first here while definitions() still listed both. The hash has no useful
        // order; code that lists items needs definitions().
        QHash<MainToolbarItemID, MainToolbarItemDefinition> table;
        for (const MainToolbarItemDefinition &row : definitions())
            table.insert(row.id, row);
        return table;
    }();
    return byID;
}

// Returns a copy of the row, or nullopt for an id without one, which includes googleDrive.
std::optional<MainToolbarItemDefinition> definition(MainToolbarItemID id)
{
    const auto &table = definitionsByID();
    const auto found = table.constFind(id);
    if (found == table.constEnd())
        return std::nullopt;
    return *found;
}

// Walks the items once from left to right and builds a new list; the argument is not changed. For
// example, newNote, divider, newNote, googleDrive, divider becomes newNote, divider, divider: the
// second newNote is a repeat, googleDrive has no definition, and dividers may repeat. Validating a
// result again gives the same result.
MainToolbarConfiguration validatedConfiguration(const MainToolbarConfiguration &configuration)
{
    const auto &table = definitionsByID();
    QList<MainToolbarItemID> result;
    result.reserve(configuration.items.size());
    QSet<MainToolbarItemID> seen;
    bool hasCommand = false;
    for (MainToolbarItemID id : configuration.items) {
        const auto found = table.constFind(id);
        if (found == table.constEnd())
            continue;
        // Structure items skip the seen set, so any number of them is kept, even next to one
        // another.
        if (!found->allowsMultiple) {
            if (seen.contains(id))
                continue;
            seen.insert(id);
        }
        // Set by kept items alone, as dropped ones have already left the loop. A list of nothing
        // but googleDrive therefore counts as having no command.
        hasCommand = hasCommand || !found->isStructure;
        result.append(id);
    }
    // Covers an empty input as well as one with just gaps and dividers, such as flexibleSpace,
    // divider. The caller's display mode and icon style are given up too, because the whole
    // default configuration is returned.
    if (!hasCommand)
        return MainToolbarConfiguration::defaultConfiguration();
    return {result, configuration.displayMode, configuration.iconStyle};
}

} // namespace MainToolbarRegistry
