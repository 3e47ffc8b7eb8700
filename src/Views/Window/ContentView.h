#pragma once

#include "Views/Window/MainWindowStores.h"

#include <QColor>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <utility>

class MainWindowCommandDispatcher;
class NoteOutputActions;
class QuickSettingsOverlay;
class ProjectSearchResultsPanel;
class QuillsteadRootSplitContainer;
class QuillsteadToolbarConfigurator;
class QuillsteadSplitViewController;
class SavedToast;
class WorkspaceStatePersistence;

// The workspace of the open project inside a main document window: the
// shield and backdrop behind the three-pane split view, with the "Saved"
// toast and the project search results over it. It keeps the project's
// workspace-state file in step and performs the command bus's workspace
// commands while it is on screen. A new one is made each time the window
// switches from the projects browser.
class ContentView final : public QWidget {
    Q_OBJECT
public:
    explicit ContentView(MainWindowStores stores, QWidget *parent = nullptr);
    ~ContentView() override;

    QuillsteadSplitViewController *splitController() const;
    MainWindowCommandDispatcher *dispatcher() const { return m_dispatcher; }
    NoteOutputActions *outputActions() const { return m_outputActions; }
    WorkspaceStatePersistence *persistence() const { return m_persistence; }
    SavedToast *savedToast() const { return m_savedToast; }
    // Over the workspace; absent without the quick-settings stores.
    QuickSettingsOverlay *quickSettingsOverlay() const { return m_quickSettingsOverlay; }
    ProjectSearchResultsPanel *searchPanel() const { return m_searchPanel; }
    // The main toolbar's, when the window has a toolbar store.
    QuillsteadToolbarConfigurator *toolbarConfigurator() const { return m_toolbarConfigurator; }

    // The backdrop's two gradient colours from its stored components: equal
    // when the gradient is off.
    static std::pair<QColor, QColor> backdropColors(double red, double green, double blue, bool useGradient);
    // The window's minimum content size around the workspace.
    static QSize contentMinimumSize(double editorPageWidth);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyWindowMinimumSize();
    // The main toolbar's Teleprompter button and its menu of recent files.
    void observeTeleprompterCommands();
    void placeSavedToast();

    MainWindowStores m_stores;
    QuillsteadRootSplitContainer *m_splitContainer = nullptr;
    SavedToast *m_savedToast = nullptr;
    QuickSettingsOverlay *m_quickSettingsOverlay = nullptr;
    ProjectSearchResultsPanel *m_searchPanel = nullptr;
    MainWindowCommandDispatcher *m_dispatcher = nullptr;
    NoteOutputActions *m_outputActions = nullptr;
    WorkspaceStatePersistence *m_persistence = nullptr;
    QuillsteadToolbarConfigurator *m_toolbarConfigurator = nullptr;
};
