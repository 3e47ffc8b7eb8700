/*
 * Turns a command id, such as "bold", into a post on the default NotificationCenter. One fixed
 * table pairs each id with a notification name and its user info, and the lookup, the id list and
 * the post all read it, so they agree on which commands exist. Nothing here performs a command: an
 * id missing from the table is reported back to the caller, and a known one is handed on to
 * whoever observes its name.
 */
#include "CommandPosts.h"

#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"

#include <QHash>

namespace CommandPosts {

namespace {

// Built on the first call and not changed after, so an iterator from one call can be compared with
// one from the next, as the lookups below do with constFind() and constEnd(). Being a
// function-local static, it is built by one thread even if several ask at once.
const QHash<QString, CommandPost> &posts()
{
    namespace E = AppCommandEvents;
    namespace F = EditorFormatNotifications;
    // The four chart commands share one notification name and differ only in user info:
    // chart("bar") gives insertChart with chartKind set to "bar".
    const auto chart = [](const char *kind) {
        return CommandPost{E::insertChart, {{E::UserInfoKey::chartKind, QString::fromLatin1(kind)}}};
    };
    // Keys must be unique, since a hash keeps one entry per key. Values may repeat: projectSearch
    // and findInBinder post the same name, so an observer cannot tell which was chosen. An empty
    // {} means no user info, while insertTable carries 3 rows and 3 columns.
    static const QHash<QString, CommandPost> table = {
        {QStringLiteral("newWindow"), {E::openMainDocumentWindow, {}}},
        {QStringLiteral("newRogueEditor"), {E::openRogueEditor, {}}},
        {QStringLiteral("newNote"), {E::newNote, {}}},
        {QStringLiteral("newNoteFromTemplate"), {E::newNoteFromTemplate, {}}},
        {QStringLiteral("newFolder"), {E::newFolder, {}}},
        {QStringLiteral("newProject"), {E::newProject, {}}},
        {QStringLiteral("showProjects"), {E::showProjects, {}}},
        {QStringLiteral("showInFinder"), {E::openNotesLibrary, {}}},
        {QStringLiteral("saveDocument"), {E::saveDocument, {}}},
        {QStringLiteral("saveAsTemplate"), {E::saveCurrentNoteAsTemplate, {}}},
        {QStringLiteral("exportPDF"), {E::exportCurrentNoteAsPDF, {}}},
        {QStringLiteral("exportPlainText"), {E::exportCurrentNoteAsPlainText, {}}},
        {QStringLiteral("exportMarkdown"), {E::exportCurrentNoteAsMarkdown, {}}},
        {QStringLiteral("printDocument"), {E::printCurrentNote, {}}},
        {QStringLiteral("versionHistory"), {E::openVersionHistoryFolder, {}}},
        {QStringLiteral("openQuillClipboard"), {E::openQuillClipboard, {}}},
        {QStringLiteral("openBrainMap"), {E::openBrainMap, {}}},
        {QStringLiteral("projectSearch"), {E::projectSearch, {}}},
        {QStringLiteral("findInBinder"), {E::projectSearch, {}}},
        {QStringLiteral("findInNote"), {E::toggleDocumentFind, {}}},
        {QStringLiteral("insertEditLink"), {E::insertEditLink, {}}},
        {QStringLiteral("linkSelectionToNote"), {E::linkSelectionToNote, {}}},
        {QStringLiteral("colorRing"), {E::showColorRing, {}}},
        {QStringLiteral("bulletRing"), {E::showBulletRing, {}}},
        // Without a target note the editor applies these to the active text view.
        {QStringLiteral("bold"), {F::bold, {}}},
        {QStringLiteral("italic"), {F::italic, {}}},
        {QStringLiteral("underline"), {F::underline, {}}},
        {QStringLiteral("strikethrough"), {F::strikethrough, {}}},
        {QStringLiteral("toggleFormattingBar"), {E::toggleFormattingBar, {}}},
        {QStringLiteral("toggleRuler"), {E::toggleRuler, {}}},
        {QStringLiteral("togglePageView"), {E::togglePageView, {}}},
        {QStringLiteral("insertImage"), {E::insertImage, {}}},
        {QStringLiteral("insertPageBreak"), {E::insertPageBreak, {}}},
        {QStringLiteral("insertTable"),
         {E::insertTable, {{E::UserInfoKey::tableRows, 3}, {E::UserInfoKey::tableCols, 3}}}},
        {QStringLiteral("insertShape"), {E::openShapePicker, {}}},
        {QStringLiteral("toggleBinder"), {E::toggleBinder, {}}},
        {QStringLiteral("toggleInspector"), {E::toggleInspector, {}}},
        {QStringLiteral("customizeToolbar"), {E::customizeMainToolbar, {}}},
        {QStringLiteral("focusBinder"), {E::focusBinder, {}}},
        {QStringLiteral("shareNote"), {E::shareCurrentNote, {}}},
        {QStringLiteral("iconsAndTitles"), {E::openIconsAndTitles, {}}},
        {QStringLiteral("heading1"), {E::applyHeading1, {}}},
        {QStringLiteral("heading2"), {E::applyHeading2, {}}},
        {QStringLiteral("heading3"), {E::applyHeading3, {}}},
        {QStringLiteral("heading4"), {E::applyHeading4, {}}},
        {QStringLiteral("heading5"), {E::applyHeading5, {}}},
        {QStringLiteral("heading6"), {E::applyHeading6, {}}},
        {QStringLiteral("makeUppercase"), {E::makeUppercase, {}}},
        {QStringLiteral("makeLowercase"), {E::makeLowercase, {}}},
        {QStringLiteral("capitalize"), {E::capitalize, {}}},
        {QStringLiteral("insertBarChart"), chart("bar")},
        {QStringLiteral("insertLineChart"), chart("line")},
        {QStringLiteral("insertPieChart"), chart("pie")},
        {QStringLiteral("insertDonutChart"), chart("donut")},
        {QStringLiteral("mainBack"), {E::mainEditorBack, {}}},
        {QStringLiteral("mainForward"), {E::mainEditorForward, {}}},
        // The teleprompter's commands are answered where the workspace observes them.
        {QStringLiteral("teleprompter"), {E::toggleTeleprompter, {}}},
        {QStringLiteral("dictation"), {E::toggleDictation, {}}},
    };
    return table;
}

} // namespace

// Hands out a copy of the entry, so a caller may alter the user info without touching the table;
// an unknown id gives nullopt.
std::optional<CommandPost> forCommand(const QString &id)
{
    const auto found = posts().constFind(id);
    return found == posts().constEnd() ? std::nullopt : std::optional(*found);
}

QStringList commandIDs()
{
    return posts().keys();
}

// True means that the id was found and its post made, not that an observer acted on it. An unknown
// id returns before the thread check, so only a real post has to come from the main thread.
bool post(const QString &id)
{
    const auto found = posts().constFind(id);
    if (found == posts().constEnd())
        return false;
    assertMainThread();
    NotificationCenter::defaultCenter().post(found->name, nullptr, found->userInfo);
    return true;
}

} // namespace CommandPosts
