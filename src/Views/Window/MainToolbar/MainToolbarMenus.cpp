/*
 * Turns the app state of the moment into QMenu objects. File-local helpers add one entry each and
 * wire its trigger to a notification or a declared command, and the build methods take the
 * selected note, the stored Drive preferences or the teleprompter library and set titles and
 * enabled states from them. Nothing here updates a menu once it is returned, so a caller that
 * wants current states has to build again. Posting entries carry copies of what they send, while
 * the Customize and add-to-teleprompter entries reach back to the action target and to this object
 * when triggered.
 */
#include "MainToolbarMenus.h"

#include "QuillsteadToolbarActionTarget.h"

#include "Models/Commands/CommandDeclarations.h"
#include "Models/Commands/MainToolbarRegistry.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/Commands/MainToolbarStore.h"
#include "State/Teleprompter/TeleprompterController.h"
#include "Views/Commands/CommandPosts.h"

#include <QMenu>

namespace {

// Counted before ampersands are doubled, so it limits what the reader sees rather than the length
// of the stored string.
constexpr int maximumMenuTitleLength = 80;

// The handler copies the name and payload, so neither has to outlive this call. The entry is its
// own connection context, which ends the connection when the entry is deleted.
QAction *addPosting(QMenu *menu, const QString &title, const QString &name, bool enabled = true,
                    const QVariantMap &userInfo = {})
{
    QAction *entry = menu->addAction(title);
    entry->setEnabled(enabled);
    QObject::connect(entry, &QAction::triggered, entry,
                     [name, userInfo] { NotificationCenter::defaultCenter().post(name, nullptr, userInfo); });
    return entry;
}

// A declared command's item, with its menu title unless `title` is given.
QAction *addCommand(QMenu *menu, const char *id, bool enabled, const QString &title = {})
{
    const QString command = QString::fromLatin1(id);
    // The id must name a declared command, because the title lookup dereferences what it finds.
    QAction *entry = menu->addAction(title.isEmpty() ? CommandDeclarations::title(*CommandDeclarations::find(command))
                                                     : title);
    entry->setEnabled(enabled);
    QObject::connect(entry, &QAction::triggered, entry, [command] { CommandPosts::post(command); });
    return entry;
}

// Surrounding whitespace is dropped, so a stored value made of blanks alone counts as unset in the
// callers' isEmpty checks.
QString trimmedPreference(const QString &key)
{
    return UserDefaults::standard().stringValue(key, QString()).trimmed();
}

} // namespace

MainToolbarMenus::MainToolbarMenus(AppState &appState, TeleprompterController *teleprompter,
                                   MainToolbarStore &toolbarStore, QuillsteadToolbarActionTarget &target)
    : m_appState(appState), m_teleprompter(teleprompter), m_toolbarStore(toolbarStore), m_target(target)
{
}

void MainToolbarMenus::addCustomizeEntry(QMenu *menu) const
{
    // The handler copies a pointer to the target instead of capturing this object, and the target
    // as context ends the connection when it is destroyed.
    QAction *entry = menu->addAction(QStringLiteral("Customize Toolbar…"));
    QuillsteadToolbarActionTarget *target = &m_target;
    QObject::connect(entry, &QAction::triggered, target, [target] { target->customizeToolbar(); });
}

QMenu *MainToolbarMenus::buildImportMenu(QWidget *parent) const
{
    auto *menu = new QMenu(QStringLiteral("Import"), parent);
    // The three import entries post the same name; the kind in the payload is all that tells them
    // apart.
    const QString &kind = AppCommandEvents::UserInfoKey::kind;
    addPosting(menu, QStringLiteral("Import from Clipboard…"), AppCommandEvents::openEditorImport, true,
               {{kind, QStringLiteral("clipboard")}});
    addPosting(menu, QStringLiteral("Open File…"), AppCommandEvents::openEditorImport, true, {{kind, QStringLiteral("file")}});
    addPosting(menu, QStringLiteral("Import PDF…"), AppCommandEvents::openEditorImport, true, {{kind, QStringLiteral("pdf")}});
    menu->addSeparator();
    addCustomizeEntry(menu);
    return menu;
}

QMenu *MainToolbarMenus::buildShareExportMenu(QWidget *parent) const
{
    auto *menu = new QMenu(QStringLiteral("Share / Export"), parent);
    const std::optional<NoteRecord> note = m_appState.selectedNote();
    const bool hasNote = note.has_value();
    // The record may be read only after hasNote, as there is none without a selection.
    const bool isPDF = hasNote && note->isEmbeddedPDF();
    addCommand(menu, "shareNote", hasNote);
    menu->addSeparator();
    // An empty title makes addCommand fall back to the declared one, so only an embedded PDF gets
    // the annotated wording.
    addCommand(menu, "exportPDF", hasNote, isPDF ? QStringLiteral("Export Annotated PDF…") : QString());
    // Markdown and plain text are off for an embedded PDF, while sharing, PDF export and printing
    // stay on. With no note selected all five are off.
    addCommand(menu, "exportMarkdown", hasNote && !isPDF);
    addCommand(menu, "exportPlainText", hasNote && !isPDF);
    menu->addSeparator();
    addCommand(menu, "printDocument", hasNote);
    addCommand(menu, "showInFinder", true, QStringLiteral("Show Project in File Manager…"));
    menu->addSeparator();
    addCustomizeEntry(menu);
    return menu;
}

QMenu *MainToolbarMenus::buildGoogleDriveMenu(QWidget *parent) const
{
    auto *menu = new QMenu(QStringLiteral("Google Drive"), parent);
    const QString account = trimmedPreference(driveAccountKey);
    // The stored account name is the only test of being connected. It decides between the account
    // line and the sign-in entry, gates both exports, and adds the Disconnect entry at the end.
    const bool connected = !account.isEmpty();
    const std::optional<NoteRecord> note = m_appState.selectedNote();
    if (connected)
        menu->addAction(menuText(QStringLiteral("Connected as ") + account))->setEnabled(false);
    else
        addPosting(menu, QStringLiteral("Sign In with Google"), AppCommandEvents::googleDriveSignIn);
    menu->addSeparator();
    addPosting(menu, QStringLiteral("Import from Google Drive…"), AppCommandEvents::googleDriveImport);
    addPosting(menu, QStringLiteral("Export Current Note…"), AppCommandEvents::googleDriveExportCurrentNote,
               connected && note.has_value());
    // An embedded PDF enables this entry and the note export above it, since that one asks only
    // for a connection and a selection.
    addPosting(menu, QStringLiteral("Export Current PDF…"), AppCommandEvents::googleDriveExportCurrentPDF,
               connected && note && note->isEmbeddedPDF());
    if (!trimmedPreference(driveLastExportKey).isEmpty())
        addPosting(menu, QStringLiteral("Open Last Export in Google Drive"), AppCommandEvents::googleDriveOpenLastExport);
    menu->addSeparator();
    addPosting(menu, QStringLiteral("Google Drive Settings…"), AppCommandEvents::googleDriveSettings);
    if (connected) {
        menu->addSeparator();
        addPosting(menu, QStringLiteral("Disconnect Google Account"), AppCommandEvents::googleDriveDisconnect);
    }
    menu->addSeparator();
    addCustomizeEntry(menu);
    return menu;
}

QMenu *MainToolbarMenus::buildTeleprompterRecentsMenu(bool includeCustomize, QWidget *parent) const
{
    auto *menu = new QMenu(QStringLiteral("Teleprompter"), parent);
    const std::optional<NoteRecord> note = m_appState.selectedNote();
    const QString addTitle = note ? QStringLiteral("Add \"") + note->titleForList() + QLatin1Char('"')
                                  : QStringLiteral("Add Selected Note to Teleprompter");
    QAction *add = menu->addAction(menuText(addTitle));
    // Off without a note or a teleprompter, and also when the library already has a file for this
    // note, so the menu does not offer the same note twice.
    add->setEnabled(note && m_teleprompter && !m_teleprompter->fileForNoteID(note->id));
    // The handler calls back into this object, which must therefore still exist while the menu is
    // in use.
    QObject::connect(add, &QAction::triggered, add, [this] { addSelectedNoteToTeleprompter(); });
    menu->addSeparator();

    const QList<TeleprompterFile> files =
        m_teleprompter ? m_teleprompter->library().orderedByRecency() : QList<TeleprompterFile>();
    if (files.isEmpty())
        menu->addAction(QStringLiteral("No Teleprompter Files"))->setEnabled(false);
    for (const TeleprompterFile &file : files) {
        QAction *entry = menu->addAction(menuText(resolvedMenuTitle(file)));
        // The id is stored with its own type, because openTeleprompterRecentFile compares the
        // metatype and would turn away an id stored as text.
        entry->setData(QVariant::fromValue(file.id));
        QObject::connect(entry, &QAction::triggered, entry, [entry] { openTeleprompterRecentFile(entry); });
    }
    menu->addSeparator();
    addPosting(menu, QStringLiteral("Manage Teleprompter Files…"), AppCommandEvents::openTeleprompterSettings);
    if (includeCustomize) {
        menu->addSeparator();
        addCustomizeEntry(menu);
    }
    return menu;
}

QMenu *MainToolbarMenus::buildToolbarContextMenu(QWidget *parent) const
{
    auto *menu = new QMenu(QStringLiteral("Toolbar"), parent);
    // The submenu is built without its Customize entry, since this menu adds one of its own at the
    // end. It is parented to the menu and so is deleted with it.
    if (m_toolbarStore.configuration().items.contains(MainToolbarItemID::teleprompter)) {
        QMenu *recents = buildTeleprompterRecentsMenu(false, menu);
        menu->addMenu(recents);
        menu->addSeparator();
    }
    addCustomizeEntry(menu);
    return menu;
}

QString MainToolbarMenus::resolvedMenuTitle(const TeleprompterFile &file) const
{
    // Matching is by note id, so a renamed note shows its present title. The search walks all
    // notes for each file listed.
    for (const NoteRecord &note : m_appState.notes()) {
        if (note.id == file.noteID)
            return note.titleForList();
    }
    return QStringLiteral("Missing Note");
}

QString MainToolbarMenus::menuText(const QString &title)
{
    QString line = title;
    // Each break character becomes one space, so a carriage return followed by a line feed leaves
    // two.
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QChar::LineSeparator, QLatin1Char(' '));
    line.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    line.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // Cutting comes before the ampersands are doubled. A title of 100 characters keeps its first
    // 79 and gains the ellipsis, which makes 80; cutting after the doubling could split a pair and
    // leave a lone ampersand that Qt would read as a shortcut mark.
    if (line.size() > maximumMenuTitleLength)
        line = line.left(maximumMenuTitleLength - 1) + QChar(0x2026);
    line.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return line;
}

void MainToolbarMenus::openTeleprompterRecentFile(const QAction *entry)
{
    const QVariant data = entry->data();
    // Entries without data, with data of another type or with a null id post nothing.
    if (data.metaType() != QMetaType::fromType<QUuid>() || data.value<QUuid>().isNull())
        return;
    NotificationCenter::defaultCenter().post(AppCommandEvents::openTeleprompterFile, nullptr,
                                             {{AppCommandEvents::UserInfoKey::teleprompterFileID, data}});
}

void MainToolbarMenus::addSelectedNoteToTeleprompter() const
{
    // The selection is read again when the entry is triggered, so the note added is the one
    // selected then, even if the menu's title was made for another.
    const std::optional<NoteRecord> note = m_appState.selectedNote();
    if (note && m_teleprompter)
        m_teleprompter->addFile(note->id, 100);
}
