#pragma once

#include "App/AppEnvironment.h"
#include "App/SceneWindow.h"

class CommandRegistry;

// The main document window: the window of the main scene, carrying the
// application's menu bar. Each time it comes on screen it hands its
// window-opening action to both window bridges, and it opens the main and
// settings windows when the command bus asks for them.
class MainDocumentWindow final : public SceneWindow {
    Q_OBJECT
public:
    MainDocumentWindow(const AppEnvironment &environment, const CommandRegistry &commands, const QString &value,
                       QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppEnvironment m_environment;
};
