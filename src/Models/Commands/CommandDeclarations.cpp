/*
 * Holds one constant table with a row per command, and the lookups over it. A row ties together an
 * id, a menu title, a default key, a menu, a Shortcuts pane binding and a toolbar item, so callers
 * of the lookups work from the same data. find() and forAction() build an index on first use,
 * while forToolbarItem() walks the table. They give out addresses inside the table, which is
 * constant and lives as long as the program, so a caller may keep them.
 */
#include "CommandDeclarations.h"

#include <QCoreApplication>
#include <QHash>

#include <array>

namespace CommandDeclarations {

namespace {

// Command is Ctrl, Option is Alt, Control is Meta.
constexpr auto Cmd = Qt::CTRL;
// Joining these modifiers to a Qt::Key gives the QKeyCombination a row stores: Cmd | Opt | Shift |
// Qt::Key_N, for example, is Ctrl+Alt+Shift+N.
constexpr auto Opt = Qt::ALT;
// Only newFolder uses it: the N key already serves newNote with Cmd alone, newWindow with Shift
// added, newNoteFromTemplate with Opt added and newProject with both.
constexpr auto Ctl = Qt::META;
constexpr auto Shift = Qt::SHIFT;

using enum CommandMenu;
using A = ShortcutAction;
using T = MainToolbarItemID;

// Bindable; `title` is the Shortcuts pane's when it differs from the menu
// title without its ellipsis.
constexpr CommandBinding bound(A action, const char *title = nullptr)
{
    // The values fill CommandBinding by position: action, title, worksInText, listed. The last two
    // are both bool, so swapping them would compile and change the meaning. The settings and
    // saveDocument rows spell out CommandBinding instead, because they need listed to be false. A
    // title is passed where the pane's wording differs: saveAsTemplate shows as "Save as
    // Template", not "Save Current Note as Template".
    return {action, title, false, true};
}

// Bindable, and still fires while text has the focus.
constexpr CommandBinding inText(A action, const char *title = nullptr)
{
    // Differs from bound() only in worksInText. Editing commands such as bold need it, since they
    // are used while the caret is in text; newNote uses bound() and so does not fire there.
    return {action, title, true, true};
}

// Row order is the item order within each menu, so moving a row moves its menu item, and
// startsGroup belongs to the row that follows the divider. Designated initialisers have to keep
// the order of the struct's fields, and a field left out takes its default: undo has no binding,
// so forAction() never yields it, and mainBack has no menu or key. Ids must be unique, each
// bindable action needs exactly one row, and a toolbar item should be named in one row, because
// the lookups below keep a single row for each.
constexpr CommandDeclaration declarations[] = {
    // The application menu.
    {.id = "settings", .title = "Settings…", .key = Cmd | Qt::Key_Comma, .menu = application,
     .binding = CommandBinding{A::settings, nullptr, false, false}, .toolbarItem = T::settings},
    {.id = "quit", .title = "Quit Quillstead", .key = Cmd | Qt::Key_Q, .menu = application, .startsGroup = true},

    // File.
    {.id = "newWindow", .title = "New Window", .key = Cmd | Shift | Qt::Key_N, .menu = file,
     .binding = bound(A::newWindow)},
    {.id = "newRogueEditor", .title = "New Doduz Arazuz", .menu = file},
    {.id = "newNote", .title = "New Note", .key = Cmd | Qt::Key_N, .menu = file, .startsGroup = true,
     .binding = bound(A::newNote), .toolbarItem = T::newNote},
    {.id = "newNoteFromTemplate", .title = "New Note from Template…", .key = Cmd | Opt | Qt::Key_N, .menu = file,
     .binding = bound(A::newNoteFromTemplate), .toolbarItem = T::newNoteFromTemplate},
    {.id = "newFolder", .title = "New Folder", .key = Cmd | Ctl | Qt::Key_N, .menu = file,
     .binding = bound(A::newFolder), .toolbarItem = T::newFolder},
    {.id = "newProject", .title = "New Project…", .key = Cmd | Opt | Shift | Qt::Key_N, .menu = file},
    {.id = "showProjects", .title = "Open Project…", .key = Cmd | Qt::Key_O, .menu = file,
     .binding = bound(A::showProjects)},
    {.id = "showInFinder", .title = "Show Project Library in File Manager…", .key = Cmd | Opt | Qt::Key_O,
     .menu = file, .binding = bound(A::showInFinder), .toolbarItem = T::showInFinder},
    {.id = "closeWindow", .title = "Close Window", .key = Cmd | Qt::Key_W, .menu = file, .startsGroup = true,
     .binding = bound(A::closeWindow)},
    {.id = "saveDocument", .title = "Save", .key = Cmd | Qt::Key_S, .menu = file,
     .binding = CommandBinding{A::saveDocument, nullptr, true, false}},
    {.id = "saveAsTemplate", .title = "Save Current Note as Template…", .key = Cmd | Shift | Qt::Key_S, .menu = file,
     .binding = bound(A::saveAsTemplate, "Save as Template")},
    {.id = "exportPDF", .title = "Export as PDF…", .key = Cmd | Shift | Qt::Key_E, .menu = file,
     .binding = inText(A::exportPDF), .toolbarItem = T::exportPDF},
    {.id = "exportPlainText", .title = "Export as Plain Text…", .key = Cmd | Opt | Qt::Key_E, .menu = file,
     .binding = inText(A::exportPlainText), .toolbarItem = T::exportPlainText},
    {.id = "exportMarkdown", .title = "Export as Markdown…", .key = Cmd | Opt | Shift | Qt::Key_E, .menu = file,
     .binding = inText(A::exportMarkdown), .toolbarItem = T::exportMarkdown},
    {.id = "printDocument", .title = "Print…", .key = Cmd | Qt::Key_P, .menu = file, .startsGroup = true,
     .binding = inText(A::printDocument), .toolbarItem = T::print},
    {.id = "versionHistory", .title = "Open Version History Folder", .key = Cmd | Opt | Shift | Qt::Key_I,
     .menu = file, .startsGroup = true, .binding = bound(A::versionHistory, "Version History"),
     .toolbarItem = T::versionHistory},

    // Edit.
    {.id = "undo", .title = "Undo", .key = Cmd | Qt::Key_Z, .menu = edit},
    {.id = "redo", .title = "Redo", .key = Cmd | Shift | Qt::Key_Z, .menu = edit},
    {.id = "cut", .title = "Cut", .key = Cmd | Qt::Key_X, .menu = edit, .startsGroup = true},
    {.id = "copy", .title = "Copy", .key = Cmd | Qt::Key_C, .menu = edit},
    {.id = "paste", .title = "Paste", .key = Cmd | Qt::Key_V, .menu = edit},
    {.id = "selectAll", .title = "Select All", .key = Cmd | Qt::Key_A, .menu = edit},
    {.id = "openQuillClipboard", .title = "Open Quill Clipboard", .key = Cmd | Opt | Qt::Key_V, .menu = edit,
     .startsGroup = true, .binding = inText(A::openQuillClipboard, "Quill Clipboard"),
     .toolbarItem = T::quillClipboard},
    {.id = "openBrainMap", .title = "Brain Map…", .key = Cmd | Shift | Qt::Key_B, .menu = edit,
     .binding = bound(A::openBrainMap), .toolbarItem = T::brainMap},
    {.id = "projectSearch", .title = "Project Search", .key = Cmd | Opt | Qt::Key_G, .menu = edit,
     .startsGroup = true, .binding = bound(A::projectSearch)},
    {.id = "findInBinder", .title = "Find & Replace in Binder", .key = Cmd | Shift | Qt::Key_F, .menu = edit,
     .binding = bound(A::findInBinder, "Find in Binder"), .toolbarItem = T::findInBinder},
    {.id = "findInNote", .title = "Find & Replace in Note", .key = Cmd | Qt::Key_F, .menu = edit,
     .binding = inText(A::findInNote), .toolbarItem = T::findInCurrentFile},
    {.id = "insertEditLink", .title = "Insert / Edit Link", .key = Cmd | Qt::Key_K, .menu = edit,
     .binding = inText(A::insertEditLink), .toolbarItem = T::insertLink},
    {.id = "linkSelectionToNote", .title = "Link Selection to Note…", .menu = edit},
    {.id = "colorRing", .title = "Color Ring", .key = Cmd | Shift | Qt::Key_K, .menu = edit,
     .binding = inText(A::colorRing)},
    {.id = "bulletRing", .title = "Bullet Ring", .key = Cmd | Shift | Qt::Key_J, .menu = edit,
     .binding = inText(A::bulletRing)},

    // Format.
    {.id = "bold", .title = "Bold", .key = Cmd | Qt::Key_B, .menu = format, .binding = inText(A::bold)},
    {.id = "italic", .title = "Italic", .key = Cmd | Qt::Key_I, .menu = format, .binding = inText(A::italic)},
    {.id = "underline", .title = "Underline", .key = Cmd | Qt::Key_U, .menu = format,
     .binding = inText(A::underline)},
    {.id = "strikethrough", .title = "Strikethrough", .key = Cmd | Shift | Qt::Key_X, .menu = format,
     .binding = inText(A::strikethrough)},
    {.id = "toggleFormattingBar", .title = "Toggle Formatting Toolbar", .key = Cmd | Opt | Qt::Key_T,
     .menu = format, .startsGroup = true, .binding = bound(A::toggleFormattingBar),
     .toolbarItem = T::toggleFormattingToolbar},
    {.id = "toggleRuler", .title = "Toggle Ruler", .key = Cmd | Qt::Key_R, .menu = format,
     .binding = inText(A::toggleRuler), .toolbarItem = T::toggleRuler},
    {.id = "togglePageView", .title = "Toggle Page View", .key = Cmd | Shift | Qt::Key_R, .menu = format,
     .binding = inText(A::togglePageView), .toolbarItem = T::togglePageView},
    {.id = "insertImage", .title = "Insert Image…", .key = Cmd | Shift | Qt::Key_I, .menu = format,
     .startsGroup = true},
    {.id = "insertPageBreak", .title = "Insert Page Break", .key = Cmd | Qt::Key_Return, .menu = format,
     .binding = inText(A::insertPageBreak)},
    {.id = "insertTable", .title = "Insert Table…", .key = Cmd | Opt | Shift | Qt::Key_T, .menu = format},
    {.id = "insertShape", .title = "Insert Shape…", .key = Cmd | Opt | Shift | Qt::Key_8, .menu = format},

    // View.
    {.id = "toggleBinder", .title = "Toggle Left Pane", .key = Cmd | Qt::Key_Backslash, .menu = view,
     .binding = bound(A::toggleBinder), .toolbarItem = T::toggleBinder},
    {.id = "toggleInspector", .title = "Toggle Right Pane", .key = Cmd | Opt | Qt::Key_Backslash, .menu = view,
     .binding = bound(A::toggleInspector), .toolbarItem = T::toggleInspector},
    {.id = "customizeToolbar", .title = "Customize Toolbar…", .menu = view},
    {.id = "focusBinder", .title = "Jump to Binder", .key = Cmd | Opt | Qt::Key_B, .menu = view,
     .binding = bound(A::focusBinder)},
    {.id = "shareNote", .title = "Share Note…", .key = Cmd | Opt | Qt::Key_S, .menu = view, .startsGroup = true,
     .binding = bound(A::shareNote)},
    {.id = "iconsAndTitles", .title = "Icons and Titles…", .menu = view, .toolbarItem = T::iconsAndTitles},
    // The toolbar's own commands, so that each has a menu item and a key slot.
    {.id = "teleprompter", .title = "Teleprompter", .menu = view, .startsGroup = true, .toolbarItem = T::teleprompter},
    {.id = "dictation", .title = "Dictation", .menu = view, .toolbarItem = T::dictation},
    {.id = "binderQuickSettings", .title = "Binder Quick Settings", .menu = view, .startsGroup = true,
     .toolbarItem = T::binderQuickSettings},
    {.id = "editorQuickSettings", .title = "Main Editor Quick Settings", .menu = view,
     .toolbarItem = T::editorQuickSettings},
    {.id = "inspectorQuickSettings", .title = "Inspector Quick Settings", .menu = view,
     .toolbarItem = T::inspectorQuickSettings},

    // Headings.
    {.id = "heading1", .title = "Heading 1", .key = Cmd | Qt::Key_1, .menu = headings, .binding = inText(A::heading1)},
    {.id = "heading2", .title = "Heading 2", .key = Cmd | Qt::Key_2, .menu = headings, .binding = inText(A::heading2)},
    {.id = "heading3", .title = "Heading 3", .key = Cmd | Qt::Key_3, .menu = headings, .binding = inText(A::heading3)},
    {.id = "heading4", .title = "Heading 4", .key = Cmd | Qt::Key_4, .menu = headings, .binding = inText(A::heading4)},
    {.id = "heading5", .title = "Heading 5", .key = Cmd | Qt::Key_5, .menu = headings, .binding = inText(A::heading5)},
    {.id = "heading6", .title = "Heading 6", .key = Cmd | Qt::Key_6, .menu = headings, .binding = inText(A::heading6)},

    // Transform.
    {.id = "makeUppercase", .title = "Make Uppercase", .key = Cmd | Opt | Qt::Key_U, .menu = transform,
     .binding = inText(A::makeUppercase)},
    {.id = "makeLowercase", .title = "Make Lowercase", .key = Cmd | Opt | Qt::Key_L, .menu = transform,
     .binding = inText(A::makeLowercase)},
    {.id = "capitalize", .title = "Capitalize", .key = Cmd | Opt | Qt::Key_C, .menu = transform,
     .binding = inText(A::capitalize)},

    // Insert ▸ Chart.
    {.id = "insertBarChart", .title = "Bar", .menu = insertChart},
    {.id = "insertLineChart", .title = "Line", .menu = insertChart},
    {.id = "insertPieChart", .title = "Pie", .menu = insertChart},
    {.id = "insertDonutChart", .title = "Donut", .menu = insertChart},

    // Help.
    {.id = "helpGuide", .title = "Quillstead Help", .menu = help},
    {.id = "helpCharts", .title = "Charts and Graphs Guide", .menu = help},
    {.id = "helpSupport", .title = "Quillstead Support", .menu = help},
    {.id = "helpPrivacy", .title = "Privacy Policy", .menu = help, .startsGroup = true},

    // Toolbar items only.
    {.id = "mainBack", .title = "Back", .toolbarItem = T::mainBack},
    {.id = "mainForward", .title = "Forward", .toolbarItem = T::mainForward},
};

} // namespace

std::span<const CommandDeclaration> all()
{
    return declarations;
}

// Gives null for an unknown id, since QHash::value() returns a default-made pointer when the key
// is missing, so callers have to test the result. The match is exact, case included: bold is
// found, Bold is not.
const CommandDeclaration *find(QStringView id)
{
    // Built once, on the first call; the language makes that initialisation thread-safe, and the
    // index is only read afterwards.
    static const QHash<QString, const CommandDeclaration *> byID = [] {
        QHash<QString, const CommandDeclaration *> table;
        // The loop variable must be a reference: with a copy, the stored address would point at a
        // local that is gone after the step. A repeated id would replace the earlier row.
        for (const CommandDeclaration &declaration : declarations)
            table.insert(QString::fromLatin1(declaration.id), &declaration);
        return table;
    }();
    return byID.value(id.toString());
}

// Returns a reference, so unlike find() it cannot report that nothing matched. An action may be
// passed only if some row's binding names it; a new ShortcutAction therefore needs a row before
// anything asks for it.
const CommandDeclaration &forAction(ShortcutAction action)
{
    static const auto byAction = [] {
        // The action's number is the index, which needs the enumerators to run from 0 to caseCount
        // - 1. The braces set every slot to null before the rows fill in theirs.
        std::array<const CommandDeclaration *, ShortcutActions::caseCount> table{};
        for (const CommandDeclaration &declaration : declarations) {
            // Rows without a binding, such as cut or insertTable, get no slot. Rows with listed
            // false do, so settings and saveDocument can be looked up although the pane does not
            // list them. If two rows named the same action, the later would win.
            if (declaration.binding)
                table[size_t(declaration.binding->action)] = &declaration;
        }
        return table;
    }();
    return *byAction[size_t(action)];
}

// Gives null for an item that no row names. Unlike the indexes above, it stops at the first match,
// so with a repeated item the earlier row would win.
const CommandDeclaration *forToolbarItem(MainToolbarItemID item)
{
    for (const CommandDeclaration &declaration : declarations) {
        // An empty optional never equals a value, so rows without a toolbar item are passed over.
        if (declaration.toolbarItem == item)
            return &declaration;
    }
    return nullptr;
}

// Looks the title up at each call, so a translator installed later takes effect the next time the
// title is asked for. Without a translation the table's text comes back unchanged. The pane's own
// title in the binding plays no part here.
QString title(const CommandDeclaration &declaration)
{
    return QCoreApplication::translate("Commands", declaration.title);
}

} // namespace CommandDeclarations
