#pragma once

#include "Models/Store/Library/QuillProjectRecord.h"
#include "Views/Projects/ProjectTileGrid.h"
#include "Views/Window/OpenWindowAction.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppState;
class NewProjectSheet;
class ProjectTileModel;
class QListView;
class QMenu;
class QToolButton;
class WelcomeToQuillsteadSheet;

// The main window's content while no workspace is shown: every project of
// the library as a tile, with the new-project tile first. Opens, creates,
// customises, reveals and trashes projects through the workspace store, and
// greets a first launch with the welcome sheet. Holds only presentation
// state and three preferences.
class ProjectsBrowserView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int railWidth = 192;

    ProjectsBrowserView(AppState *appState, OpenWindowAction openWindow, QWidget *parent = nullptr);
    ~ProjectsBrowserView() override;

    std::optional<QUuid> selectedProjectID() const { return m_selectedProjectID; }
    ProjectTileGrid *projectGrid() const { return m_grid; }
    ProjectTileModel *tileModel() const { return m_model; }
    QToolButton *optionsButton() const { return m_optionsButton; }
    // The sheets while they are up.
    NewProjectSheet *createSheet() const;
    WelcomeToQuillsteadSheet *welcomeSheet() const;

    // The tile actions.
    void presentCreateSheet();
    void selectProject(const QUuid &id);
    void confirmAndOpenProject(const QuillProjectRecord &project);
    void openProjectCustomization(const QUuid &id);
    void showInfo(const QuillProjectRecord &project);
    // What the new-project sheet confirms: false when the project could not
    // be created, after telling the user why.
    bool createProjectAndQueueCustomization(const QString &name);
    void createStarterProjectFromWelcome();
    void showBlankProjectFromWelcome();

    // The starter note's text.
    static QString starterBody();
    // The project's entries of the tile context menu, in order.
    QMenu *contextMenu(const QuillProjectRecord &project);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildFrostedField();
    QWidget *buildLeftRail();
    QWidget *buildBottomActionRow();
    void setSelectedProjectID(const std::optional<QUuid> &id);
    void keepHighlightValid();
    void presentWelcomeSheet();
    void dismissWelcome();
    void createSheetClosed();

    QPointer<AppState> m_appState;
    OpenWindowAction m_openWindow;
    ProjectTileModel *m_model = nullptr;
    ProjectTileGrid *m_grid = nullptr;
    QToolButton *m_optionsButton = nullptr;
    QWidget *m_frostedField = nullptr;
    QPointer<NewProjectSheet> m_createSheet;
    QPointer<WelcomeToQuillsteadSheet> m_welcomeSheet;
    std::optional<QUuid> m_selectedProjectID;
    std::optional<QUuid> m_pendingProjectCustomizationID;
    bool m_appeared = false;
};
