/*
 * Drives the window's main toolbar from its stored configuration to what the user sees and
 * triggers. Most cases build a ToolbarFixture, which opens a project and attaches a configurator
 * to a real QMainWindow, then change the app state, the store or the user defaults, let the event
 * loop run, and read back actions, menus, tints or rendered pixels. Commands are judged by the
 * notifications they post, which a PostRecorder must be in place to catch beforehand. The
 * notification centre and the user defaults are shared by the whole process, so the cases lean on
 * the reset in init() for a known start.
 */
#include "State/AppStateTestSupport.h"
#include "support/RenderChecks.h"
#include "support/RecordingUserInteraction.h"

#include "Models/Commands/MainToolbarRegistry.h"
#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/Commands/MainToolbarStore.h"
#include "State/QuickSettings/QuickSettingsController.h"
#include "State/Workspace/Search/QuillsteadProjectSearchModel.h"
#include "State/Panes/SplitPaneLayoutModel.h"
#include "State/Teleprompter/TeleprompterController.h"
#include "Utilities/Painting/ChromeIconTint.h"
#include "Utilities/Painting/ColorContrast.h"
#include "Views/Window/ContentView.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Projects/WindowCommandDeduplicator.h"
#include "Views/Window/MainToolbar/MainToolbarCustomizationView.h"
#include "Views/Window/MainToolbar/MenuToolbarButton.h"
#include "Views/Window/MainToolbar/QuillsteadToolbarActionTarget.h"
#include "Views/Window/MainToolbar/QuillsteadToolbarConfigurator.h"
#include "Views/QuickSettings/ToolbarQuickSettingsBubble.h"
#include "Views/Window/WindowColorScheme.h"

#include <QKeyEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

using namespace AppStateTest;
using enum MainToolbarItemID;
using Items = QList<MainToolbarItemID>;

// Lets a configuration be a column type in the test data tables. The macro has to stand at global
// scope, so it stays ahead of the anonymous namespace.
Q_DECLARE_METATYPE(MainToolbarConfiguration)

namespace {

// Builds a configuration from a plain list of items, with the icon style fixed to the theme's. The
// mode defaults to icons alone, so a case names a mode just where the mode matters.
MainToolbarConfiguration config(Items items, MainToolbarDisplayMode mode = MainToolbarDisplayMode::iconOnly)
{
    return {std::move(items), mode, MainToolbarIconStyle::theme};
}

// Flattens a menu into strings that one comparison can check for order, titles and enabled state:
// a separator becomes "-" and a disabled entry gets " [off]" at its end. The text is taken raw, so
// an escaped ampersand shows as "&&". A submenu counts as one entry, under its own title.
QStringList entryTitles(const QMenu *menu)
{
    QStringList titles;
    for (const QAction *entry : menu->actions())
        titles.append(entry->isSeparator() ? QStringLiteral("-") : entry->text() + (entry->isEnabled() ? "" : " [off]"));
    return titles;
}

// Lists the object names of the toolbar's actions from first to last. The configurator puts its
// item identifiers there, so the result can be compared directly with toolbarIdentifiers().
QStringList actionNames(const QToolBar *toolbar)
{
    QStringList names;
    for (const QAction *item : toolbar->actions())
        names.append(item->objectName());
    return names;
}

// Counts the posts of one name, with their user info.
struct PostRecorder {
    // The object the observer is registered with.
    QObject receiver;
    // One entry per post, in order of arrival; a post without user info still adds an empty map,
    // so the size is the number of posts.
    QList<QVariantMap> posts;
    // Starts counting at construction, so it must be made before the action under test is
    // triggered. The callback holds this recorder's address, so the recorder has to stay where it
    // is.
    explicit PostRecorder(const QString &name)
    {
        NotificationCenter::defaultCenter().addObserver(name, &receiver,
                                                        [this](const Notification &n) { posts.append(n.userInfo); });
    }
};

// Sends an Escape it receives into a list.
class KeyRecorder final : public QLabel {
public:
    // Type and key code of each key event, in order of arrival, so a test can tell a full press
    // and release from a press alone.
    QList<std::pair<QEvent::Type, int>> keys;

protected:
    // Overrides event() rather than the separate press and release handlers, so both kinds pass
    // through one place and keep their order. Every key is recorded, and the event then goes on to
    // QLabel as usual.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            keys.append({event->type(), static_cast<QKeyEvent *>(event)->key()});
        return QLabel::event(event);
    }
};

// A main window carrying the toolbar, over a project with a text note, a
// note whose title holds "&" and a PDF note.
struct ToolbarFixture {
    // Declared ahead of the notes because members are initialised in declaration order and each
    // note takes this folder's id.
    FolderRecord drafts = folder(QStringLiteral("Drafts"));
    NoteRecord text = note(QStringLiteral("Plain"), drafts.id);
    NoteRecord ampersand = note(QStringLiteral("Salt & Pepper"), drafts.id);
    // Starts as an ordinary note and becomes a PDF note through its embedded file type and asset
    // id; the menus word and enable their exports differently for it.
    NoteRecord pdf = [this] {
        NoteRecord record = note(QStringLiteral("Paper"), drafts.id);
        record.embeddedFileType = QString::fromLatin1(NoteRecord::pdfFileType);
        record.embeddedFileAssetID = QStringLiteral("asset-1");
        return record;
    }();
    // Holds copies of the folder and the three notes, so it has to come after them. Tests select
    // notes through the ids kept in the members above.
    QuillProjectRecord project = makeProject(QStringLiteral("Toolbar"), NotebookSnapshot{{drafts}, {text, ampersand, pdf}, std::nullopt});
    AppState appState;
    MainToolbarStore store;
    QuickSettingsController quickSettings;
    TeleprompterController teleprompter;
    // Declared after the state objects, so it is destroyed before them, and whatever still hangs
    // from the window can reach them while it goes.
    QMainWindow window;
    // Two tests delete this themselves. After that neither toolbar() nor item() may be called,
    // since both go through this pointer.
    QuillsteadToolbarConfigurator *configurator = nullptr;

    // Sets the state up first and attaches the toolbar last, so the first build already sees the
    // wanted configuration and an empty selection. Cases read the toolbar's actions straight after
    // construction, without settling.
    explicit ToolbarFixture(const MainToolbarConfiguration &initial = MainToolbarConfiguration::defaultConfiguration())
    {
        appState.openProject(project.id, false);
        // Clears whatever selection opening the project may have left, so the items and menu
        // entries that need a note start out disabled.
        appState.setSelectedNoteID(std::nullopt);
        store.setConfiguration(initial);
        auto *central = new QWidget;
        central->setObjectName(QStringLiteral("central"));
        // The window takes ownership of the widget, so the fixture keeps no pointer to it and
        // tests ask the window for it.
        window.setCentralWidget(central);
        window.resize(1320, 820);
        configurator = new QuillsteadToolbarConfigurator({&appState, &store, &quickSettings, &teleprompter}, &window);
        configurator->attachToolbarIfNeeded(&window);
    }

    QToolBar *toolbar() const { return configurator->toolbar(); }
    // Finds an action by the identifier the configurator gives it, the prefix followed by the
    // item's raw value. Look it up again after a configuration change rather than keeping the
    // pointer, because a rebuild replaces the actions.
    QAction *item(MainToolbarItemID id) const
    {
        return configurator->action(QuillsteadToolbarConfigurator::itemPrefix + MainToolbarItemIDs::rawValue(id));
    }
    // Handles the events that are pending now and returns without waiting for more. Called after a
    // change of state, store or defaults so that queued updates land before the checks; effects
    // that may take longer are polled with QTRY macros instead.
    void settle() { QCoreApplication::processEvents(); }
};

} // namespace

// Qt Test runs each private slot as a test, apart from those ending in _data, which fill the table
// for the slot of the same name, and init().
class MainToolbarTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and again before every data row, so rows of one table start
    // from the same reset workspace too.
    void init() { resetWorkspace(); }

    // The last column is the number of "|" separated fields in the signature. In these rows it is
    // the number of configured items that reach the toolbar plus two.
    void buildsItemsFromConfiguration_data()
    {
        QTest::addColumn<MainToolbarConfiguration>("configuration");
        QTest::addColumn<QStringList>("identifiers");
        QTest::addColumn<int>("signatureFields");
        const QString p = QuillsteadToolbarConfigurator::itemPrefix;
        const QString flexible = QuillsteadToolbarConfigurator::flexibleSpaceIdentifier;
        const QString fixed = QuillsteadToolbarConfigurator::fixedSpaceIdentifier;
        // Nine items give nine identifiers and 9 + 2 = 11 signature fields. Both flexible spaces
        // carry the same identifier, so identifiers need not be unique on a toolbar.
        QTest::newRow("default") << MainToolbarConfiguration::defaultConfiguration()
                                 << QStringList{p + "toggleBinder", p + "binderQuickSettings", p + "teleprompter",
                                                p + "dictation", flexible, p + "editorQuickSettings", flexible,
                                                p + "inspectorQuickSettings", p + "toggleInspector"}
                                 << 11;
        // One fixed space is laid out as five gap items, so three configured items give 1 + 5 + 1
        // = 7 identifiers. The signature still counts the space once: 3 + 2 = 5 fields.
        QTest::newRow("fixed space is five gaps")
            << config({newNote, fixedSpace, print})
            << QStringList{p + "newNote", fixed, fixed, fixed, fixed, fixed, p + "print"} << 5;
        // A divider's number is its zero-based index in the configured list: newNote 0, settings
        // 1, divider 2, and the next divider 5. The Google Drive item and the second newNote are
        // dropped, which leaves six identifiers and 6 + 2 = 8 signature fields.
        QTest::newRow("dividers named by position")
            << config({newNote, settings, divider, print, shareExport, divider, googleDrive, newNote})
            << QStringList{p + "newNote", p + "settings", p + "Divider.2", p + "print", p + "shareExport", p + "Divider.5"}
            << 8;
    }

    void buildsItemsFromConfiguration()
    {
        QFETCH(MainToolbarConfiguration, configuration);
        QFETCH(QStringList, identifiers);
        QFETCH(int, signatureFields);
        // The static functions are checked before any toolbar exists, so a wrong identifier list
        // shows up here rather than as a wrong build below.
        QCOMPARE(QuillsteadToolbarConfigurator::toolbarIdentifiers(configuration), identifiers);
        QCOMPARE(QuillsteadToolbarConfigurator::toolbarSignature(configuration).split('|').size(), signatureFields);

        ToolbarFixture fixture(configuration);
        QToolBar *toolbar = fixture.toolbar();
        QCOMPARE(toolbar->objectName(), QStringLiteral("Quillstead.MainToolbar"));
        QVERIFY(!toolbar->isMovable() && !toolbar->isFloatable());
        // The live actions must carry the same identifiers in the same order, expanded gaps
        // included; item() depends on these object names.
        QCOMPARE(actionNames(toolbar), identifiers);
        for (QAction *item : toolbar->actions()) {
            QWidget *shown = toolbar->widgetForAction(item);
            QVERIFY(shown);
            // Flexible spaces must stretch and fixed ones must have their set width. Anything else
            // needs a name for assistive technology, either on its widget or as the action's text.
            if (item->objectName() == QuillsteadToolbarConfigurator::flexibleSpaceIdentifier)
                QCOMPARE(shown->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
            else if (item->objectName() == QuillsteadToolbarConfigurator::fixedSpaceIdentifier)
                QCOMPARE(shown->width(), QuillsteadToolbarConfigurator::fixedSpaceWidth);
            else
                QVERIFY2(!shown->accessibleName().isEmpty() || !item->text().isEmpty(), qPrintable(item->objectName()));
        }
    }

    // Parsing is the reverse of naming: the prefix is taken off and a divider's number is ignored.
    // An unknown name and a gap's identifier give no item, while googleDrive is still recognised
    // although toolbarIdentifiers() leaves it out.
    void readsIdentifiersBack_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<std::optional<MainToolbarItemID>>("expected");
        QTest::newRow("command") << "Quillstead.MainToolbar.newNote" << std::optional(newNote);
        QTest::newRow("divider") << "Quillstead.MainToolbar.Divider.7" << std::optional(divider);
        QTest::newRow("drive") << "Quillstead.MainToolbar.googleDrive" << std::optional(googleDrive);
        QTest::newRow("unknown") << "Quillstead.MainToolbar.warp" << std::optional<MainToolbarItemID>();
        QTest::newRow("gap") << QuillsteadToolbarConfigurator::flexibleSpaceIdentifier << std::optional<MainToolbarItemID>();
    }

    void readsIdentifiersBack()
    {
        QFETCH(QString, identifier);
        QFETCH(std::optional<MainToolbarItemID>, expected);
        QCOMPARE(QuillsteadToolbarConfigurator::toolbarItemID(identifier), expected);
    }

    // Separates two kinds of update: selection and history only touch the existing actions, while
    // a new display mode builds fresh ones.
    void rebuildsOnlyWhenTheSignatureChanges()
    {
        ToolbarFixture fixture(config({newNote, print, mainBack, exportPDF}));
        QToolBar *toolbar = fixture.toolbar();
        // The list holds pointers, so comparing it later compares identity. Equal lists mean the
        // same action objects are still in place, not merely similar ones.
        const QList<QAction *> built = toolbar->actions();
        QCOMPARE(toolbar->toolButtonStyle(), Qt::ToolButtonIconOnly);

        fixture.appState.setSelectedNoteID(fixture.text.id);
        fixture.appState.setCanNavigateMainEditorBack(true);
        fixture.settle();
        QCOMPARE(toolbar->actions(), built);
        // Shows that the unchanged list did not come from a missed update: the selection reached
        // the existing print action.
        QVERIFY(fixture.item(print)->isEnabled());

        const std::pair<MainToolbarDisplayMode, Qt::ToolButtonStyle> modes[] = {
            {MainToolbarDisplayMode::textOnly, Qt::ToolButtonTextOnly},
            {MainToolbarDisplayMode::iconAndText, Qt::ToolButtonTextUnderIcon}};
        for (const auto &mode : modes) {
            // The items stay the same and only the mode differs, so the mode alone must be enough
            // to change the signature and cause the rebuild.
            fixture.store.setConfiguration(config({newNote, print, mainBack, exportPDF}, mode.first));
            fixture.settle();
            QCOMPARE(toolbar->toolButtonStyle(), mode.second);
            QVERIFY(toolbar->actions() != built);
        }
    }

    // With nothing selected and no history, printing, the exports and both navigation items are
    // off, while creating a note stays available.
    void enabledStatesFollowSelectionAndHistory()
    {
        ToolbarFixture fixture(config({print, exportPDF, exportMarkdown, exportPlainText, mainBack, mainForward, newNote}));
        const auto enabled = [&fixture](MainToolbarItemID id) { return fixture.item(id)->isEnabled(); };
        for (MainToolbarItemID id : {print, exportPDF, exportMarkdown, exportPlainText, mainBack, mainForward})
            QVERIFY2(!enabled(id), qPrintable(MainToolbarItemIDs::rawValue(id)));
        QVERIFY(enabled(newNote));

        fixture.appState.setSelectedNoteID(fixture.text.id);
        // Only forward history is granted, so the check on the back item proves that the two
        // directions are followed separately.
        fixture.appState.setCanNavigateMainEditorForward(true);
        fixture.settle();
        for (MainToolbarItemID id : {print, exportPDF, exportMarkdown, exportPlainText, mainForward})
            QVERIFY2(enabled(id), qPrintable(MainToolbarItemIDs::rawValue(id)));
        QVERIFY(!enabled(mainBack));
        // The button on the toolbar has to be disabled as well, not just the action behind it.
        QVERIFY(!fixture.toolbar()->widgetForAction(fixture.item(mainBack))->isEnabled());
    }

    // Follows the tint through its sources: none at first, then the user's colour, then green for
    // an item that is on, and back to the user's colour once it is off.
    void iconsFollowTintAndActiveStates()
    {
        RecordingUserInteraction interaction;
        // Marks the dictation tip as already shown, so triggering dictation below raises no alert
        // in the middle of a tint check.
        UserDefaults::standard().setBool(QuillsteadToolbarActionTarget::dictationHintShownKey, true);
        ToolbarFixture fixture(config({dictation, newNote, divider}));
        // An invalid colour stands for no tint at all, which is the state until the user enables
        // one.
        QVERIFY(!fixture.configurator->appliedTint(newNote).isValid());
        QVERIFY(!fixture.configurator->appliedTint(dictation).isValid());

        UserDefaults &defaults = UserDefaults::standard();
        // A tint that reads on the toolbar (a pale one would give way to the text colour).
        defaults.setDouble(ChromeIconTint::redKey, 0.5);
        defaults.setDouble(ChromeIconTint::greenKey, 0.1);
        defaults.setDouble(ChromeIconTint::blueKey, 0.3);
        defaults.setBool(ChromeIconTint::enabledKey, true);
        fixture.settle();
        // Built from the same three components as the stored defaults, so it must match what the
        // configurator reads back from them.
        const QColor tint = QColor::fromRgbF(0.5f, 0.1f, 0.3f, 1.0f);
        QCOMPARE(fixture.configurator->appliedTint(newNote), tint);
        // The icon is painted in the tint over the symbol's shape.
        const QImage image = fixture.item(newNote)->icon().pixmap(18, 18).toImage();
        // One fully opaque pixel of the exact colour is enough. Pixels on the symbol's edges may
        // be blended or partly transparent, so they are passed over instead of failing the check.
        bool sawTint = false;
        for (int y = 0; y < image.height() && !sawTint; ++y)
            for (int x = 0; x < image.width() && !sawTint; ++x)
                sawTint = image.pixelColor(x, y).alpha() == 255 && image.pixelColor(x, y).rgb() == tint.rgb();
        QVERIFY(sawTint);

        fixture.item(dictation)->trigger();
        // The green of an item that is on reads on the toolbar, light or dark, after a switch too.
        const auto readsGreen = [&fixture] {
            // Read afresh on each call, because the shade depends on the toolbar's current
            // background.
            const QColor green = fixture.configurator->appliedTint(dictation);
            const QColor toolbar = fixture.toolbar()->palette().color(QPalette::Window);
            // Accepts a range of hues instead of one fixed green, since the shade may differ
            // between schemes as long as its contrast with the toolbar meets the icon minimum. A
            // grey has hue -1 and fails.
            return green.hsvHue() >= 100 && green.hsvHue() <= 160
                   && ColorContrast::ratio(green, toolbar) >= ColorContrast::iconMinimum;
        };
        for (const auto scheme : {WindowColorScheme::Scheme::light, WindowColorScheme::Scheme::dark}) {
            // The palette is set on the toolbar itself, and the check is polled because the new
            // tint may arrive a little after the palette change.
            fixture.toolbar()->setPalette(WindowColorScheme::palette(scheme));
            QTRY_VERIFY(readsGreen());
        }
        // The green belongs to the item that is on; its neighbour keeps the user's tint.
        QCOMPARE(fixture.configurator->appliedTint(newNote), tint);
        fixture.item(dictation)->trigger();
        // Switching off must restore the user's tint, not the untinted look from the start of the
        // test.
        QCOMPARE(fixture.configurator->appliedTint(dictation), tint);
    }

    void toolbarBand_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<QRect>("toolbar");
        QTest::addColumn<bool>("inBand");
        // Forty pixels from y = 0 make 39 the last row of the bar. The band reaches 12 rows
        // further, so 39 + 12 = 51 is inside and 52 is outside.
        const QRect bar(0, 0, 1320, 40);
        QTest::newRow("on the toolbar") << 20 << bar << true;
        QTest::newRow("at its bottom") << 39 << bar << true;
        QTest::newRow("12 below") << 51 << bar << true;
        QTest::newRow("13 below") << 52 << bar << false;
        QTest::newRow("content") << 400 << bar << false;
        // With an empty rectangle there is no bar to measure from, so a fixed strip at the top
        // counts instead: row 91 is the last one inside.
        QTest::newRow("no toolbar, top") << 91 << QRect() << true;
        QTest::newRow("no toolbar, below") << 92 << QRect() << false;
    }

    void toolbarBand()
    {
        QFETCH(int, y);
        QFETCH(QRect, toolbar);
        QFETCH(bool, inBand);
        QCOMPARE(QuillsteadToolbarConfigurator::isInToolbarBand(y, toolbar), inBand);
    }

    // Covers both ways to ask for the menu, a plain right click and a left click with Meta, over
    // the content as well as on the toolbar itself.
    void rightClickInTheBandShowsTheToolbarMenu()
    {
        ToolbarFixture fixture(config({newNote, teleprompter}));
        fixture.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
        QToolBar *toolbar = fixture.toolbar();
        QWidget *central = fixture.window.centralWidget();

        // Well below the band: the click passes on.
        QTest::mouseClick(central, Qt::RightButton, {}, QPoint(200, 300));
        QVERIFY(!fixture.configurator->contextMenu());
        // A left click with Meta just below the toolbar asks for it.
        const QPoint belowToolbar = central->mapFrom(&fixture.window, QPoint(300, toolbar->geometry().bottom() + 6));
        QTest::mouseClick(central, Qt::LeftButton, Qt::MetaModifier, belowToolbar);
        // The menu can be read right after the click, so opening it must not block in a nested
        // event loop.
        QMenu *menu = fixture.configurator->contextMenu();
        QVERIFY(menu);
        QCOMPARE(menu->title(), QStringLiteral("Toolbar"));
        // The teleprompter submenu and its separator are there because that item is on the
        // toolbar; the second half of the test takes the item away and expects the customize entry
        // alone.
        QCOMPARE(entryTitles(menu), QStringList({"Teleprompter", "-", "Customize Toolbar…"}));
        QCOMPARE(menu->actions().first()->menu()->title(), QStringLiteral("Teleprompter"));
        QVERIFY(!renderToPng(menu, QStringLiteral("main-toolbar-context-menu")).isEmpty());
        // Closed before the configuration changes, so the next menu is built for the new set of
        // items.
        menu->close();

        fixture.store.setConfiguration(config({newNote}));
        fixture.settle();
        QTest::mouseClick(toolbar, Qt::RightButton, {}, QPoint(200, 5));
        QTRY_VERIFY(fixture.configurator->contextMenu());
        QCOMPARE(entryTitles(fixture.configurator->contextMenu()), QStringList({"Customize Toolbar…"}));
        fixture.configurator->contextMenu()->close();
    }

    // The Menu key, as the window delivers it to the control with the
    // keyboard: a toolbar control opens the toolbar menu under it, which
    // takes the keys; any other control keeps its own menu.
    void menuKeyOpensTheToolbarMenuFromItsControls()
    {
        ToolbarFixture fixture(config({newNote, teleprompter}));
        // Placed right under the toolbar, so the test shows that the focused control decides which
        // menu opens, not how near it lies to the toolbar.
        auto *field = new QLineEdit(fixture.window.centralWidget());
        field->move(20, 2);
        fixture.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
        // Sends the request straight to the widget with the Keyboard reason, so the outcome does
        // not depend on how a platform maps the Menu key.
        const auto menuKey = [](QWidget *focused) {
            const QPoint centre = focused->rect().center();
            QContextMenuEvent request(QContextMenuEvent::Keyboard, centre, focused->mapToGlobal(centre));
            QApplication::sendEvent(focused, &request);
        };

        QWidget *button = fixture.toolbar()->widgetForAction(fixture.item(teleprompter));
        button->setFocus();
        menuKey(button);
        QTRY_VERIFY(fixture.configurator->contextMenu() && fixture.configurator->contextMenu()->isVisible());
        QMenu *menu = fixture.configurator->contextMenu();
        // The menu's top left corner meets the button's bottom left corner, although the event
        // itself named the button's centre.
        QCOMPARE(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));
        // Moving down from no selection must land on the first entry, which shows that the menu
        // answers the keyboard.
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction()->text(), QStringLiteral("Teleprompter"));
        menu->close();
        // The configurator lets go of the menu once it has closed, perhaps a turn of the event
        // loop later. The null pointer then makes the next check meaningful.
        QTRY_VERIFY(!fixture.configurator->contextMenu());

        field->setFocus();
        menuKey(field);
        QVERIFY(!fixture.configurator->contextMenu());
        // The line edit's own context menu is the popup expected here; it is closed at the end so
        // that it does not stay open into the next test.
        QTRY_VERIFY(QApplication::activePopupWidget());
        QVERIFY(QApplication::activePopupWidget() != fixture.configurator->contextMenu());
        QApplication::activePopupWidget()->close();
    }

    // The selected column names a fixture note by keyword, because the notes and their ids exist
    // only once the test body has built its fixture.
    void shareExportMenu_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("entries");
        const QString customize = QStringLiteral("Customize Toolbar…");
        // Entries that act on a note are off but stay in place, so the menu keeps its layout;
        // showing the project and customizing need no note.
        QTest::newRow("no note") << QString()
                                 << QStringList{"Share Note… [off]", "-", "Export as PDF… [off]", "Export as Markdown… [off]",
                                                "Export as Plain Text… [off]", "-", "Print… [off]",
                                                "Show Project in File Manager…", "-", customize};
        QTest::newRow("text note") << "text"
                                   << QStringList{"Share Note…", "-", "Export as PDF…", "Export as Markdown…",
                                                  "Export as Plain Text…", "-", "Print…", "Show Project in File Manager…", "-",
                                                  customize};
        // A PDF note renames the PDF export to the annotated one and turns the two text exports
        // off, while sharing and printing stay available.
        QTest::newRow("pdf note") << "pdf"
                                  << QStringList{"Share Note…", "-", "Export Annotated PDF…", "Export as Markdown… [off]",
                                                 "Export as Plain Text… [off]", "-", "Print…", "Show Project in File Manager…",
                                                 "-", customize};
    }

    void shareExportMenu()
    {
        QFETCH(QString, selected);
        QFETCH(QStringList, entries);
        ToolbarFixture fixture(config({shareExport, importContent}));
        if (selected == QLatin1String("text"))
            fixture.appState.setSelectedNoteID(fixture.text.id);
        else if (selected == QLatin1String("pdf"))
            fixture.appState.setSelectedNoteID(fixture.pdf.id);
        // The menu's entries follow the selection, so pending updates are let through before it is
        // read.
        fixture.settle();
        QMenu *menu = fixture.configurator->shareExportMenu();
        QVERIFY(menu);
        // The toolbar item must open the very menu the configurator keeps up to date, not a copy
        // of it.
        QCOMPARE(fixture.item(shareExport)->menu(), menu);
        QCOMPARE(entryTitles(menu), entries);
        if (selected == QLatin1String("pdf")) {
            menu->adjustSize();
            QVERIFY(!renderToPng(menu, QStringLiteral("main-toolbar-share-export-menu")).isEmpty());
        }

        PostRecorder customize(AppCommandEvents::customizeMainToolbar);
        // In each row the last entry is the customize one, and it must work with or without a
        // selected note.
        menu->actions().last()->trigger();
        QCOMPARE(customize.posts.size(), 1);
    }

    // The three import entries share one notification name and differ only in the "kind" value of
    // the user info, so both the count and the order of the posts are checked.
    void importMenuPostsItsKind()
    {
        ToolbarFixture fixture(config({importContent}));
        QMenu *menu = fixture.configurator->importMenu();
        QCOMPARE(entryTitles(menu), QStringList({"Import from Clipboard…", "Open File…", "Import PDF…", "-",
                                                 "Customize Toolbar…"}));
        PostRecorder imports(AppCommandEvents::openEditorImport);
        // The first three actions are the imports; index 3 is the separator.
        for (int i = 0; i < 3; ++i)
            menu->actions().at(i)->trigger();
        QCOMPARE(imports.posts.size(), 3);
        QCOMPARE(imports.posts.at(0).value(QStringLiteral("kind")).toString(), QStringLiteral("clipboard"));
        QCOMPARE(imports.posts.at(1).value(QStringLiteral("kind")).toString(), QStringLiteral("file"));
        QCOMPARE(imports.posts.at(2).value(QStringLiteral("kind")).toString(), QStringLiteral("pdf"));
    }

    void teleprompterMenu()
    {
        ToolbarFixture fixture(config({teleprompter}));
        const MainToolbarMenus &menus = fixture.configurator->menus();
        // The first argument decides whether the customize entry is added at the end: true here,
        // false for the menus built further down. No parent is given, so the test owns the menu.
        std::unique_ptr<QMenu> empty(menus.buildTeleprompterRecentsMenu(true, nullptr));
        QCOMPARE(entryTitles(empty.get()),
                 QStringList({"Add Selected Note to Teleprompter [off]", "-", "No Teleprompter Files [off]", "-",
                              "Manage Teleprompter Files…", "-", "Customize Toolbar…"}));

        // The clock reads this variable by reference, so assigning to it moves the time for the
        // files added afterwards. They are added at 0, 5 and 2, an order that differs from the
        // sorted one.
        QDateTime now = at(0);
        fixture.teleprompter.setClock([&now] { return now; });
        fixture.teleprompter.addFile(fixture.ampersand.id, 100);
        now = at(5);
        // An id that belongs to no note in the project. Its file must still be listed, under
        // "Missing Note", instead of vanishing.
        const QUuid gone = QUuid::createUuid();
        fixture.teleprompter.addFile(gone, 100);
        now = at(2);
        fixture.teleprompter.addFile(fixture.text.id, 100);
        // This note already has a teleprompter file, so the entry that offers to add it is
        // disabled.
        fixture.appState.setSelectedNoteID(fixture.ampersand.id);

        // Newest comes first: the missing note at 5, "Plain" at 2 and "Salt & Pepper" at 0. The
        // ampersand is doubled because a single one would mark a keyboard shortcut in a menu.
        std::unique_ptr<QMenu> menu(menus.buildTeleprompterRecentsMenu(false, nullptr));
        QCOMPARE(entryTitles(menu.get()),
                 QStringList({"Add \"Salt && Pepper\" [off]", "-", "Missing Note", "Plain", "Salt && Pepper", "-",
                              "Manage Teleprompter Files…"}));
        // Index 2 is the first file, after the add entry and a separator. The entry carries the id
        // of the teleprompter file, not that of the note.
        QCOMPARE(menu->actions().at(2)->data().value<QUuid>(), fixture.teleprompter.fileForNoteID(gone)->id);

        PostRecorder opened(AppCommandEvents::openTeleprompterFile);
        menu->actions().at(3)->trigger();
        QCOMPARE(opened.posts.size(), 1);
        QCOMPARE(opened.posts.first().value(AppCommandEvents::UserInfoKey::teleprompterFileID),
                 QVariant::fromValue(fixture.teleprompter.fileForNoteID(fixture.text.id)->id));
        // An action whose data is not a usable id, be it unrelated text or a null id, must post
        // nothing, so the count stays at one.
        QAction stray;
        stray.setData(QStringLiteral("not a uuid"));
        MainToolbarMenus::openTeleprompterRecentFile(&stray);
        stray.setData(QVariant::fromValue(QUuid()));
        MainToolbarMenus::openTeleprompterRecentFile(&stray);
        QCOMPARE(opened.posts.size(), 1);

        fixture.appState.setSelectedNoteID(fixture.pdf.id);
        // A new menu is built because the entries reflect the state at the time of building. The
        // PDF note has no teleprompter file yet, so its add entry is on.
        std::unique_ptr<QMenu> adding(menus.buildTeleprompterRecentsMenu(false, nullptr));
        QAction *add = adding->actions().first();
        QCOMPARE(add->text(), QStringLiteral("Add \"Paper\""));
        QVERIFY(add->isEnabled());
        add->trigger();
        // Triggering the entry adds the file directly, which is why this looks at the controller
        // and not at a notification.
        QVERIFY(fixture.teleprompter.fileForNoteID(fixture.pdf.id));
    }

    void menuTextStaysOneLine_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ampersand") << "A & B" << "A && B";
        // Each line break character becomes one space of its own, so "\n" gives one space and
        // "\r\n" gives two.
        QTest::newRow("line breaks") << "One\nTwo\r\nThree" << "One Two  Three";
        QTest::newRow("empty") << "" << "";
        // The limit is 80 characters with the ellipsis included: 300 become 79 plus one.
        QTest::newRow("long") << QString(300, QLatin1Char('x')) << QString(79, QLatin1Char('x')) + QChar(0x2026);
    }

    void menuTextStaysOneLine()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(MainToolbarMenus::menuText(title), expected);
    }

    // Builds the menu before and after the account and last export are stored. Each build reads
    // the preferences anew, so no fixture has to be recreated in between.
    void googleDriveMenuFollowsItsPreferences()
    {
        ToolbarFixture fixture(config({newNote}));
        const MainToolbarMenus &menus = fixture.configurator->menus();
        // With no account stored the menu offers signing in, and it has neither the entry for the
        // last export nor the one for disconnecting.
        std::unique_ptr<QMenu> signedOut(menus.buildGoogleDriveMenu(nullptr));
        QCOMPARE(entryTitles(signedOut.get()),
                 QStringList({"Sign In with Google", "-", "Import from Google Drive…", "Export Current Note… [off]",
                              "Export Current PDF… [off]", "-", "Google Drive Settings…", "-", "Customize Toolbar…"}));

        // The padding around the address checks that the account is trimmed before it goes into a
        // menu title.
        UserDefaults::standard().setString(MainToolbarMenus::driveAccountKey, QStringLiteral("  me@example.com \n"));
        UserDefaults::standard().setString(MainToolbarMenus::driveLastExportKey, QStringLiteral("https://drive/1"));
        // A PDF note enables both exports, the plain one because a note is selected and the other
        // because it is a PDF.
        fixture.appState.setSelectedNoteID(fixture.pdf.id);
        std::unique_ptr<QMenu> connected(menus.buildGoogleDriveMenu(nullptr));
        QCOMPARE(entryTitles(connected.get()),
                 QStringList({"Connected as me@example.com [off]", "-", "Import from Google Drive…",
                              "Export Current Note…", "Export Current PDF…", "Open Last Export in Google Drive", "-",
                              "Google Drive Settings…", "-", "Disconnect Google Account", "-", "Customize Toolbar…"}));

        // The unlisted Drive item: a menu button that pops this menu.
        QAction *drive = fixture.configurator->makeGoogleDriveItem(QStringLiteral("Quillstead.MainToolbar.googleDrive"));
        auto *button = qobject_cast<MenuToolbarButton *>(static_cast<QWidgetAction *>(drive)->defaultWidget());
        QVERIFY(button);
        button->show();
        // The right button opens the menu as well, so the whole button acts as a menu control.
        QTest::mouseClick(button, Qt::RightButton);
        QVERIFY(button->shownMenu());
        QCOMPARE(button->shownMenu()->title(), QStringLiteral("Google Drive"));
        button->shownMenu()->close();
        // A widget action owns its default widget, so the button goes with it and must not be
        // touched after this.
        delete drive;
    }

    // A provider may have no menu to give. The click then asks once, shows nothing and does not
    // pass as an ordinary click either.
    void menuButtonIgnoresClicksWithoutMenu()
    {
        MenuToolbarButton button{QIcon()};
        int asked = 0;
        button.setMenuProvider([&asked]() -> QMenu * { ++asked; return nullptr; });
        QSignalSpy clicked(&button, &QToolButton::clicked);
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(asked, 1);
        QVERIFY(!button.shownMenu());
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(button.sizeHint(), QSize(28, 28));
    }

    // Dictation is a toggle: switching on posts the start notification, and switching off sends
    // Escape to the control with the keyboard. The tip comes up just on the first start.
    void dictationShowsTheTipOnceThenSendsEscape()
    {
        RecordingUserInteraction interaction;
        ToolbarFixture fixture(config({dictation, newNote}));
        auto *field = new KeyRecorder;
        // A label takes no keyboard focus by default, and without focus the Escape would have
        // nowhere to arrive.
        field->setFocusPolicy(Qt::StrongFocus);
        fixture.window.setCentralWidget(field);
        fixture.window.show();
        QApplication::setActiveWindow(&fixture.window);
        // The application reports a focus widget only while its window is active, so this has to
        // succeed before the focus is set and checked.
        QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), field);
        // Registered before the first trigger, so that the first start is counted too.
        PostRecorder started(EditorFormatNotifications::startDictation);

        fixture.item(dictation)->trigger();
        QCOMPARE(interaction.alerts.size(), 1);
        const UserInteraction::Alert tip = interaction.alerts.first();
        QCOMPARE(tip.title, QStringLiteral("Dictation Tip"));
        QCOMPARE(tip.style, UserInteraction::AlertStyle::Informational);
        // It names what turns speech into text here, and opens no other platform's settings.
        QVERIFY(tip.message.contains(QStringLiteral("desktop’s voice typing")));
        QVERIFY(!tip.message.contains(QStringLiteral("macOS")));
        QVERIFY(interaction.confirmations.isEmpty());
        QVERIFY(interaction.openedUrls.isEmpty());
        QCOMPARE(started.posts.size(), 1);
        QVERIFY(fixture.configurator->actionTarget()->isDictationActive());
        // Switching on must not send any key to the focused control.
        QVERIFY(field->keys.isEmpty());

        // Second trigger: dictation goes off, and the focused control receives exactly one Escape,
        // pressed and released.
        fixture.item(dictation)->trigger();
        QVERIFY(!fixture.configurator->actionTarget()->isDictationActive());
        QCOMPARE(field->keys, (QList<std::pair<QEvent::Type, int>>{{QEvent::KeyPress, Qt::Key_Escape},
                                                                   {QEvent::KeyRelease, Qt::Key_Escape}}));

        // The tip is shown once, ever.
        fixture.item(dictation)->trigger();
        // After on, off and on again there have been two starts but still one alert.
        QCOMPARE(interaction.alerts.size(), 1);
        QCOMPARE(started.posts.size(), 2);
        // The fact that the tip was shown is kept in the user defaults, not in the action target,
        // so it outlives this toolbar.
        QVERIFY(UserDefaults::standard().boolValue(QuillsteadToolbarActionTarget::dictationHintShownKey, false));
    }

    // Each item must post its notification exactly once. Item and notification names do not always
    // match, as with showInFinder and openNotesLibrary, so the pairs are spelled out.
    void commandItemsPostTheirNames()
    {
        ToolbarFixture fixture(config({toggleBinder, findInCurrentFile, findInBinder, showInFinder, settings}));
        const std::pair<MainToolbarItemID, QString> cases[] = {
            {toggleBinder, AppCommandEvents::toggleBinder},
            {findInCurrentFile, AppCommandEvents::toggleDocumentFind},
            {findInBinder, AppCommandEvents::projectSearch},
            {showInFinder, AppCommandEvents::openNotesLibrary},
            {settings, AppCommandEvents::openSettingsWindow}};
        for (const auto &entry : cases) {
            // A fresh recorder for each pair starts at zero and listens to that pair's name alone.
            PostRecorder posted(entry.second);
            fixture.item(entry.first)->trigger();
            QCOMPARE(posted.posts.size(), 1);
        }
    }

    // At most one quick settings pane is open at a time: clicking another bubble moves the open
    // state there, and clicking the open one closes it.
    void bubblesToggleTheirPane()
    {
        ToolbarFixture fixture;
        ToolbarQuickSettingsBubble *editor = fixture.configurator->bubble(QuickSettingsPane::editor);
        ToolbarQuickSettingsBubble *binder = fixture.configurator->bubble(QuickSettingsPane::binder);
        QVERIFY(editor && binder);
        QCOMPARE(editor->accessibleName(), QStringLiteral("Main Editor Quick Settings"));
        QCOMPARE(editor->size(), QSize(28, 28));

        editor->click();
        // The controller has changed as soon as the click returns; the bubbles' own open state is
        // checked after settling.
        QCOMPARE(fixture.quickSettings.openPane(), std::optional(QuickSettingsPane::editor));
        fixture.settle();
        QVERIFY(editor->isOpen());
        QVERIFY(!binder->isOpen());
        binder->click();
        fixture.settle();
        QCOMPARE(fixture.quickSettings.openPane(), std::optional(QuickSettingsPane::binder));
        QVERIFY(!editor->isOpen() && binder->isOpen());
        binder->click();
        fixture.settle();
        QCOMPARE(fixture.quickSettings.openPane(), std::nullopt);
        QVERIFY(!binder->isOpen());

        // With labels shown, the title sits beneath the bubble.
        const auto titleShown = [&fixture] {
            // The bubble is fetched on each call because a new display mode rebuilds the toolbar.
            // The window is not shown in this test, so isVisible() would be false throughout;
            // isHidden() tells whether the label itself was hidden.
            const QLabel *title = fixture.configurator->bubble(QuickSettingsPane::inspector)->parentWidget()->findChild<QLabel *>();
            return title && !title->isHidden() && title->text() == QStringLiteral("Inspector Quick Settings");
        };
        QVERIFY(!titleShown());
        MainToolbarConfiguration labelled = MainToolbarConfiguration::defaultConfiguration();
        labelled.displayMode = MainToolbarDisplayMode::iconAndText;
        // Only the display mode differs from the default configuration, so the label appearing is
        // due to the mode alone.
        fixture.store.setConfiguration(labelled);
        fixture.settle();
        QVERIFY(titleShown());
    }

    // Each bubble shows its pane's symbol, legible and sharp at 1× and 2×,
    // in the light and dark palettes; the three differ.
    void bubblesShowTheirPanesSymbol()
    {
        ToolbarFixture fixture(config({binderQuickSettings, flexibleSpace, editorQuickSettings, flexibleSpace,
                                       inspectorQuickSettings}));
        fixture.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
        QList<QImage> glyphs;
        // Goes through two schemes, two pixel ratios and three panes, twelve checks in all, and
        // saves a picture for each scheme and ratio.
        for (const bool dark : {false, true}) {
            fixture.window.setPalette(WindowColorScheme::palette(dark ? WindowColorScheme::Scheme::dark
                                                                      : WindowColorScheme::Scheme::light));
            for (const qreal ratio : {1.0, 2.0}) {
                for (const QuickSettingsPane pane : {QuickSettingsPane::binder, QuickSettingsPane::editor,
                                                     QuickSettingsPane::inspector}) {
                    ToolbarQuickSettingsBubble *bubble = fixture.configurator->bubble(pane);
                    QVERIFY(bubble);
                    QCOMPARE(bubble->symbol(), QuillsteadToolbarConfigurator::bubbleSymbol(pane));
                    // Drawn over the toolbar, as it shows.
                    QPixmap shot(fixture.configurator->toolbar()->size() * ratio);
                    // The pixmap already has the toolbar's size times the ratio in pixels. Setting
                    // the ratio lets the toolbar paint in its own coordinates and fill it at full
                    // sharpness.
                    shot.setDevicePixelRatio(ratio);
                    fixture.configurator->toolbar()->render(&shot);
                    const QImage image = shot.toImage();
                    // Mapped to the toolbar in logical units, then scaled, because the image is
                    // examined in device pixels.
                    const QPoint centre = bubble->mapTo(fixture.configurator->toolbar(), bubble->rect().center()) * ratio;
                    const int half = int(ToolbarQuickSettingsBubble::symbolSide * ratio / 2);
                    // A square as large as the symbol. For the background colour it is widened by
                    // half a symbol on either side, so the plain toolbar outweighs the glyph. The
                    // ink needed grows with the area, from 25 pixels at 1x to 100 at 2x.
                    const QRect middle(centre - QPoint(half, half), QSize(2 * half, 2 * half));
                    const QString what = QStringLiteral("%1 at %2x, %3").arg(bubble->accessibleName()).arg(ratio).arg(dark ? "dark" : "light");
                    // A whole symbol's worth of ink at 3:1, more pixels at 2×.
                    QVERIFY2(RenderChecks::inkPixels(image, middle, RenderChecks::dominantColor(image, middle.adjusted(-half, 0, half, 0)), 3.0)
                                 >= int(25 * ratio * ratio), qPrintable(what));
                    // One glyph per pane is kept, from the light 1x pass alone, so the final
                    // comparison sees three images that differ by symbol and not by scheme or
                    // scale.
                    if (ratio == 1.0 && !dark)
                        glyphs.append(image.copy(middle));
                }
                renderToPng(fixture.configurator->toolbar(), QStringLiteral("toolbar-bubbles-%1-%2x").arg(dark ? "dark" : "light").arg(ratio));
            }
        }
        QVERIFY(glyphs[0] != glyphs[1] && glyphs[1] != glyphs[2] && glyphs[0] != glyphs[2]);
    }

    // The left side holds four buttons and the right side one, so equal gaps would push the bubble
    // off centre; the two flexible spaces have to take unequal widths to make up for it.
    void editorBubbleSitsAtTheWindowCentre()
    {
        ToolbarFixture fixture(config({toggleBinder, newNote, newFolder, settings, flexibleSpace, editorQuickSettings,
                                       flexibleSpace, toggleInspector}));
        fixture.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
        ToolbarQuickSettingsBubble *bubble = fixture.configurator->bubble(QuickSettingsPane::editor);
        const auto centreOffset = [&fixture, bubble] {
            // Measured against the whole window, as a signed distance in logical pixels.
            return bubble->mapTo(&fixture.window, QPoint(bubble->width() / 2, 0)).x() - fixture.window.width() / 2;
        };
        // Polled because the layout settles after the window is shown. One pixel of slack allows
        // for halving odd widths in integers.
        QTRY_VERIFY2(std::abs(centreOffset()) <= 1, qPrintable(QString::number(centreOffset())));
        // The gaps must be worked out again when the window changes size, not just on the first
        // layout.
        fixture.window.resize(1000, 700);
        QTRY_VERIFY2(std::abs(centreOffset()) <= 1, qPrintable(QString::number(centreOffset())));
        renderToPng(&fixture.window, QStringLiteral("main-toolbar-centred"));

        // Without a bubble the gaps share the room again.
        fixture.store.setConfiguration(config({toggleBinder, flexibleSpace, newNote, flexibleSpace, toggleInspector}));
        fixture.settle();
        QCOMPARE(fixture.configurator->bubble(QuickSettingsPane::editor), nullptr);
    }

    void rendersInEveryDisplayMode()
    {
        ToolbarFixture fixture(config({toggleBinder, mainBack, mainForward, divider, newNote, shareExport, importContent,
                                       binderQuickSettings, flexibleSpace, editorQuickSettings, flexibleSpace,
                                       teleprompter, dictation, fixedSpace, settings, toggleInspector}));
        fixture.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
        // Each mode draws the toolbar's items legibly, and each draws them
        // differently (icons, icons with titles, titles).
        QList<QImage> strips;
        for (MainToolbarDisplayMode mode : MainToolbarDisplayModes::allCases) {
            // Starts from the current configuration and changes the mode alone, so differences
            // between the pictures come from the mode.
            MainToolbarConfiguration next = fixture.store.configuration();
            next.displayMode = mode;
            fixture.store.setConfiguration(next);
            fixture.settle();
            // Gives the new layout and its repaint a moment beyond the events already pending
            // before the picture is taken.
            QTest::qWait(20);
            const QImage shot(renderToPng(&fixture.window, QStringLiteral("main-toolbar-") + MainToolbarDisplayModes::rawValue(mode)));
            const QRect bar = fixture.configurator->toolbar()->geometry();
            // Guards the ink check below against a collapsed bar, for which the cut-out strips
            // would mean little.
            QVERIFY(bar.height() >= 20);
            QVERIFY2(RenderChecks::showsLegibleInk(shot, bar, 300), qPrintable(MainToolbarDisplayModes::rawValue(mode)));
            strips.append(shot.copy(bar));
        }
        QVERIFY(strips[0] != strips[1] && strips[1] != strips[2] && strips[0] != strips[2]);
    }

    // Posts the request as a menu entry would and follows the sheet from opening to dismissal.
    void customizeRequestOpensTheSheetOnTheWindow()
    {
        ToolbarFixture fixture;
        fixture.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
        // Only one window answers a request per claim window: let an earlier test's claim lapse.
        QTest::qWait(int(WindowCommandDeduplicator::claimWindowMs) + 50);
        // The request names no window; this one must take it up by itself.
        NotificationCenter::defaultCenter().post(AppCommandEvents::customizeMainToolbar);
        QTRY_VERIFY(fixture.configurator->customizationSheet());
        MainToolbarCustomizationView *sheet = fixture.configurator->customizationSheet();
        QCOMPARE(sheet->parentWidget(), &fixture.window);
        // Modal to its own window, so other windows stay usable while the sheet is open.
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QVERIFY(sheet->minimumWidth() >= 980 && sheet->minimumHeight() >= 700);
        QTRY_VERIFY(sheet->isVisible());
        // After dismissal the configurator must give up its pointer, so the local one is not used
        // past this point.
        sheet->reject();
        QTRY_VERIFY(!fixture.configurator->customizationSheet());
    }

    // Checks the toolbar as the real content view sets it up, and that it leaves together with
    // that view.
    void theWorkspaceCarriesTheToolbar()
    {
        ToolbarFixture fixture;
        // Removes the fixture's own toolbar first, so the one found later can come only from the
        // content view.
        delete fixture.configurator;
        QuillsteadProjectSearchModel search;
        SplitPaneLayoutModel layout;
        auto *content = new ContentView(MainWindowStores{&fixture.appState, &search, &layout, &fixture.quickSettings, {},
                                                         &fixture.teleprompter, &fixture.store});
        fixture.window.setCentralWidget(content);
        fixture.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
        QVERIFY(content->toolbarConfigurator());
        // Polled because the content view may attach its toolbar some time after the window is
        // shown.
        QTRY_VERIFY(fixture.window.findChild<QToolBar *>(QStringLiteral("Quillstead.MainToolbar")));
        // Deleting the view must take the toolbar off the window, which itself lives on; otherwise
        // the bar would stay behind with nothing serving it.
        delete content;
        QVERIFY(!fixture.window.findChild<QToolBar *>(QStringLiteral("Quillstead.MainToolbar")));
    }

    void destroyingTheConfiguratorTakesTheToolbarOff()
    {
        ToolbarFixture fixture;
        // A guarded pointer becomes null when its object is destroyed, so the check after the
        // deletion tells a destroyed toolbar from one that was merely taken off the window.
        QPointer<QToolBar> toolbar = fixture.toolbar();
        QCOMPARE(fixture.window.findChildren<QToolBar *>().size(), 1);
        delete fixture.configurator;
        // Checked without running the event loop, so the toolbar must go at once and not through a
        // deferred deletion.
        QVERIFY(!toolbar);
        // Qt's own toolbar menu never had a say; right clicks now pass on.
        QCOMPARE(fixture.window.findChildren<QToolBar *>().size(), 0);
    }
};

// Supplies the program's entry point for this test class. The .moc include after it is needed
// because the class with Q_OBJECT is defined in a source file and not in a header.
QUILLSTEAD_TEST_MAIN(MainToolbarTest)
#include "tst_MainToolbar.moc"
