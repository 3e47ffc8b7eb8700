#pragma once

#include <QString>

class AppState;
class MainToolbarStore;
class QAction;
class QMenu;
class QWidget;
class QuillsteadToolbarActionTarget;
class TeleprompterController;
struct TeleprompterFile;

// The menus behind the main toolbar's Import, Share / Export and Google
// Drive items and its context menu. Each call builds a new menu whose titles
// and enabled states follow the selection, library and preferences of the
// moment; entries post command-bus names.
class MainToolbarMenus {
public:
    static inline const QString driveAccountKey = QStringLiteral("settings.integrations.googleDrive.connectedAccountEmail");
    static inline const QString driveLastExportKey = QStringLiteral("settings.integrations.googleDrive.lastExportWebURL");

    // The teleprompter may be absent; the target must outlive the menus.
    MainToolbarMenus(AppState &appState, TeleprompterController *teleprompter, MainToolbarStore &toolbarStore,
                     QuillsteadToolbarActionTarget &target);

    QMenu *buildImportMenu(QWidget *parent) const;
    QMenu *buildShareExportMenu(QWidget *parent) const;
    QMenu *buildGoogleDriveMenu(QWidget *parent) const;
    QMenu *buildTeleprompterRecentsMenu(bool includeCustomize, QWidget *parent) const;
    QMenu *buildToolbarContextMenu(QWidget *parent) const;

    // The title of the file's note, or "Missing Note" when the project lacks it.
    QString resolvedMenuTitle(const TeleprompterFile &file) const;
    // A note title as one line of menu text: "&" kept literal, line breaks
    // folded, at most 80 characters.
    static QString menuText(const QString &title);
    // Posts the open-file command when the entry carries a file UUID.
    static void openTeleprompterRecentFile(const QAction *entry);

private:
    void addCustomizeEntry(QMenu *menu) const;
    void addSelectedNoteToTeleprompter() const;

    AppState &m_appState;
    TeleprompterController *m_teleprompter;
    MainToolbarStore &m_toolbarStore;
    QuillsteadToolbarActionTarget &m_target;
};
