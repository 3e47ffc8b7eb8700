#pragma once

#include "App/AppEnvironment.h"
#include "App/SceneWindow.h"

#include <QPointer>

class CommandRegistry;
class WindowFrameAutosave;

// The main document window: the window of the main scene, carrying the
// application's menu bar. Each time it comes on screen it hands its
// window-opening action to both window bridges, and it opens the main and
// settings windows when the command bus asks for them. The first main
// window open keeps its frame under "Quillstead.MainWindow" and opens at the
// frame kept last. Quit works while a sheet of the window is up, which
// blocks the menu bar.
class MainDocumentWindow final : public SceneWindow {
    Q_OBJECT
public:
    static inline const QString frameAutosaveName = QStringLiteral("Quillstead.MainWindow");

    MainDocumentWindow(const AppEnvironment &environment, const CommandRegistry &commands, const QString &value,
                       QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    // When the run ends with this window and edits could not be saved, the
    // user chooses: save again, quit and lose them, or keep the window.
    void closeEvent(QCloseEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    bool mayEndWithUnsavedChanges();

    AppEnvironment m_environment;
    const CommandRegistry &m_commands;
    bool m_shownBefore = false;
    QPointer<WindowFrameAutosave> m_frameAutosave;
};
