#include "QuillsteadApp.h"

#include "App/AppHelpCommands.h"
#include "App/LazyStandardIconStyle.h"
#include "App/MainDocumentWindow.h"
#include "App/QuillsteadAppDelegate.h"
#include "App/QuillsteadDefaultsMigration.h"
#include "App/SceneDefinition.h"
#include "App/SceneWindow.h"
#include "App/SettingsWindowCommandBridge.h"
#include "App/ShortcutCenter.h"
#include "App/StandardCommands.h"
#include "App/WindowRegistry.h"
#include "Integrations/KeychainSecretStore.h"
#include "Integrations/NetworkServices.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Platform/ApplicationTermination.h"
#include "Platform/BundleInfo.h"
#include "Platform/FileLocations.h"
#include "Utilities/Process/FontConfigurationPreload.h"
#include "Platform/MainThread.h"
#include "Platform/SingleInstanceGuard.h"
#include "Platform/SystemSymbolIcons.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"
#include "Platform/Widgets/DialogUserInteraction.h"
#include "Platform/Widgets/FocusChain.h"
#include "Platform/Widgets/PopupAccessibility.h"
#include "Platform/Widgets/WindowOrdering.h"
#include "State/Settings/SettingsKeyRegistry.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/Appearance/AppearanceThemeLibrary.h"
#include "State/Appearance/AppearanceSettingsKeys.h"
#include "State/Commands/MainToolbarStore.h"
#include "State/QuickSettings/QuickSettingsController.h"
#include "State/Teleprompter/TeleprompterController.h"
#include "State/Workspace/Search/QuillsteadProjectSearchModel.h"
#include "State/Panes/SplitPaneLayoutModel.h"
#include "Views/BrainMap/BrainMapWindowView.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Window/ApplicationThemePalette.h"
#include "Views/Window/LegibleControlStyle.h"
#include "Views/Window/IconsAndTitles/IconsAndTitlesView.h"
#include "Views/Window/KeyboardFocusRing.h"
#include "Views/Window/QuillClipboard/QuillClipboardView.h"
#include "Views/Window/RogueEditor/RogueEditorWindowView.h"
#include "Views/Window/SceneIdentifiers.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <utility>

QuillsteadApp::QuillsteadApp(QObject *parent) : QObject(parent)
{
    assertMainThread();
    LazyStandardIconStyle::installOnApplication();
    LegibleControlStyle::installOnApplication();
    KeyboardFocusRing::install();
    FocusChain::keepFocusInView();
    for (const StartUpStep &step : startUpSequence())
        (this->*step.run)();
    // Before any window: every window is built in the theme's look.
    m_themePalette = new ApplicationThemePalette(AppearanceThemeLibrary::shared(), UserDefaults::standard(), this);

    m_windows = new WindowRegistry(scenes(), this);
    // Bridges keep this action for the life of the process.
    m_openWindow = [windows = QPointer<WindowRegistry>(m_windows)](const QString &sceneID,
                                                                   const std::optional<QString> &value) {
        if (windows)
            windows->open(sceneID, value);
    };
    StandardCommands::registerCommands(m_commands, m_openWindow);
    m_commands.addPostingCommands();
    // The toolbar's quick-settings bubbles, from the menu or a key.
    for (const auto &bubble : {std::pair{"binderQuickSettings", QuickSettingsPane::binder},
                               std::pair{"editorQuickSettings", QuickSettingsPane::editor},
                               std::pair{"inspectorQuickSettings", QuickSettingsPane::inspector}}) {
        const QuickSettingsPane pane = bubble.second;
        m_commands.add(QString::fromLatin1(bubble.first), [this, pane] { environment().quickSettings->togglePane(pane); });
    }
    AppHelpCommands::registerCommands(m_commands);
}

QuillsteadApp::~QuillsteadApp()
{
    // The windows still open go before the stores they were given, and the
    // network services before the secret store they were made with (a member,
    // which would otherwise go before the app's children).
    delete m_windows;
    if (m_environment)
        delete std::exchange(m_environment->network, nullptr);
}

// Each later step may read what an earlier one wrote: the theme library sees
// the preferences carried over, and every store made afterwards reads the
// cleared pane locks.
const std::vector<QuillsteadApp::StartUpStep> &QuillsteadApp::startUpSequence()
{
    static const std::vector<StartUpStep> steps{
        {"installDelegate", &QuillsteadApp::installDelegate},
        {"migrateEarlierPreferences", &QuillsteadApp::migrateEarlierPreferences},
        {"createThemeLibrary", &QuillsteadApp::createThemeLibrary},
        {"migrateLegacyAppearanceKeys", &QuillsteadApp::migrateLegacyAppearanceKeys},
        {"startShortcutCentre", &QuillsteadApp::startShortcutCentre},
        {"clearPaneLocks", &QuillsteadApp::clearPaneLocks},
    };
    return steps;
}

QStringList QuillsteadApp::startUpStepNames()
{
    QStringList names;
    for (const StartUpStep &step : startUpSequence())
        names.append(QString::fromLatin1(step.name));
    return names;
}

void QuillsteadApp::installDelegate()
{
    m_delegate = new QuillsteadAppDelegate(this);
}

void QuillsteadApp::migrateEarlierPreferences()
{
    // Before anything reads a preference: the theme library and every store
    // made later see what was carried over.
    QuillsteadDefaultsMigration::migrateFromLegacyBundleIfNeeded(UserDefaults::standard());
}

void QuillsteadApp::createThemeLibrary()
{
    // Its first load into empty preferences applies the default look, so
    // nothing may write a preference before this step.
    AppearanceThemeLibrary::shared();
}

void QuillsteadApp::migrateLegacyAppearanceKeys()
{
    AppearanceSettingsKeys::migrateFromLegacyIfNeeded();
}

void QuillsteadApp::startShortcutCentre()
{
    // Stays installed for the life of the process.
    ShortcutCenter::shared().start();
}

void QuillsteadApp::clearPaneLocks()
{
    // Pane locks never survive a restart; every store made later reads false.
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setBool(SettingsKeyRegistry::binderLocked, false);
    defaults.setBool(SettingsKeyRegistry::editorLocked, false);
    defaults.setBool(SettingsKeyRegistry::inspectorLocked, false);
}

const AppEnvironment &QuillsteadApp::environment()
{
    assertMainThread();
    if (!m_environment) {
        m_environment.emplace();
        m_environment->openWindow = m_openWindow;
        // Runs the workspace start-up: the first window finds the projects
        // browser or the last project already in place.
        m_environment->appState = new AppState(this);
        m_environment->projectSearch = new QuillsteadProjectSearchModel(this);
        m_environment->paneLayout = new SplitPaneLayoutModel(this);
        m_environment->quickSettings = new QuickSettingsController(this);
        m_environment->teleprompter = new TeleprompterController(this);
        m_environment->toolbarStore = new MainToolbarStore(nullptr, this);
        m_secretStore = std::make_unique<KeychainSecretStore>();
        // Loads its library on first use: not before the first paint.
        m_environment->network = new NetworkServices({m_secretStore.get(), {}}, this);
        // Fronting the settings window activates the application with it.
        m_environment->teleprompter->setOpenSettingsWindowAction(
            [] { SettingsWindowCommandBridge::shared().openSettingsWindow(); });
    }
    return *m_environment;
}

SceneWindow *QuillsteadApp::showInitialWindows()
{
    return m_windows->open(SceneIdentifiers::mainDocument);
}

std::vector<SceneDefinition> QuillsteadApp::scenes()
{
    using Kind = SceneDefinition::Kind;
    // A window around the root view built for its value; the view takes the
    // workspace store from the environment.
    const auto rooted = [](const QString &sceneID, std::function<QWidget *(const QString &, QWidget *)> makeRoot) {
        return [sceneID, makeRoot = std::move(makeRoot)](const QString &value) {
            auto *window = new SceneWindow(sceneID, value);
            window->setCentralWidget(makeRoot(value, window));
            return window;
        };
    };
    const auto iconsAndTitles = rooted(SceneIdentifiers::iconsAndTitles, [this](const QString &, QWidget *window) {
        return new IconsAndTitlesView(environment().appState, window);
    });
    const auto quillClipboard = rooted(SceneIdentifiers::quillClipboard, [this](const QString &, QWidget *window) {
        return new QuillClipboardView(environment().appState, window);
    });
    const auto rogueEditor = rooted(SceneIdentifiers::rogueEditor, [this](const QString &value, QWidget *window) {
        return new RogueEditorWindowView(environment().appState, value, window);
    });
    const auto settings = rooted(SceneIdentifiers::settings, [this](const QString &, QWidget *window) {
        return new SettingsView(SettingsPaneStores{environment().appState, environment().teleprompter, environment().toolbarStore}, window);
    });
    const auto brainMap = rooted(SceneIdentifiers::brainMap, [this](const QString &, QWidget *window) {
        return new BrainMapWindowView(environment().appState, window);
    });
    return {
        {SceneIdentifiers::mainDocument, QStringLiteral("Quillstead"), Kind::WindowGroup,
         AppCommandEvents::mainDocumentWindowDefaultInstanceID, WindowIdentifiers::mainDocumentWindow, QSize(1320, 820),
         [this](const QString &value) { return new MainDocumentWindow(environment(), m_commands, value); }},
        {SceneIdentifiers::settings, tr("Settings"), Kind::SingleWindow, std::nullopt,
         WindowIdentifiers::settingsWindow, QSize(960, 720), settings, true},
        {SceneIdentifiers::iconsAndTitles, tr("Icons and Titles"), Kind::SingleWindow, std::nullopt,
         SceneIdentifiers::iconsAndTitles, std::nullopt, iconsAndTitles, true},
        {SceneIdentifiers::quillClipboard, tr("Quill Clipboard"), Kind::SingleWindow, std::nullopt,
         SceneIdentifiers::quillClipboard, QSize(620, 420), quillClipboard, true},
        {SceneIdentifiers::rogueEditor, tr("Doduz Arazuz"), Kind::WindowGroup, std::nullopt,
         SceneIdentifiers::rogueEditor, QSize(820, 760), rogueEditor},
        {SceneIdentifiers::brainMap, tr("Brain Map"), Kind::SingleWindow, std::nullopt, SceneIdentifiers::brainMap,
         QSize(1480, 960), brainMap, true},
    };
}

int QuillsteadApp::main(int argc, char *argv[])
{
    // Declared first, so gone last: closing its font database ends the font
    // configuration, which the read ahead must have finished building.
    std::optional<QApplication> application;
    FontConfigurationPreload fonts;
    application.emplace(argc, argv);
    PopupAccessibility::install();
    QApplication::setApplicationName(QStringLiteral("Quillstead"));
    QApplication::setOrganizationDomain(QStringLiteral("quillstead.app"));
    QApplication::setApplicationVersion(BundleInfo::shortVersion());

    // A second launch on the same data asks the running instance to reopen its main window.
    SingleInstanceGuard guard(QStringLiteral("com.quillstead.mac"),
                              {FileLocations::currentApplicationSupportDirectory(),
                               ProjectLibraryController::projectsDirectoryURL()});
    if (!guard.acquire())
        return 0;
    // Read beside the building of the first window, whose tiles draw symbols.
    SystemSymbolIcons::loadThemeAhead();

    DialogUserInteraction dialogs;
    UserInteraction::setCurrent(&dialogs);
    int code = 0;
    {
        QuillsteadApp app;
        QObject::connect(&guard, &SingleInstanceGuard::reopenRequested, &app, [&app] {
            const QList<QWidget *> windows = WindowOrdering::applicationWindows();
            const bool anyOnScreen = std::any_of(windows.begin(), windows.end(), WindowOrdering::isOnScreen);
            app.delegate().applicationShouldHandleReopen(anyOnScreen);
        });
        // The first window measures text: the font configuration it needs is
        // the one being read ahead, or it would build another of its own.
        fonts.wait();
        dialogs.setFallbackParent(app.showInitialWindows());
        code = QApplication::exec();
    }
    UserInteraction::setCurrent(nullptr);
    // Work still running beside the main thread (an export laying out text)
    // uses the application's fonts: the process ends before they go.
    ApplicationTermination::exitIfWorkRemains(code);
    return code;
}
