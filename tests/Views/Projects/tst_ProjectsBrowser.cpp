/*
 * Drives the projects browser in a real window with simulated clicks, keys and accessibility
 * actions, then checks the tiles, the sheets, the stored settings and the painted pixels. A test
 * sets up projects and defaults first, builds a BrowserFixture on them, waits for its window to be
 * exposed and then acts on the view. Results are read back from the browser, from the AppState
 * behind it, from the scene IDs the fixture collects and from a RecordingUserInteraction that
 * notes alerts and confirmations. Effects that arrive through the event loop are awaited with the
 * QTRY macros, others are compared at once.
 */
#include "State/AppStateTestSupport.h"

#include "support/RecordingUserInteraction.h"

#include "App/AppHelpCommands.h"
#include "App/CommandRegistry.h"
#include "State/Workspace/AppState.h"
#include "Views/Window/AppHelpLinks.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Views/Projects/DamagedProjectFoldersView.h"
#include "Views/Projects/NewProjectSheet.h"
#include "Platform/Widgets/PopupAccessibility.h"
#include "Views/Projects/ProjectTileDelegate.h"
#include "Views/Projects/ProjectTileModel.h"
#include "Views/Projects/ProjectsBrowserView.h"
#include "Views/Projects/ProjectsWindowConfigurator.h"
#include "Views/Projects/WelcomeToQuillsteadSheet.h"
#include "Views/Window/SceneIdentifiers.h"
#include "Utilities/Painting/GlassPainter.h"
#include "Utilities/Painting/QuillPaneChrome.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSaveFile>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

using namespace AppStateTest;

// A main window showing the projects browser over the workspace store.
struct BrowserFixture {
    // Members are destroyed in reverse order, so the window and the browser inside it go first,
    // while the state and the scene list the browser refers to still exist. Keep both declared
    // above the window.
    AppState appState;
    QStringList openedScenes;
    QMainWindow window;
    // Owned by the window once it is the central widget, so the fixture must not delete it.
    ProjectsBrowserView *browser = nullptr;

    // The callback captures this and appends to openedScenes, so the fixture has to stay where it
    // was built. It drops the second argument and records only the scene ID, in the order of the
    // calls.
    BrowserFixture()
    {
        browser = new ProjectsBrowserView(&appState, [this](const QString &sceneID, const std::optional<QString> &) {
            openedScenes.append(sceneID);
        });
        window.setCentralWidget(browser);
        window.resize(1100, 760);
    }

    // Returns false if the window is not exposed before Qt Test's timeout, so callers wrap it in
    // QVERIFY. It may be called again after the window was hidden.
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    // Reads the display text from the model row by row, so the list shows the order of the tiles.
    // Row 0 is the new-project tile, which makes the first project row 1.
    QStringList tileTitles() const
    {
        QStringList titles;
        for (int row = 0; row < browser->tileModel()->rowCount(); ++row)
            titles.append(browser->tileModel()->index(row).data().toString());
        return titles;
    }
};

// The browser's backdrop drawn layer by layer: the locked glass, its tint,
// the diagonal shade, the card's lift and its glass surface.
void paintBackdropLayers(QPainter &painter, const QRect &window, const QRectF &card, const QPalette &palette)
{
    // The order of the calls below is part of the result, since later layers are translucent and
    // blend with what lies under them. Swapping two of them changes the colours that the browser
    // is compared with.
    QPainterPath whole;
    whole.addRect(QRectF(window));
    GlassPainter::paint(painter, whole, palette, 1.0);
    QColor tint = palette.color(QPalette::Window);
    // The palette's window colour is laid over the glass at 18 percent, so the light and dark test
    // rows give different backdrops from the same code.
    tint.setAlphaF(0.18f);
    painter.fillRect(QRectF(window), tint);
    // The shade runs from corner to corner and fades from 18 to 8 percent black, so the top left
    // ends up darker than the bottom right.
    QLinearGradient shade(window.topLeft(), window.bottomRight());
    shade.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.18f));
    shade.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.08f));
    painter.fillRect(window, shade);
    // One settings object shapes both the lift and the surface, so the two fills share the same
    // outline and corner radius.
    QuillPaneSurface::Settings settings;
    settings.paneOpacity = 0.96;
    settings.cornerRadius = 20;
    // Needed for the card's rounded corners. The fills before it cover the whole window rectangle
    // and have no curved edge.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(QuillPaneSurface::shape(settings).path(card), QColor::fromRgbF(1, 1, 1, 0.02f));
    QuillPaneSurface::paintBackground(painter, card, palette, settings, false);
}

// The largest difference of a channel between two images of one size, and where.
std::pair<int, QPoint> worstDifference(const QImage &a, const QImage &b)
{
    // Walks the images by the first one's width and height and reads pixels as QRgb, so both must
    // have the same size and a 32-bit format. Alpha is ignored. For (10, 20, 30) against (12, 20,
    // 29) the channel differences are 2, 0 and 1, so the pixel counts as 2.
    int worst = 0;
    QPoint at;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max({qAbs(qRed(p[x]) - qRed(q[x])), qAbs(qGreen(p[x]) - qGreen(q[x])),
                                    qAbs(qBlue(p[x]) - qBlue(q[x]))});
            // The strict comparison keeps the first pixel, from the top row down, that reaches the
            // largest difference. Identical images give 0 and the point (0, 0).
            if (d > worst) {
                worst = d;
                at = QPoint(x, y);
            }
        }
    }
    return {worst, at};
}

// Writes the image into a screenshots folder beside the test program. QSaveFile replaces an
// earlier picture only on commit, so a failed encoding leaves the old one in place. Failure is
// silent, because the pictures are for looking at and no check depends on them.
void savePng(const QImage &image, const QString &name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    QSaveFile file(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (file.open(QIODevice::WriteOnly) && image.save(&file, "PNG"))
        file.commit();
}

// Qt Test runs the private slots as tests, apart from init, which it calls before each test and
// each data row, and the slot ending in _data, which supplies the rows for the test of the same
// name.
class ProjectsBrowserTest : public QObject {
    Q_OBJECT
private slots:
    // The flag is written after the reset so that the reset cannot undo it. Tests about the
    // welcome remove the key again before they build their fixture.
    void init()
    {
        resetWorkspace();
        // Most tests start after the welcome.
        UserDefaults::standard().setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
    }

    void tilesFollowTheLibrary()
    {
        // The older project is made first, so the expected order below can't come from the order
        // of creation. The later date puts "Newer" ahead.
        makeProject(QStringLiteral("Older"), {}, at(1));
        const QuillProjectRecord newer = makeProject(QStringLiteral("Newer"), {}, at(5));
        BrowserFixture fixture;
        // Checks the model's signals and indexes while it changes and reports a breach as a
        // failure of this test. It lives until the end, so the removals below are covered too.
        QAbstractItemModelTester tester(fixture.browser->tileModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(fixture.show());
        QCOMPARE(fixture.tileTitles(), (QStringList{"New Project", "Newer", "Older"}));
        QCOMPARE(fixture.browser->selectedProjectID(), std::optional<QUuid>(newer.id));
        QVERIFY(fixture.browser->tileModel()->index(1).data(ProjectTileModel::HighlightedRole).toBool());

        // The highlight moves on when its project goes to the Trash.
        fixture.appState.moveProjectToTrash(newer.id);
        QCOMPARE(fixture.tileTitles(), (QStringList{"New Project", "Older"}));
        // Only one project is left, so the first in the list must be the one that took over the
        // highlight.
        QCOMPARE(fixture.browser->selectedProjectID(), std::optional<QUuid>(fixture.appState.projects().first().id));
        fixture.appState.moveProjectToTrash(fixture.appState.projects().first().id);
        // With no project left the selection is empty; it does not fall to the new-project tile.
        QCOMPARE(fixture.browser->selectedProjectID(), std::nullopt);
    }

    // The damaged folders list is made when a folder is found damaged, also
    // once the browser shows.
    void damagedFolderFoundLaterIsListed()
    {
        BrowserFixture fixture;
        QVERIFY(fixture.show());
        // Shows that the list is absent at first, so finding it later proves that the refresh made
        // it.
        QVERIFY(!fixture.browser->findChild<DamagedProjectFoldersView *>());
        const QString folder = ProjectLibraryController::projectsDirectoryURL() + QStringLiteral("/Broken");
        QVERIFY(QDir().mkpath(folder));
        QFile manifest(folder + QStringLiteral("/quillstead-project.json"));
        QVERIFY(manifest.open(QIODevice::WriteOnly));
        manifest.write("{ not json");
        // Closing flushes the text to disk before the refresh reads the manifest. The content is
        // cut-off JSON, which is what makes the folder count as damaged.
        manifest.close();
        fixture.appState.refreshProjects();
        auto *damaged = fixture.browser->findChild<DamagedProjectFoldersView *>();
        QVERIFY(damaged);
        QTRY_VERIFY(damaged->isVisible());
        const QList<QLabel *> labels = damaged->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel *label) {
            return label->isVisible() && label->accessibleName().endsWith(QLatin1String("Broken"));
        }));
    }

    void newProjectSheetCreatesAndOpens()
    {
        // Declared before the fixture, so it is destroyed after it and can still take calls while
        // the window closes.
        RecordingUserInteraction interaction;
        BrowserFixture fixture;
        QVERIFY(fixture.show());
        fixture.browser->presentCreateSheet();
        NewProjectSheet *sheet = fixture.browser->createSheet();
        QVERIFY(sheet);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(sheet->nameField()));
        QCOMPARE(sheet->nameField()->placeholderText(), QStringLiteral("Untitled Project"));
        // Blanks alone don't count as a name, so the button stays disabled.
        QTest::keyClicks(sheet->nameField(), QStringLiteral(" \t "));
        QVERIFY(!sheet->createButton()->isEnabled());
        // Return does nothing without a name, and accepts one.
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        QVERIFY(sheet->isVisible());
        QCOMPARE(fixture.appState.rootPresentationMode(), RootPresentationMode::projects);
        // The ampersand is shown, not taken for a mnemonic.
        QCOMPARE(sheet->createButton()->text(), QStringLiteral("Create && Customize"));
        QCOMPARE(sheet->createButton()->accessibleName(), QStringLiteral("Create & Customize"));
        // The surrounding spaces are trimmed on creation: the project is compared with "Novel"
        // below.
        sheet->nameField()->setText(QStringLiteral("  Novel  "));
        QVERIFY(sheet->createButton()->isEnabled());
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);

        // The editor mode and the new project are in place as soon as the key press returns. Only
        // the opening of the scene has to wait, because it follows the closing of the sheet.
        QCOMPARE(fixture.appState.rootPresentationMode(), RootPresentationMode::editor);
        QCOMPARE(fixture.appState.currentProject()->name, QStringLiteral("Novel"));
        QCOMPARE(fixture.appState.currentProject()->iconName, std::optional<QString>(QStringLiteral("sf:archivebox.fill")));
        // Closing the sheet opens the new project's icons and titles.
        QTRY_COMPARE(fixture.openedScenes, QStringList{SceneIdentifiers::iconsAndTitles});
        QCOMPARE(fixture.appState.iconsAndTitlesInitialTab(), std::optional<IconsTitlesTab>(IconsTitlesTab::icons));
        QVERIFY(interaction.alerts.isEmpty());
    }

    void failedCreationKeepsTheSheetAndSaysWhy()
    {
        RecordingUserInteraction interaction;
        BrowserFixture fixture;
        QVERIFY(fixture.show());
        // A file where the library folder should be.
        const QString library = TestEnvironment::instance().documents() + QStringLiteral("/Quillstead");
        // The folder has to go before a file can take its name. While that file stands, no project
        // folder can be made beneath the path, which forces the creation to fail.
        QDir(library).removeRecursively();
        QFile blocker(library);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        fixture.browser->presentCreateSheet();
        NewProjectSheet *sheet = fixture.browser->createSheet();
        sheet->nameField()->setText(QStringLiteral("Novel"));
        QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
        QCOMPARE(interaction.alerts.size(), 1);
        QCOMPARE(interaction.alerts.first().title, QStringLiteral("Could Not Create Project"));
        QVERIFY(!interaction.alerts.first().message.isEmpty());
        // After the failure the sheet stays open with the app still in the projects mode, so the
        // user can try again or cancel.
        QVERIFY(sheet->isVisible());
        QCOMPARE(fixture.appState.rootPresentationMode(), RootPresentationMode::projects);

        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        // The browser gives up its sheet through the event loop, so createSheet() is polled until
        // it returns null.
        QTRY_VERIFY(!fixture.browser->createSheet());
        QVERIFY(fixture.openedScenes.isEmpty());
        // Frees the name again, so the library folder can be created by the tests that follow.
        QFile::remove(library);
    }

    void openingAsksUnlessToldNotTo()
    {
        RecordingUserInteraction interaction;
        const QuillProjectRecord project = makeProject(QStringLiteral("Asked"));
        BrowserFixture fixture;
        QVERIFY(fixture.show());

        // The answer is no, but with the box for not asking again ticked. The two are independent:
        // the project stays closed, yet the setting is stored and governs the next attempt.
        interaction.confirmAnswer = false;
        interaction.suppressAnswer = true;
        fixture.browser->confirmAndOpenProject(project);
        QCOMPARE(interaction.confirmations.size(), 1);
        QCOMPARE(interaction.confirmations.first().title, QStringLiteral("Open Quillstead project?"));
        QCOMPARE(interaction.confirmations.first().message, QStringLiteral("Asked"));
        QCOMPARE(interaction.confirmations.first().confirmLabel, QStringLiteral("Open"));
        QCOMPARE(fixture.appState.rootPresentationMode(), RootPresentationMode::projects);
        QCOMPARE(UserDefaults::standard().boolValue(QStringLiteral("settings.projects.confirmBeforeOpen")), false);

        // The next double click opens at once.
        const QModelIndex tile = fixture.browser->tileModel()->indexOfProject(project.id);
        // visualRect is in viewport coordinates, so the clicks below go to the viewport and not to
        // the grid. The indexAt check makes sure the point hits the tile before anything is
        // concluded from the click.
        const QPoint centre = fixture.browser->projectGrid()->visualRect(tile).center();
        QCOMPARE(fixture.browser->projectGrid()->indexAt(centre), tile);
        // A double click is a click, then a second press that the system reports as such.
        QWidget *viewport = fixture.browser->projectGrid()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centre);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, centre);
        // Still the one confirmation from the declined attempt, so this opening did not ask.
        QCOMPARE(interaction.confirmations.size(), 1);
        QVERIFY(fixture.appState.currentProject());
        QCOMPARE(fixture.appState.currentProject()->id, project.id);
        QCOMPARE(fixture.appState.rootPresentationMode(), RootPresentationMode::editor);
    }

    void singleClickHighlightsATile()
    {
        // The clicked project is the older one, so it isn't the tile highlighted at the start and
        // the click has to change something.
        makeProject(QStringLiteral("First"), {}, at(5));
        const QuillProjectRecord second = makeProject(QStringLiteral("Second"), {}, at(1));
        BrowserFixture fixture;
        QVERIFY(fixture.show());
        QListView *grid = fixture.browser->projectGrid();
        const QRect tile = grid->visualRect(fixture.browser->tileModel()->indexOfProject(second.id));
        // Empty space inside the tile's outline counts.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, tile.topLeft() + QPoint(12, 12));
        // The browser and the app state each report a selection, and a click has to move both
        // together.
        QCOMPARE(fixture.browser->selectedProjectID(), std::optional<QUuid>(second.id));
        QCOMPARE(fixture.appState.selectedProjectID(), std::optional<QUuid>(second.id));
    }

    void contextMenuAndInfo()
    {
        RecordingUserInteraction interaction;
        // The name is padded to show that the info text trims it.
        const QuillProjectRecord project = makeProject(QStringLiteral("  Plain Name  "));
        BrowserFixture fixture;
        QVERIFY(fixture.show());
        // Builds the menu without popping it up, so its actions can be read directly. It is
        // deleted at the end of the test.
        QMenu *menu = fixture.browser->contextMenu(project);
        QStringList titles;
        for (QAction *action : menu->actions())
            titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        // "&&" shows one ampersand, not a mnemonic.
        QCOMPARE(titles, (QStringList{"Open", "Change Icon && Title…", "Show in File Manager", "Get Info", "-", "Move to Trash"}));

        fixture.browser->showInfo(project);
        QCOMPARE(interaction.alerts.first().title, QStringLiteral("Project Info"));
        const QStringList lines = interaction.alerts.first().message.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), QStringLiteral("Name: Plain Name"));
        QCOMPARE(lines.at(1), QStringLiteral("Location: ") + project.rootURL);
        // Only the labels of the two dates are compared, which keeps the check independent of how
        // dates are formatted.
        QVERIFY(lines.at(2).startsWith(QStringLiteral("Created: ")));
        QVERIFY(lines.at(3).startsWith(QStringLiteral("Modified: ")));
        delete menu;
    }

    void launchBehaviourIsStored()
    {
        BrowserFixture fixture;
        QVERIFY(fixture.show());
        // The launch choices are a submenu under the first action of the options menu, so an
        // action placed before it would break this lookup.
        QMenu *launch = fixture.browser->optionsButton()->menu()->actions().first()->menu();
        QStringList labels;
        for (QAction *action : launch->actions())
            labels.append(action->text());
        QCOMPARE(labels, (QStringList{"Launch to Projects", "Launch to Last Project", "Launch to Last Note"}));
        QVERIFY(launch->actions().first()->isChecked());
        // Triggering the third action writes its key to the defaults at once. The stored value is
        // the key "lastNote", not the label shown in the menu.
        launch->actions().at(2)->trigger();
        QCOMPARE(UserDefaults::standard().stringValue(QStringLiteral("settings.general.launchDestination")),
                 std::optional<QString>(QStringLiteral("lastNote")));
    }

    void welcomeOnFirstLaunch()
    {
        // Undoes the flag set in init. It has to happen before the fixture is built, so that the
        // browser finds no dismissal.
        UserDefaults::standard().removeObject(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"));
        BrowserFixture fixture;
        QVERIFY(fixture.show());
        QTRY_VERIFY(fixture.browser->welcomeSheet());
        WelcomeToQuillsteadSheet *welcome = fixture.browser->welcomeSheet();
        // These labels belong to an empty library. With a project present the same buttons read
        // "Create Starter Project" and "Done", as a later test checks.
        QCOMPARE(welcome->primaryButton()->text(), QStringLiteral("Start with Starter Project"));
        QCOMPARE(welcome->lastButton()->text(), QStringLiteral("Skip"));
        QCOMPARE(fixture.tileTitles(), QStringList{"New Project"});
        QCOMPARE(fixture.browser->selectedProjectID(), std::nullopt);

        QTest::mouseClick(welcome->primaryButton(), Qt::LeftButton);
        // One click stores the dismissal, creates and opens the starter project with its note, and
        // asks for the icons and titles scene. All of this is compared without waiting; only the
        // sheet's disappearance is polled.
        QCOMPARE(UserDefaults::standard().boolValue(QStringLiteral("onboarding.firstLaunchWelcomeDismissed")), true);
        QCOMPARE(fixture.appState.currentProject()->name, QStringLiteral("My Quillstead Project"));
        QCOMPARE(fixture.appState.currentProject()->iconName, std::optional<QString>(QStringLiteral("sparkles")));
        QCOMPARE(fixture.appState.notes().size(), 1);
        QCOMPARE(fixture.appState.notes().first().titleForList(), QStringLiteral("Start Here"));
        QCOMPARE(fixture.appState.notes().first().body, ProjectsBrowserView::starterBody());
        QCOMPARE(fixture.appState.folders().size(), 1); // the Trash
        QCOMPARE(fixture.openedScenes, QStringList{SceneIdentifiers::iconsAndTitles});
        QTRY_VERIFY(!fixture.browser->welcomeSheet());
    }

    // With no browser to start, the welcome's "Read Guide" and Help ▸
    // Quillstead Help say so in an alert that names the page.
    void guideWithoutABrowserSaysSo()
    {
        RecordingUserInteraction interaction;
        // Makes the attempt to open a link report failure, as it would with no browser installed.
        interaction.openUrlAnswer = false;
        UserDefaults::standard().removeObject(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"));
        BrowserFixture fixture;
        QVERIFY(fixture.show());
        QTRY_VERIFY(fixture.browser->welcomeSheet());
        QTest::mouseClick(fixture.browser->welcomeSheet()->guideButton(), Qt::LeftButton);
        // The address is recorded even though opening it failed, so this list counts attempts and
        // not successes.
        QCOMPARE(interaction.openedUrls, QList<QUrl>{AppHelpLinks::guide()});
        QCOMPARE(interaction.alerts.size(), 1);
        QCOMPARE(interaction.alerts.first().title, QStringLiteral("Unable to Open the Page"));
        QVERIFY(interaction.alerts.first().message.contains(AppHelpLinks::guide().toString()));

        // The registry is local to the test, so only the help commands registered here can answer
        // the lookup.
        CommandRegistry registry;
        AppHelpCommands::registerCommands(registry);
        const AppCommand *help = registry.command(QStringLiteral("helpGuide"));
        QVERIFY(help);
        QCOMPARE(help->title, QStringLiteral("Quillstead Help"));
        help->perform();
        QCOMPARE(interaction.alerts.size(), 2);
        interaction.openUrlAnswer = true;
        help->perform();
        // Three attempts: the welcome's button, the help command that failed and the one that
        // succeeded. Only the first two raised an alert, so the alert count stays at 2.
        QCOMPARE(interaction.openedUrls.size(), 3);
        QCOMPARE(interaction.alerts.size(), 2);
    }

    // Everything the pointer does with the tiles, the keyboard does: the
    // arrows move the highlight, Return, keypad Enter or Space opens the
    // current tile (the new-project sheet, or the project), and the Menu key
    // offers the current tile's menu.
    void tilesByKeyboard()
    {
        RecordingUserInteraction interaction;
        const QuillProjectRecord first = makeProject(QStringLiteral("First"), {}, at(5));
        const QuillProjectRecord second = makeProject(QStringLiteral("Second"), {}, at(1));
        BrowserFixture fixture;
        QVERIFY(fixture.show());
        ProjectTileGrid *grid = fixture.browser->projectGrid();
        grid->setFocus();
        // The grid starts on the newest project, not on the new-project tile, so the arrow keys
        // below count from row 1.
        QCOMPARE(grid->currentIndex(), fixture.browser->tileModel()->indexOfProject(first.id));
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(fixture.browser->selectedProjectID(), std::optional<QUuid>(second.id));
        QCOMPARE(fixture.appState.selectedProjectID(), std::optional<QUuid>(second.id));

        // The new-project tile takes the focus, not the highlight.
        QTest::keyClick(grid, Qt::Key_Left);
        // The first Left goes from row 2 to row 1 and highlights the first project. This one
        // reaches row 0, where the current index moves on but the highlight stays behind on row 1.
        QTest::keyClick(grid, Qt::Key_Left);
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(fixture.browser->selectedProjectID(), std::optional<QUuid>(first.id));
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Enter, Qt::KeypadModifier},
                                             std::pair{Qt::Key_Space, Qt::NoModifier}}) {
            QTest::keyClick(grid, key, modifiers);
            QTRY_VERIFY(fixture.browser->createSheet());
            // The sheet is closed and its disappearance awaited before the next key. Otherwise the
            // next round could find the old sheet and pass without the key having done anything.
            fixture.browser->createSheet()->reject();
            QTRY_VERIFY(!fixture.browser->createSheet());
        }

        QTest::keyClick(grid, Qt::Key_Right);
        // The event is of the keyboard kind with an empty position, so it doesn't say which tile
        // is meant. The grid has to use its current tile, and the check on the menu's position
        // below confirms that.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), grid->mapToGlobal(QPoint()));
        QApplication::sendEvent(grid, &menuKey);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Open"));
        QVERIFY(grid->visualRect(grid->currentIndex()).contains(grid->viewport()->mapFromGlobal(menu->pos())));
        menu->close();

        // Only a project asks before opening. The three keys on the new-project tile added no
        // confirmation, hence the count of 1.
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(interaction.confirmations.size(), 1);
        QCOMPARE(fixture.appState.currentProject()->id, first.id);
    }

    // Through the accessibility interface a tile acts as for a user: "Toggle"
    // clicks it, "Press" opens it as Return does, "ShowMenu" opens its menu.
    // Only the current tile of the focused grid reports the focus.
    void tilesThroughAccessibility()
    {
        // Installed before the grid's interface is first queried.
        PopupAccessibility::install();
        RecordingUserInteraction interaction;
        const QuillProjectRecord project = makeProject(QStringLiteral("Reachable"));
        BrowserFixture fixture;
        QVERIFY(fixture.show());
        ProjectTileGrid *grid = fixture.browser->projectGrid();
        QAccessibleInterface *tiles = QAccessible::queryAccessibleInterface(grid);
        // The new-project tile and the one project, in model order, so child 0 and child 1 match
        // rows 0 and 1.
        QCOMPARE(tiles->childCount(), 2);
        QAccessibleInterface *newTile = tiles->child(0);
        QCOMPARE(newTile->text(QAccessible::Name), QStringLiteral("New Project"));
        QCOMPARE(newTile->role(), QAccessible::ListItem);
        // For the new-project tile a click and a press come to the same thing: both open the
        // sheet.
        for (const QString &action : {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()}) {
            newTile->actionInterface()->doAction(action);
            QTRY_VERIFY(fixture.browser->createSheet());
            fixture.browser->createSheet()->reject();
            QTRY_VERIFY(!fixture.browser->createSheet());
        }

        QAccessibleInterface *tile = tiles->child(1);
        QCOMPARE(tile->text(QAccessible::Name), QStringLiteral("Reachable"));
        fixture.window.activateWindow();
        // Keyboard focus is given only within an active window, so hasFocus() could not become
        // true without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        // The tile clicked last is the current one.
        QVERIFY(newTile->state().focused);
        QVERIFY(!tile->state().focused);
        // Takes the focus out of the grid. The new-project tile is still the current one, but it
        // must stop reporting focus.
        fixture.browser->optionsButton()->setFocus();
        QTRY_VERIFY(!grid->hasFocus());
        QVERIFY(!newTile->state().focused);

        tile->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        // The popup is closed first, so the press that follows acts on the tile with no menu open.
        QApplication::activePopupWidget()->close();
        tile->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(fixture.appState.currentProject());
        QCOMPARE(fixture.appState.currentProject()->id, project.id);
        // Pressing goes through the same confirmation as Return, and showing the menu added none.
        QCOMPARE(interaction.confirmations.size(), 1);
    }

    void welcomeBlankProjectLeadsToTheNewProjectSheet()
    {
        // An existing project gives the welcome its other set of labels.
        makeProject(QStringLiteral("Existing"));
        UserDefaults::standard().removeObject(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"));
        BrowserFixture fixture;
        QVERIFY(fixture.show());
        QTRY_VERIFY(fixture.browser->welcomeSheet());
        QCOMPARE(fixture.browser->welcomeSheet()->primaryButton()->text(), QStringLiteral("Create Starter Project"));
        QCOMPARE(fixture.browser->welcomeSheet()->lastButton()->text(), QStringLiteral("Done"));
        QTest::mouseClick(fixture.browser->welcomeSheet()->blankProjectButton(), Qt::LeftButton);
        // The new sheet may appear before the welcome has gone, so each is awaited separately.
        QTRY_VERIFY(fixture.browser->createSheet());
        QTRY_VERIFY(!fixture.browser->welcomeSheet());
        QCOMPARE(UserDefaults::standard().boolValue(QStringLiteral("onboarding.firstLaunchWelcomeDismissed")), true);
    }

    // A window manager may keep a window shorter than its least size (on a
    // small screen). Shown again, the browser makes it tall enough and keeps
    // its width, which fits; its title bar and borders are not added to it.
    void aWindowTooShortGrowsOnlyInHeight()
    {
        BrowserFixture fixture;
        QVERIFY(fixture.show());
        QTRY_COMPARE(fixture.window.minimumSize(),
                     QSize(ProjectsWindowConfigurator::minimumWidth, ProjectsWindowConfigurator::minimumHeight));
        // Resizes the native window, because QWidget::resize would hold the size to the widget's
        // minimum and the short window could not be produced.
        fixture.window.windowHandle()->resize(1100, 500);
        QTRY_COMPARE(fixture.window.size(), QSize(1100, 500));
        // Makes sure the window has side borders. Without them the width check at the end could
        // not tell whether the frame was wrongly added to the size.
        QVERIFY(fixture.window.frameGeometry().width() > 1100);
        fixture.window.hide();
        QVERIFY(fixture.show());
        QTRY_COMPARE(fixture.window.height(), ProjectsWindowConfigurator::minimumHeight);
        QCOMPARE(fixture.window.width(), 1100);
    }

    void backdropLooksAsItsLayers_data()
    {
        // The first column is the device pixel ratio, the second the palette's window colour. The
        // 1.5 row covers fractional scaling, where edges can fall between device pixels.
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QColor>("window");
        QTest::newRow("light") << qreal(1) << QColor(239, 239, 239);
        QTest::newRow("light, 2x") << qreal(2) << QColor(239, 239, 239);
        QTest::newRow("dark") << qreal(1) << QColor(36, 36, 40);
        QTest::newRow("dark, 2x") << qreal(2) << QColor(36, 36, 40);
        QTest::newRow("light, 1.5x") << qreal(1.5) << QColor(239, 239, 239);
    }

    // The backdrop is drawn as fewer layers than it is made of; every pixel
    // stays within a level of the layered drawing, the highlight, the light
    // edges and the card's shadow and rim included.
    void backdropLooksAsItsLayers()
    {
        QFETCH(qreal, ratio);
        QFETCH(QColor, window);
        makeProject(QStringLiteral("Novel"));
        BrowserFixture fixture;
        // The same palette goes to the browser and to the layered drawing, so a difference can
        // only come from the way they are painted.
        QPalette palette = fixture.browser->palette();
        palette.setColor(QPalette::Window, window);
        fixture.browser->setPalette(palette);
        QVERIFY(fixture.show());
        const QWidget *card = fixture.browser->layout()->itemAt(0)->widget();
        // The size in device pixels: a browser of 1100 by 760 at a ratio of 1.5 gives an image of
        // 1650 by 1140.
        const QSize size = fixture.browser->size() * ratio;

        QImage drawn(size, QImage::Format_RGB32);
        // Magenta is far from any backdrop colour here, so an area the browser leaves unpainted
        // shows up as a large difference.
        drawn.fill(Qt::magenta);
        drawn.setDevicePixelRatio(ratio);
        // Without the flag for drawing children only the browser's own painting lands in the
        // image, not the tiles or buttons.
        fixture.browser->render(&drawn, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        QImage layered(size, QImage::Format_RGB32);
        layered.fill(Qt::magenta);
        layered.setDevicePixelRatio(ratio);
        {
            // The inner block ends the painter before the image is saved and compared.
            QPainter painter(&layered);
            paintBackdropLayers(painter, fixture.browser->rect(), QRectF(card->geometry()), palette);
        }
        // Makes a plain file name from the row's tag: "light, 2x" becomes
        // "projects-backdrop-light-2x".
        const QString name = QStringLiteral("projects-backdrop-%1").arg(QString::fromLatin1(QTest::currentDataTag()))
                                 .replace(QLatin1String(", "), QLatin1String("-"));
        // Saved before the comparison, so a failing run still leaves both pictures to look at.
        savePng(drawn, name);
        savePng(layered, name + QStringLiteral("-layers"));

        const auto [worst, at] = worstDifference(drawn, layered);
        QVERIFY2(worst <= 1, qPrintable(QStringLiteral("%1 levels apart at %2,%3: %4 against %5")
                                            .arg(worst).arg(at.x()).arg(at.y())
                                            .arg(drawn.pixelColor(at).name(), layered.pixelColor(at).name())));
        // A repaint of a part, as a hovered tile asks for, draws that part as the whole does.
        const QRect part(card->geometry().center() - QPoint(300, 250), QSize(340, 290));
        QImage repainted(size, QImage::Format_RGB32);
        repainted.fill(Qt::magenta);
        repainted.setDevicePixelRatio(ratio);
        // The offset puts the region's top left at its own place in the target, so its pixels have
        // the same coordinates as in the full drawing and can be compared directly.
        fixture.browser->render(&repainted, part.topLeft(), QRegion(part), QWidget::DrawWindowBackground);
        // The part in device pixels: 340 by 290 becomes 510 by 435 at a ratio of 1.5.
        const QRect partPixels(part.topLeft() * ratio, part.size() * ratio);
        // Within a level: the engine steps a gradient along each run of pixels from where the run starts.
        QVERIFY(worstDifference(repainted.copy(partPixels), drawn.copy(partPixels)).first <= 1);

        // The card is there, and lighter than the shaded glass around it.
        const QPoint inCard = (card->geometry().center() * ratio);
        // Six units in from the left edge at half height, in the margin beside the card.
        const QPoint outside = QPoint(6, fixture.browser->height() / 2) * ratio;
        QVERIFY(qGray(drawn.pixel(inCard)) > qGray(drawn.pixel(outside)));
    }

    void rendersTheBrowser()
    {
        makeProject(QStringLiteral("Novel"), {}, at(9));
        const QuillProjectRecord notes = makeProject(QStringLiteral("Research Notes"), {}, at(8));
        makeProject(QStringLiteral("A project with a title long enough to need a second line"), {}, at(7));
        BrowserFixture fixture;
        fixture.appState.updateProjectIcon(notes.id, QStringLiteral("emoji:📚"));
        QVERIFY(fixture.show());
        const QString path = renderToPng(&fixture.window, QStringLiteral("projects-browser"));
        QVERIFY(QFile::exists(path));

        // The grid is clear: below the tiles the card shows as it does below the rail.
        const QImage shown = fixture.window.grab().toImage();
        const auto *grid = fixture.browser->findChild<QListView *>(QStringLiteral("ProjectGrid"));
        // Takes the first push button found and relies on it being "All". The check below stops
        // the test if another button comes first, before a pixel is sampled in the wrong place.
        const auto *all = fixture.browser->findChild<QPushButton *>();
        QVERIFY(grid && all && all->text() == QStringLiteral("All"));
        // Halfway across and 40 above the bottom of the viewport, where the three tiles don't
        // reach.
        const QPoint inGrid = grid->viewport()->mapTo(&fixture.window, QPoint(grid->viewport()->width() / 2,
                                                                                 grid->viewport()->height() - 40));
        // Same height as the point in the grid, in the rail's column, so the two samples differ
        // only in their horizontal position.
        const QPoint besideGrid(all->mapTo(&fixture.window, all->rect().center()).x(), inGrid.y());
        const QColor card = shown.pixelColor(besideGrid);
        const QColor clear = shown.pixelColor(inGrid);
        // A few levels are allowed because the backdrop's shade also changes from left to right. A
        // grid painting its own background would be expected to differ by more.
        QVERIFY2(qAbs(card.red() - clear.red()) <= 3 && qAbs(card.green() - clear.green()) <= 3 &&
                     qAbs(card.blue() - clear.blue()) <= 3,
                 qPrintable(card.name() + QStringLiteral(" / ") + clear.name()));
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the class.
QUILLSTEAD_TEST_MAIN(ProjectsBrowserTest)
#include "tst_ProjectsBrowser.moc"
