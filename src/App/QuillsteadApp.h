#pragma once

#include "App/AppEnvironment.h"
#include "App/CommandRegistry.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class ApplicationThemePalette;
class QuillsteadAppDelegate;
class SecretStore;
class SceneWindow;
class WindowRegistry;
struct SceneDefinition;

// The application object. Building it runs the start-up steps, before any
// window exists; it then owns the long-lived stores, declares the window
// scenes and the menu commands, and opens the first window.
class QuillsteadApp final : public QObject {
    Q_OBJECT
public:
    // Needs a running QApplication.
    explicit QuillsteadApp(QObject *parent = nullptr);
    ~QuillsteadApp() override;

    // The process: one instance per user, then the application object and the
    // event loop until the application quits.
    static int main(int argc, char *argv[]);

    QuillsteadAppDelegate &delegate() const { return *m_delegate; }
    WindowRegistry &windows() const { return *m_windows; }
    const CommandRegistry &commands() const { return m_commands; }

    // The start-up steps the constructor runs, in their order.
    static QStringList startUpStepNames();

    // The stores every window receives; made on the first call.
    const AppEnvironment &environment();

    // What the toolkit does at launch: open the main document window.
    SceneWindow *showInitialWindows();

private:
    struct StartUpStep {
        const char *name;
        void (QuillsteadApp::*run)();
    };
    static const std::vector<StartUpStep> &startUpSequence();

    // The start-up steps, before any window or store exists.
    void installDelegate();
    void migrateEarlierPreferences();
    void createThemeLibrary();
    void migrateLegacyAppearanceKeys();
    void startShortcutCentre();
    void clearPaneLocks();

    std::vector<SceneDefinition> scenes();

    QuillsteadAppDelegate *m_delegate = nullptr;
    std::optional<AppEnvironment> m_environment;
    WindowRegistry *m_windows = nullptr;
    ApplicationThemePalette *m_themePalette = nullptr;
    OpenWindowAction m_openWindow;
    CommandRegistry m_commands;
    // Outlives the Drive service made with it: the destructor deletes that first.
    std::unique_ptr<SecretStore> m_secretStore;
};
