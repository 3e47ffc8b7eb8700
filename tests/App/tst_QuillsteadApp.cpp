/*
 * Launches the application inside the test process and checks what start-up leaves in the
 * preferences, which windows the registry opens and reuses, and how posted commands and a reopen
 * request bring windows back. Except for the module test, which runs a probe program as a child
 * process, each test builds its own app on the stack, so the windows and stores end with that
 * test's scope. What outlives a test is process-wide: the standard preferences, the notification
 * centre, the main window bridge and Qt's list of top-level widgets. The preferences are therefore
 * reset before each test, and windows and pending openings are cleared after it. Anything a launch
 * is meant to find must be written before the app is constructed, because the constructor runs the
 * start-up steps.
 */
#include "support/PdfFixtures.h"
#include "support/TestEnvironment.h"

#include "App/MainWindowCommandBridge.h"
#include "App/QuillsteadApp.h"
#include "App/QuillsteadAppDelegate.h"
#include "App/QuillsteadDefaultsMigration.h"
#include "App/SceneWindow.h"
#include "App/WindowRegistry.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Appearance/AppearanceThemeLibrary.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Window/SceneIdentifiers.h"

#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QProcess>

#include <sys/stat.h>

namespace {

// Hidden windows count too, since Qt lists every top-level widget whether shown or not. A window
// that has been closed but not yet deleted is therefore still counted, so callers first wait for
// the old one to be gone, or retry the count.
int windowsNamed(const QString &objectName)
{
    int count = 0;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *window : windows)
        count += window->isWindow() && window->objectName() == objectName ? 1 : 0;
    return count;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() before and cleanup()
// after each one, and again for each row that a matching _data slot supplies. Moving a slot
// therefore changes what state it finds.
class QuillsteadAppTest : public QObject {
    Q_OBJECT
private slots:
    // Past the first-launch welcome, whose sheet would take the activation.
    void init()
    {
        TestEnvironment::instance().resetDefaults().setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"),
                                                            true);
    }

    // Runs after the test function has returned, so the app it built on its stack is already
    // destroyed, even when a check failed halfway. The window list is a copy, so closing windows
    // does not disturb the loop.
    void cleanup()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows)
            window->close();
        // Ordinary event processing can leave deleteLater() requests pending outside a running
        // event loop, so they are delivered by type here. A window left waiting would still be
        // listed in the next test, and two of the tests require that list to be empty. The wait
        // below is for the same reason: the bridge is shared, and an opening still under way would
        // carry over.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(!MainWindowCommandBridge::shared().isOpeningMainWindow());
    }

    // Seeds the preferences as an earlier run would have left them, lets the constructor do its
    // work, then reads them back. The list of step names is compared whole, so adding, renaming or
    // reordering a step fails here.
    void startUpClearsPaneLocksAndCarriesOverAppearance()
    {
        UserDefaults &defaults = UserDefaults::standard();
        const QStringList locks = {QStringLiteral("settings.layout.lock.binder"),
                                   QStringLiteral("settings.layout.lock.editor"),
                                   QStringLiteral("settings.layout.lock.inspector")};
        for (const QString &key : locks)
            defaults.setBool(key, true);
        // One opacity for the whole window, under the older key. It must come out as 0.6 under the
        // editor's own key. That works only while the theme step, which runs earlier, leaves that
        // key unset; on a first launch the same key ends up at 1.0 instead.
        defaults.setDouble(QStringLiteral("settings.appearance.quill.opacity"), 0.6);

        // The steps keep their order as the later services fill them in.
        QCOMPARE(QuillsteadApp::startUpStepNames(),
                 (QStringList{QStringLiteral("installDelegate"), QStringLiteral("migrateEarlierPreferences"),
                              QStringLiteral("createThemeLibrary"), QStringLiteral("migrateLegacyAppearanceKeys"),
                              QStringLiteral("startShortcutCentre"), QStringLiteral("clearPaneLocks")}));
        QuillsteadApp app;

        // The locks have to be stored as false. An empty optional does not equal one holding
        // false, so a launch that left no value to read would fail here.
        for (const QString &key : locks)
            QCOMPARE(defaults.boolValue(key), std::optional<bool>(false));
        QCOMPARE(defaults.doubleValue(QStringLiteral("settings.appearance.quill.opacity.editor")),
                 std::optional<double>(0.6));
        // Nothing opens before the toolkit asks for the first window.
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // Nothing may write a preference before the theme library loads, or the
    // first launch would not count as fresh.
    void firstLaunchOpensInTheSignatureDarkLook()
    {
        // Resets a second time to drop the welcome flag that init() stored, because even that one
        // value would be a preference written before the theme library loads.
        UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
        QuillsteadApp app;

        QCOMPARE(defaults.stringValue(QStringLiteral("appearance.themes.activeID")),
                 std::optional<QString>(QStringLiteral("C18D4B1A-3B4C-45C1-81EE-76DF05F74090")));
        QCOMPARE(defaults.stringValue(QStringLiteral("appearance.themes.activeMode")),
                 std::optional<QString>(QStringLiteral("Dark")));
        // The red channel is 13 of 255, about 0.051. QCOMPARE allows a small tolerance for plain
        // doubles, but optionals are compared with ==, so the stored number has to read back
        // exactly.
        QCOMPARE(defaults.doubleValue(QStringLiteral("settings.appearance.editor.background.red")),
                 std::optional<double>(0x0D / 255.0));
        // The applied theme wrote the pane opacities, so the legacy step stops.
        QCOMPARE(defaults.doubleValue(QStringLiteral("settings.appearance.quill.opacity.editor")),
                 std::optional<double>(1.0));
        QCOMPARE(AppearanceThemeLibrary::shared().themeBundles().size(), 2);
    }

    // The earlier product's preferences file as a FIFO without a writer, or
    // past the bound: launch reads none of it and still opens the window.
    void launchSkipsAnUnusableEarlierPreferencesFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << QStringLiteral("fifo");
        QTest::newRow("oversized") << QStringLiteral("oversized");
    }

    // Puts an unusable file exactly where the migration looks, then launches. Reaching the checks
    // at all is part of the test for the FIFO row, as a launch that waited on the file would hang.
    void launchSkipsAnUnusableEarlierPreferencesFile()
    {
        QFETCH(QString, kind);
        const QString legacy = UserDefaults::domainFilePath(QuillsteadDefaultsMigration::legacyDomainName);
        QDir().mkpath(QFileInfo(legacy).path());
        // Clears what an earlier, interrupted run may have left: mkfifo() fails when the path
        // already exists, and a leftover FIFO would block the plain open in the other row.
        QFile::remove(legacy);
        if (kind == QStringLiteral("fifo")) {
            // Opening a FIFO for reading normally blocks until some process opens it for writing,
            // and here none does.
            QCOMPARE(::mkfifo(QFile::encodeName(legacy).constData(), 0600), 0);
        } else {
            QFile file(legacy);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file starts with a recognisable font size, so a launch that took values from it
            // could be noticed by that key. Resizing then extends it to exactly one byte past the
            // limit without writing the padding out.
            QVERIFY(file.write("{\"settings.editor.fontSize\": 30, \"pad\": \"") > 0);
            QVERIFY(file.resize(UserDefaults::maxFileBytes + 1));
        }
        QuillsteadApp app;
        QVERIFY(!UserDefaults::standard().contains(QStringLiteral("settings.editor.fontSize")));
        SceneWindow *window = app.showInitialWindows();
        QVERIFY(window && window->isVisible());
        // Removing succeeds only if the file is still there, so this also checks that the launch
        // left it in place. It keeps the file away from later tests as well.
        QVERIFY(QFile::remove(legacy));
    }

    void launchOpensTheMainDocumentWindow()
    {
        QuillsteadApp app;
        SceneWindow *window = app.showInitialWindows();
        QVERIFY(window);
        QCOMPARE(window->objectName(), QStringLiteral("Quillstead.MainDocumentWindow"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Quillstead"));
        QCOMPARE(window->size(), QSize(1320, 820));
        QCOMPARE(window->sceneValue(), AppCommandEvents::mainDocumentWindowDefaultInstanceID);
        QVERIFY(window->isVisible());
        QVERIFY(!window->menuBar()->actions().isEmpty());
        // Activation is granted by the window system some time after the window is shown, so it is
        // waited for, while the name, size and visibility above must hold at once.
        QTRY_COMPARE(QApplication::activeWindow(), window);
    }

    void scenesOpenOnceAndComeForward_data()
    {
        QTest::addColumn<QString>("sceneID");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size"); // invalid: sized from its content

        QTest::newRow("main") << SceneIdentifiers::mainDocument << QStringLiteral("Quillstead.MainDocumentWindow")
                              << QStringLiteral("Quillstead") << QSize(1320, 820);
        QTest::newRow("settings") << SceneIdentifiers::settings << QStringLiteral("Quillstead.SettingsWindow")
                                  << QStringLiteral("Settings") << QSize(960, 720);
        QTest::newRow("icons and titles") << SceneIdentifiers::iconsAndTitles << QStringLiteral("iconsAndTitles")
                                          << QStringLiteral("Icons and Titles") << QSize();
        QTest::newRow("clipboard pad") << SceneIdentifiers::quillClipboard << QStringLiteral("quillClipboard")
                                       << QStringLiteral("Quill Clipboard") << QSize(620, 420);
        QTest::newRow("brain map") << SceneIdentifiers::brainMap << QStringLiteral("brainMap")
                                   << QStringLiteral("Brain Map") << QSize(1480, 960);
    }

    // Takes each scene through its whole life: opened, covered by another window, minimised, asked
    // for again, closed and opened anew. The scene's ID alone is passed to open(), so the registry
    // has to settle on the same window value each time for the second request to find the first
    // window.
    void scenesOpenOnceAndComeForward()
    {
        QFETCH(QString, sceneID);
        QFETCH(QString, objectName);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        QuillsteadApp app;
        WindowRegistry &registry = app.windows();

        SceneWindow *window = registry.open(sceneID);
        QVERIFY(window);
        QCOMPARE(window->objectName(), objectName);
        QCOMPARE(window->windowTitle(), title);
        if (size.isValid())
            QCOMPARE(window->size(), size);
        QTRY_COMPARE(QApplication::activeWindow(), window);

        // Asked again while hidden behind another window or minimised, the same
        // window comes forward.
        SceneWindow *other = registry.open(sceneID == SceneIdentifiers::brainMap ? SceneIdentifiers::settings
                                                                                 : SceneIdentifiers::brainMap);
        // The other window must really be active first; otherwise the later check that this one
        // became active could pass without anything having changed. The brain map plays that part,
        // except in its own row, where the settings window does.
        QTRY_COMPARE(QApplication::activeWindow(), other);
        window->showMinimized();
        // The same pointer must come back and the window must already be restored when open()
        // returns. Only the activation is given time.
        QCOMPARE(registry.open(sceneID), window);
        QVERIFY(!window->isMinimized());
        QTRY_COMPARE(QApplication::activeWindow(), window);
        QCOMPARE(windowsNamed(objectName), 1);

        // A closed window is gone; opening again makes a new one.
        const QString value = window->sceneValue();
        // The value is copied before closing because the window is deleted afterwards. The guarded
        // pointer turns null at that deletion, and waiting for it keeps the old window out of the
        // final count. The registry must by then have dropped its entry as well.
        QPointer<SceneWindow> closed = window;
        window->close();
        QTRY_VERIFY(closed.isNull());
        QCOMPARE(registry.window(sceneID, value), nullptr);
        QVERIFY(registry.open(sceneID));
        QCOMPARE(windowsNamed(objectName), 1);
    }

    // Leaving the value out and passing the default one must lead to the same entry; otherwise a
    // launch and a later command could each open a main window.
    void mainDocumentOpensOneWindowForTheDefaultValue()
    {
        QuillsteadApp app;
        SceneWindow *first = app.windows().open(SceneIdentifiers::mainDocument);
        SceneWindow *second = app.windows().open(SceneIdentifiers::mainDocument,
                                                 AppCommandEvents::mainDocumentWindowDefaultInstanceID);
        QCOMPARE(second, first);
        QCOMPARE(windowsNamed(QStringLiteral("Quillstead.MainDocumentWindow")), 1);
    }

    // Windows of this scene are told apart by their value: asking for "A" twice gives one window,
    // while "A", "B" and two requests without a value make four in all.
    void floatingEditorsOpenOnePerWindowID()
    {
        QuillsteadApp app;
        WindowRegistry &registry = app.windows();
        SceneWindow *a = registry.open(SceneIdentifiers::rogueEditor, QStringLiteral("A"));
        SceneWindow *b = registry.open(SceneIdentifiers::rogueEditor, QStringLiteral("B"));
        QVERIFY(a && b && a != b);
        QCOMPARE(registry.open(SceneIdentifiers::rogueEditor, QStringLiteral("A")), a);
        QCOMPARE(a->windowTitle(), QStringLiteral("Doduz Arazuz"));
        QCOMPARE(a->size(), QSize(820, 760));

        // Without a value each window gets a fresh UUID of its own.
        SceneWindow *c = registry.open(SceneIdentifiers::rogueEditor);
        SceneWindow *d = registry.open(SceneIdentifiers::rogueEditor);
        QVERIFY(c != d);
        // Text that is not a UUID parses to a null one, so the null check covers the format.
        // Writing the parsed UUID out again then pins the spelling: upper case, without braces.
        // Lookups go by this text, so the spelling matters.
        const QUuid id = QUuid::fromString(c->sceneValue());
        QVERIFY(!id.isNull());
        QCOMPARE(c->sceneValue(), id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(registry.window(SceneIdentifiers::rogueEditor, c->sceneValue()), c);
        QCOMPARE(windowsNamed(QStringLiteral("rogueEditor")), 4);
    }

    // Windows left open (a test stopped early) go with the app, before the
    // stores they hold: none paints or asks for the update check after them.
    void windowsLeftOpenGoWithTheApp()
    {
        // The guarded pointers are declared outside the block so that they can be read after the
        // app is destroyed at its end. They are checked without waiting, so the windows have to be
        // deleted by the app's destructor itself, not by a later turn of the event loop.
        QPointer<SceneWindow> main;
        QPointer<SceneWindow> settings;
        {
            QuillsteadApp app;
            main = app.showInitialWindows();
            settings = app.windows().open(SceneIdentifiers::settings);
            QVERIFY(main && settings);
        }
        QVERIFY(main.isNull());
        QVERIFY(settings.isNull());
    }

    void unknownSceneOpensNothing()
    {
        QuillsteadApp app;
        QCOMPARE(app.windows().open(QStringLiteral("noSuchScene")), nullptr);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // Posts the same notifications a menu command would rely on and lets the app react. The
    // settings window is active when the second one is posted, so the main window becoming active
    // shows that it was brought forward.
    void commandBusOpensMainAndSettingsWindows()
    {
        QuillsteadApp app;
        SceneWindow *main = app.showInitialWindows();
        auto &center = NotificationCenter::defaultCenter();

        center.post(AppCommandEvents::openSettingsWindow);
        QTRY_VERIFY(app.windows().window(SceneIdentifiers::settings));
        QTRY_COMPARE(QApplication::activeWindow(), app.windows().window(SceneIdentifiers::settings));
        // The settings window holds the settings view, held to its minimum size.
        SceneWindow *settings = app.windows().window(SceneIdentifiers::settings);
        QVERIFY(settings->findChild<SettingsView *>());
        QTRY_COMPARE(settings->minimumSize(), QSize(760, 560));

        // "New Window" finds the one main window and brings it forward.
        center.post(AppCommandEvents::openMainDocumentWindow);
        QTRY_COMPARE(QApplication::activeWindow(), main);
        QCOMPARE(windowsNamed(QStringLiteral("Quillstead.MainDocumentWindow")), 1);
    }

    // File > New Window from the window left open brings the closed main
    // window back.
    void newWindowAfterTheMainWindowWasClosed()
    {
        QuillsteadApp app;
        QPointer<SceneWindow> main = app.showInitialWindows();
        // Opened before the main window closes, so the app is not left without a window in
        // between.
        app.windows().open(SceneIdentifiers::brainMap);
        main->close();
        QTRY_VERIFY(main.isNull());

        NotificationCenter::defaultCenter().post(AppCommandEvents::openMainDocumentWindow);
        QTRY_VERIFY(app.windows().window(SceneIdentifiers::mainDocument,
                                         AppCommandEvents::mainDocumentWindowDefaultInstanceID));
        QTRY_COMPARE(windowsNamed(QStringLiteral("Quillstead.MainDocumentWindow")), 1);
        // Waited for while the app still exists, since cleanup() runs only after it has been
        // destroyed.
        QTRY_VERIFY(!MainWindowCommandBridge::shared().isOpeningMainWindow());
    }

    void reopenAfterTheMainWindowWasClosed()
    {
        QuillsteadApp app;
        QPointer<SceneWindow> main = app.showInitialWindows();
        app.windows().open(SceneIdentifiers::brainMap);
        main->close();
        QTRY_VERIFY(main.isNull());

        // The second launch's request: the window comes back through the
        // action the main window handed over when it was shown.
        QVERIFY(app.delegate().applicationShouldHandleReopen(true));
        // Looked up straight after the call without waiting, so the reopen request has to create
        // the window before it returns. The posted command in the test above is given time to do
        // so.
        SceneWindow *reopened = app.windows().window(SceneIdentifiers::mainDocument,
                                                     AppCommandEvents::mainDocumentWindowDefaultInstanceID);
        QVERIFY(reopened);
        QTRY_COMPARE(QApplication::activeWindow(), reopened);
        QTRY_VERIFY(!MainWindowCommandBridge::shared().isOpeningMainWindow());
    }

    // PDF support, printing, the keyring and the network code (Drive, the
    // update check) are loaded on first use, from the app's own folder only.
    // A copy of the program away from it finds none: each says why, and the
    // program goes on.
    void pdfPrintKeyringAndNetworkLoadOnFirstUseFromTheAppsFolder()
    {
        QTemporaryDir dir;
        const QString pdfPath = dir.filePath(QStringLiteral("two pages.pdf"));
        QVERIFY(PdfFixtures::writePdf(pdfPath, 2));
        QString diagnostics;
        // Each run is a fresh process, so nothing loaded by this test program can count as loaded
        // in the probe. A run that fails or exceeds two minutes returns a single "failed: " line,
        // which makes the checks below fail and print the reason. The diagnostics are overwritten
        // by each run, so the checks at the end read those of the second.
        const auto run = [&pdfPath, &diagnostics](const QString &program) {
            QProcess probe;
            probe.start(program, {pdfPath});
            const bool finished = probe.waitForFinished(120000);
            diagnostics = QString::fromUtf8(probe.readAllStandardError());
            return finished && probe.exitCode() == 0 ? QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n')
                                                     : QStringList{QStringLiteral("failed: ") + probe.errorString()};
        };
        const QString inPlace = QCoreApplication::applicationDirPath() + QStringLiteral("/module_probe");
        const QStringList loaded = run(inPlace);
        // On a list, contains() matches whole entries, so each line must be exactly this text.
        // Most parts are checked before, during and after their first use, to show that the use
        // itself did the loading.
        QVERIFY2(loaded.contains(QStringLiteral("poppler before first use: not loaded")), qPrintable(loaded.join(u'|')));
        QVERIFY2(loaded.contains(QStringLiteral("engine: available")), qPrintable(loaded.join(u'|')));
        QVERIFY2(loaded.contains(QStringLiteral("opens: yes")), qPrintable(loaded.join(u'|')));
        QVERIFY2(loaded.contains(QStringLiteral("export: written")), qPrintable(loaded.join(u'|')));
        QVERIFY2(loaded.contains(QStringLiteral("reader: PaneReadOnlyPDFView")), qPrintable(loaded.join(u'|')));
        QVERIFY2(loaded.contains(QStringLiteral("print support before first use: not loaded")), qPrintable(loaded.join(u'|')));
        QVERIFY2(loaded.contains(QStringLiteral("print: cancelled")), qPrintable(loaded.join(u'|')));
        QVERIFY2(loaded.contains(QStringLiteral("print support after first use: loaded")), qPrintable(loaded.join(u'|')));
        QVERIFY2(loaded.contains(QStringLiteral("keyring before first use: not loaded")), qPrintable(loaded.join(u'|')));
        // Here the module does load and reports that no keyring service is running. The moved copy
        // below gives a different message, for a module file that is not there.
        QVERIFY2(loaded.contains(QStringLiteral("keyring: No desktop keyring (Secret Service) is running, so the "
                                                "Google Drive sign-in cannot be kept.")),
                 qPrintable(loaded.join(u'|')));
        QVERIFY2(loaded.contains(QStringLiteral("keyring after first use: loaded")), qPrintable(loaded.join(u'|')));
        QVERIFY2(loaded.contains(QStringLiteral("network before first use: not loaded")), qPrintable(loaded.join(u'|')));
        QVERIFY2(loaded.contains(QStringLiteral("drive: available")), qPrintable(loaded.join(u'|')));
        QVERIFY2(loaded.contains(QStringLiteral("update check: available")), qPrintable(loaded.join(u'|')));
        QVERIFY2(loaded.contains(QStringLiteral("network after first use: loaded")), qPrintable(loaded.join(u'|')));
        QVERIFY2(loaded.contains(QStringLiteral("spelling before first use: not loaded")), qPrintable(loaded.join(u'|')));
        QVERIFY2(loaded.contains(QStringLiteral("spelling: available")), qPrintable(loaded.join(u'|')));
        QVERIFY2(loaded.contains(QStringLiteral("spelling after first use: loaded")), qPrintable(loaded.join(u'|')));

        // The probe goes into a "bin" folder because the modules are looked for in
        // "lib/quillstead" beside it: a copy at <dir>/bin/module_probe names
        // <dir>/lib/quillstead/libquillstead_pdf.so. QFile::copy() keeps the permissions, so the
        // copy can still be run.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin")));
        const QString moved = dir.filePath(QStringLiteral("bin/module_probe"));
        QVERIFY(QFile::copy(inPlace, moved));
        const QStringList missing = run(moved);
        // The temporary folder may be reached through a symbolic link while the message names the
        // resolved path, so the expected text uses the canonical one. The same sentence must then
        // appear in three places: the loader's message, the reader and the export.
        const QString expected = QStringLiteral("Quillstead's PDF support could not be loaded. The file “%1” is missing.")
                                     .arg(QFileInfo(dir.path()).canonicalFilePath() +
                                          QStringLiteral("/lib/quillstead/libquillstead_pdf.so"));
        QVERIFY2(missing.contains(QStringLiteral("engine: missing")), qPrintable(missing.join(u'|')));
        QVERIFY2(missing.contains(QStringLiteral("message: ") + expected), qPrintable(missing.join(u'|')));
        QVERIFY2(missing.contains(QStringLiteral("reader says: ") + expected), qPrintable(missing.join(u'|')));
        // A PDF export without the module says why instead of writing a text layer that copies out wrong.
        QVERIFY2(missing.contains(QStringLiteral("export: ") + expected
                                  + QStringLiteral(" Without it, text copied from the PDF would not read as the note does.")),
                 qPrintable(missing.join(u'|')));
        const QString printMissing = QStringLiteral("print: Quillstead's print support could not be loaded. The file “%1” is missing.")
                                         .arg(QFileInfo(dir.path()).canonicalFilePath() +
                                              QStringLiteral("/lib/quillstead/libquillstead_print.so"));
        QVERIFY2(missing.contains(printMissing), qPrintable(missing.join(u'|')));
        QVERIFY2(missing.contains(QStringLiteral("print support after first use: not loaded")), qPrintable(missing.join(u'|')));
        const QString keyringMissing =
            QStringLiteral("keyring: Quillstead's keyring support could not be loaded. The file “%1” is missing.")
                .arg(QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/lib/quillstead/libquillstead_keychain.so"));
        QVERIFY2(missing.contains(keyringMissing), qPrintable(missing.join(u'|')));
        QVERIFY2(missing.contains(QStringLiteral("keyring after first use: not loaded")), qPrintable(missing.join(u'|')));
        const QString networkMissing =
            QStringLiteral("drive: Quillstead's network support could not be loaded. The file “%1” is missing.")
                .arg(QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/lib/quillstead/libquillstead_network.so"));
        QVERIFY2(missing.contains(networkMissing), qPrintable(missing.join(u'|')));
        QVERIFY2(missing.contains(QStringLiteral("update check: missing")), qPrintable(missing.join(u'|')));
        QVERIFY2(missing.contains(QStringLiteral("network after first use: not loaded")), qPrintable(missing.join(u'|')));
        QVERIFY2(missing.contains(QStringLiteral("spelling: missing")), qPrintable(missing.join(u'|')));
        QVERIFY2(missing.contains(QStringLiteral("spelling after first use: not loaded")), qPrintable(missing.join(u'|')));
        // Why each did not load is a diagnostic: on standard error, never
        // among the lines the program was asked for.
        QVERIFY2(diagnostics.contains(QStringLiteral("[Network support] did not load: The file “%1” is missing.\n")
                                          .arg(QFileInfo(dir.path()).canonicalFilePath()
                                               + QStringLiteral("/lib/quillstead/libquillstead_network.so"))),
                 qPrintable(diagnostics));
        QVERIFY2(diagnostics.contains(QStringLiteral("[Spelling] did not load: The file “%1” is missing.\n")
                                          .arg(QFileInfo(dir.path()).canonicalFilePath()
                                               + QStringLiteral("/lib/quillstead/libquillstead_spelling.so"))),
                 qPrintable(diagnostics));
        // The diagnostics above are one string, searched for a part of it. Here each output line
        // is searched in the same way, so the phrase may not appear even inside a longer line.
        for (const QString &line : missing)
            QVERIFY2(!line.contains(QStringLiteral("did not load")), qPrintable(line));
    }

    // Last: it leaves a frame stored for the main window.
    void mainWindowKeepsItsFrameAcrossLifetimes()
    {
        QuillsteadApp app;
        QPointer<SceneWindow> main = app.windows().open(SceneIdentifiers::mainDocument);
        // A size other than the default 1320 by 820, so a window that merely opened at its default
        // would not pass. The geometry is read back instead of reusing the numbers, as the window
        // may not have taken them exactly.
        main->setGeometry(QRect(60, 50, 1400, 900));
        const QRect kept = main->geometry();

        // Only the first main window claims the name: another one's frame is not kept.
        QPointer<SceneWindow> second = app.windows().open(SceneIdentifiers::mainDocument, QStringLiteral("second"));
        QVERIFY(second && second != main);
        // The second window gets a different frame and is closed after the main one. Had it stored
        // its frame too, that would be the last one written, and the reopened window would show
        // it.
        second->setGeometry(QRect(10, 10, 1100, 700));
        main->close();
        QTRY_VERIFY(main.isNull());
        second->close();
        QTRY_VERIFY(second.isNull());

        main = app.windows().open(SceneIdentifiers::mainDocument);
        QCOMPARE(main->geometry(), kept);
    }
};

// The test class is declared in this source file, so the code moc generates for it has to be
// included after the class is complete.
QUILLSTEAD_TEST_MAIN(QuillsteadAppTest)
#include "tst_QuillsteadApp.moc"
