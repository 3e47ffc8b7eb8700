/*
 * Drives the quick settings overlay inside a real main window and checks what it shows, which
 * clicks it takes and what it stores. The sizing and import-kind tests call static functions with
 * tables or fixed values, and the preference tests read and write bindings over the shared
 * UserDefaults. The remaining tests build a fixture whose stores are shared with the content view,
 * change those stores or post a notification, and then read the result back from the overlay. The
 * window must be shown before a click is sent or a geometry is compared.
 */
#include "State/AppStateTestSupport.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/Panes/PaneNavigationEntry.h"
#include "State/QuickSettings/QuickSettingsController.h"
#include "State/QuickSettings/QuickSettingsDefaults.h"
#include "State/Workspace/Search/QuillsteadProjectSearchModel.h"
#include "State/Panes/SplitPaneLayoutModel.h"
#include "Views/Window/ContentView.h"
#include "Views/QuickSettings/PaneQuickSettingsPanel.h"
#include "Views/Window/Layout/EditorChooserLayer.h"
#include "Views/Window/PaneFileLauncher/PaneChooserNoteList.h"
#include "Views/Window/PaneFileLauncher/PaneClipboardChooserView.h"
#include "Views/Window/PaneFileLauncher/PaneFileChooserView.h"
#include "Views/Window/PaneFileLauncher/PaneLauncherBubble.h"
#include "Views/Window/PaneFileLauncher/PanePDFChooserView.h"
#include "Views/QuickSettings/QuickSettingsOverlay.h"
#include "Views/QuickSettings/QuickSettingsPreferenceBindings.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>

using namespace AppStateTest;

namespace {

// A 1320 × 820 main window showing the workspace of a project with two notes.
struct OverlayFixture {
    // Members initialise in declaration order, and the later ones use the earlier: the notes need
    // drafts.id, and the project needs the folder and both notes. Keep this order when adding
    // records.
    FolderRecord drafts = folder(QStringLiteral("Drafts"));
    NoteRecord chapter = note(QStringLiteral("Chapter One"), drafts.id);
    NoteRecord outline = note(QStringLiteral("Outline"), drafts.id);
    QuillProjectRecord project =
        makeProject(QStringLiteral("Novel"), NotebookSnapshot{{drafts}, {chapter, outline}, std::nullopt});
    AppState appState;
    QuillsteadProjectSearchModel projectSearch;
    SplitPaneLayoutModel layout;
    QuickSettingsController quickSettings;
    // Declared after the stores so that it is destroyed before them. The window owns the content
    // view, which holds pointers to appState, projectSearch, layout and quickSettings, so the
    // views are gone before the objects they point to.
    QMainWindow window;
    ContentView *content = nullptr;
    QuickSettingsOverlay *overlay = nullptr;

    OverlayFixture()
    {
        appState.openProject(project.id, false);
        // Chapter One starts as the open note, so a test that picks Outline can see the selection
        // change.
        appState.openNote(chapter.id);
        content = new ContentView(MainWindowStores{&appState, &projectSearch, &layout, &quickSettings, {}, nullptr, nullptr});
        window.setCentralWidget(content);
        window.resize(1320, 820);
        // The overlay is found as a descendant of the content view, so it has to exist once that
        // constructor returns. Otherwise the pointer stays null, which the idle overlay test
        // checks first.
        overlay = content->findChild<QuickSettingsOverlay *>();
    }

    // Returns false if the window isn't exposed before Qt's timeout, so callers wrap it in
    // QVERIFY. Showing also creates the native window handle that click() needs.
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    // A left click in the window, delivered as the platform would.
    void click(QPoint inContent)
    {
        // The event goes to the native window, not to a chosen widget, so Qt's own hit testing
        // decides who receives it. That is what lets a test tell a click on the overlay from one
        // that falls through, and it needs the point in window coordinates.
        const QPoint at = content->mapTo(&window, inContent);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
    }

    // Tells whether a click at this point would land on the overlay. childAt passes over hidden
    // widgets and those transparent for mouse events, and gives null where no child is hit. The
    // overlay itself is compared separately because isAncestorOf is false for the widget it is
    // called on.
    bool overlayTakes(QPoint inContent) const
    {
        QWidget *hit = content->childAt(inContent);
        return hit && (hit == overlay || overlay->isAncestorOf(hit));
    }
};

// Posts through the shared default centre with no sender, so the overlay is reached without the
// test naming it. Callers look at chooser() straight after this returns, which relies on the
// notification being handled during the call.
void postImport(const QVariantMap &userInfo)
{
    NotificationCenter::defaultCenter().post(AppCommandEvents::openEditorImport, nullptr, userInfo);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. The QFETCH names and types must match the columns added there.
class QuickSettingsOverlayTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and again before each data row, so the reset comes before a
    // fixture opens its project.
    void init() { resetWorkspace(); }

    void columnWidths_data()
    {
        QTest::addColumn<double>("overlay");
        QTest::addColumn<double>("binder");
        QTest::addColumn<double>("inspector");
        QTest::addColumn<QList<double>>("columns");
        // The editor gets what the side columns leave: 900 - 288 - 288 = 324.
        QTest::newRow("model widths") << 900.0 << 288.0 << 288.0 << QList<double>{288, 324, 288};
        // Only 300 would be left here, so the editor is held at 320 and the three columns add up
        // to 920, wider than the overlay.
        QTest::newRow("editor at least 320") << 900.0 << 300.0 << 300.0 << QList<double>{300, 320, 300};
        // A stored width of 0 is replaced by 0.24 × 1000 = 240, and the editor gets 1000 - 240 -
        // 288 = 472.
        QTest::newRow("hidden binder takes 24%") << 1000.0 << 0.0 << 288.0 << QList<double>{240, 472, 288};
        QTest::newRow("width 1 counts as unset") << 1000.0 << 1.0 << 1.0 << QList<double>{240, 520, 240};
        // The side columns come out as 24% of 1 rather than of 0, so an overlay without width is
        // measured as if it were 1 wide.
        QTest::newRow("empty overlay") << 0.0 << 0.0 << 0.0 << QList<double>{0.24, 320, 0.24};
    }
    void columnWidths()
    {
        QFETCH(double, overlay);
        QFETCH(double, binder);
        QFETCH(double, inspector);
        QFETCH(QList<double>, columns);
        const QuickSettingsOverlay::ColumnWidths widths = QuickSettingsOverlay::columnWidths(overlay, binder, inspector);
        // The extra parentheses keep the commas of the braced list from being read as separate
        // macro arguments.
        QCOMPARE((QList<double>{widths.binder, widths.editor, widths.inspector}), columns);
    }

    void panelAndChooserSizes()
    {
        // The panel is 16 narrower than its column, but not below 220: 288 gives 272, while 200
        // would give 184 and is raised to 220.
        QCOMPARE(QuickSettingsOverlay::panelWidth(288), 272.0);
        QCOMPARE(QuickSettingsOverlay::panelWidth(200), 220.0);
        // The three sizes cover the lower bound, the upper bound and the range between. 1000 × 500
        // gives 520 × 260, which is 52% of each side. At that share 600 × 300 would give 312 ×
        // 156, raised to 360 × 220, and 1400 × 900 would give 728 × 468, cut to 640 × 360.
        QCOMPARE(EditorChooserLayer::chooserBoxSize({600, 300}), QSizeF(360, 220));
        QCOMPARE(EditorChooserLayer::chooserBoxSize({1400, 900}), QSizeF(640, 360));
        QCOMPARE(EditorChooserLayer::chooserBoxSize({1000, 500}), QSizeF(520, 260));
    }

    void importKind_data()
    {
        QTest::addColumn<QVariantMap>("userInfo");
        QTest::addColumn<EditorQuickImportKind>("kind");
        const QString key = AppCommandEvents::UserInfoKey::kind;
        QTest::newRow("clipboard") << QVariantMap{{key, QStringLiteral("clipboard")}} << EditorQuickImportKind::clipboard;
        QTest::newRow("pdf") << QVariantMap{{key, QStringLiteral("pdf")}} << EditorQuickImportKind::pdf;
        QTest::newRow("file") << QVariantMap{{key, QStringLiteral("file")}} << EditorQuickImportKind::file;
        // Matching is case-sensitive, and a kind that isn't recognised falls back to the file
        // chooser instead of being rejected.
        QTest::newRow("PDF") << QVariantMap{{key, QStringLiteral("PDF")}} << EditorQuickImportKind::file;
        QTest::newRow("Clipboard") << QVariantMap{{key, QStringLiteral("Clipboard")}} << EditorQuickImportKind::file;
        QTest::newRow("no user info") << QVariantMap{} << EditorQuickImportKind::file;
        // The value must really be a string. A QVariant could convert these bytes to "pdf", but
        // the expected result is still the file kind.
        QTest::newRow("bytes") << QVariantMap{{key, QByteArray("pdf")}} << EditorQuickImportKind::file;
        QTest::newRow("number") << QVariantMap{{key, 2}} << EditorQuickImportKind::file;
    }
    void importKind()
    {
        QFETCH(QVariantMap, userInfo);
        QFETCH(EditorQuickImportKind, kind);
        QCOMPARE(QuickSettingsOverlay::importKind(userInfo), kind);
    }

    void idleOverlayLetsClicksThroughAndOpenPanelsCloseOnBackdrops()
    {
        OverlayFixture f;
        QVERIFY(f.overlay);
        QVERIFY(f.show());
        // The overlay covers the content view from its origin, so a position in overlay
        // coordinates, such as the panel's geometry, can be handed to click() as it is.
        QCOMPARE(f.overlay->geometry(), f.content->rect());
        const QPoint inEditor(660, 400);
        QVERIFY(!f.overlayTakes(inEditor));

        f.quickSettings.togglePane(QuickSettingsPane::binder);
        QVERIFY(f.overlay->panel());
        QCOMPARE(f.overlay->panel()->pane(), QuickSettingsPane::binder);
        // With a panel open the overlay takes clicks over the other columns too, although the
        // panel itself sits in the binder column.
        QVERIFY(f.overlayTakes(inEditor));
        // A click inside the panel stays there.
        f.click(f.overlay->panel()->geometry().center());
        QCOMPARE(f.quickSettings.openPane(), std::optional(QuickSettingsPane::binder));
        // One on another column's backdrop closes it, and the overlay is idle again.
        f.click(inEditor);
        QCOMPARE(f.quickSettings.openPane(), std::nullopt);
        QVERIFY(!f.overlay->panel());
        QVERIFY(!f.overlayTakes(inEditor));

        f.quickSettings.togglePane(QuickSettingsPane::inspector);
        f.click(QPoint(660, 810)); // the free area under the inspector's panel
        QCOMPARE(f.quickSettings.openPane(), std::nullopt);
    }

    void panelSitsAtTheTopOfItsColumn()
    {
        OverlayFixture f;
        QVERIFY(f.show());
        // Width 0 selects the 24% fallback. For an overlay 1320 wide the column is 316.8, less 16
        // is 300.8, and rounding gives a panel of 301.
        f.layout.setBinderWidth(0);
        f.quickSettings.togglePane(QuickSettingsPane::binder);
        const double column = 0.24 * f.overlay->width();
        QCOMPARE(f.overlay->panel()->width(), int(std::lround(column - 16)));
        QCOMPARE(f.overlay->panel()->y(), 8);

        f.layout.setBinderWidth(300);
        f.layout.setInspectorWidth(260);
        // Toggling a different pane while one is open switches to it; it doesn't just close the
        // first.
        f.quickSettings.togglePane(QuickSettingsPane::inspector);
        QCOMPARE(f.overlay->panel()->pane(), QuickSettingsPane::inspector);
        const QRect inspector = f.overlay->columnRect(QuickSettingsPane::inspector);
        QCOMPARE(inspector.width(), 260);
        // The panel is inset by 8 on the left, right and top, so a column of 260 gives 244. The
        // height comes from the panel itself because it depends on its contents.
        QCOMPARE(f.overlay->panel()->geometry(), QRect(inspector.x() + 8, 8, 244, f.overlay->panel()->height()));
    }

    void importCommandOpensReplacesAndClosesChoosers()
    {
        OverlayFixture f;
        QVERIFY(f.show());
        f.quickSettings.togglePane(QuickSettingsPane::editor);
        postImport({{AppCommandEvents::UserInfoKey::kind, QStringLiteral("clipboard")}});
        QVERIFY(qobject_cast<PaneClipboardChooserView *>(f.overlay->chooser()));
        postImport({{AppCommandEvents::UserInfoKey::kind, QStringLiteral("pdf")}});
        auto *pdfs = qobject_cast<PanePDFChooserView *>(f.overlay->chooser());
        QVERIFY(pdfs);
        // Read without waiting, so the replaced clipboard card must already have left the
        // overlay's object tree when the PDF chooser is up.
        QCOMPARE(f.overlay->findChildren<PaneChooserCard *>().size(), 1);
        QCOMPARE(f.overlay->openChooser(), std::optional(EditorQuickImportKind::pdf));
        // The box has reached its upper bound of 640 × 360. It is centred across the 1320 width,
        // at x = 340, but sits at a fixed 52 from the top. The comparison is retried because
        // layout may settle only once events have run.
        QTRY_COMPARE(pdfs->geometry(), QRect((1320 - 640) / 2, 52, 640, 360).translated(0, 0));
        QVERIFY(f.overlay->panel()); // the panel stays open behind the chooser
        QVERIFY(!renderToPng(&f.window, QStringLiteral("overlay-pdf-chooser")).isEmpty());

        // A click beside the box closes the chooser alone.
        f.click(QPoint(60, 600));
        QCOMPARE(f.overlay->openChooser(), std::nullopt);
        QCOMPARE(f.quickSettings.openPane(), std::optional(QuickSettingsPane::editor));
        // The overlay's state is cleared at once, but the card may be deleted later, so this check
        // retries while events are processed.
        QTRY_VERIFY(f.overlay->findChildren<PaneChooserCard *>().isEmpty());

        // The command opens a chooser with no panel open, and its Close closes it.
        f.quickSettings.setOpenPane(std::nullopt);
        // Empty user info resolves to the file kind, as in the importKind rows.
        postImport({});
        QVERIFY(qobject_cast<PaneFileChooserView *>(f.overlay->chooser()));
        // An open chooser makes the overlay take clicks even with no panel behind it.
        QVERIFY(f.overlayTakes(QPoint(60, 600)));
        f.overlay->chooser()->closeButton()->click();
        QCOMPARE(f.overlay->openChooser(), std::nullopt);
        QVERIFY(!f.overlayTakes(QPoint(60, 600)));
    }

    void editorLaunchersOpenChoosers()
    {
        OverlayFixture f;
        QVERIFY(f.show());
        f.quickSettings.togglePane(QuickSettingsPane::binder);
        // The launcher bubbles belong to the editor's panel; the binder's has none.
        QVERIFY(f.overlay->panel()->findChildren<PaneLauncherBubble *>().isEmpty());
        f.quickSettings.togglePane(QuickSettingsPane::editor);
        const QList<PaneLauncherBubble *> bubbles = f.overlay->panel()->findChildren<PaneLauncherBubble *>();
        QCOMPARE(bubbles.size(), 3);
        for (PaneLauncherBubble *bubble : bubbles) {
            if (bubble->toolTip() == QLatin1String("Import PDF in Editor"))
                QTest::mouseClick(bubble, Qt::LeftButton);
        }
        // Also catches a changed tooltip: with no match nothing is clicked and no chooser opens.
        QCOMPARE(f.overlay->openChooser(), std::optional(EditorQuickImportKind::pdf));
    }

    void chosenNoteOpensInTheMainEditorAndClosesEverything()
    {
        OverlayFixture f;
        QVERIFY(f.show());
        f.quickSettings.togglePane(QuickSettingsPane::editor);
        f.overlay->launchEditorChooser(EditorQuickImportKind::file);
        auto *files = qobject_cast<PaneFileChooserView *>(f.overlay->chooser());
        QVERIFY(files);
        QCOMPARE(files->selectedSource().kind, PaneFileChooserView::Source::Kind::currentProject);
        // With no search text, filteredEntries() isn't narrowed by a query, so Outline can be
        // expected in the list.
        QVERIFY(files->searchField()->text().isEmpty());
        const QList<PaneFileChooserView::Entry> entries = files->filteredEntries();
        // The entry is looked up by note id so the test doesn't depend on list order. -1 means not
        // found and is ruled out before indexing.
        int outlineIndex = -1;
        for (int index = 0; index < entries.size(); ++index) {
            if (entries.at(index).note.id == f.outline.id)
                outlineIndex = index;
        }
        QVERIFY(outlineIndex >= 0);
        files->open(entries.at(outlineIndex));
        QCOMPARE(f.appState.selectedNoteID(), std::optional(f.outline.id));
        QCOMPARE(f.overlay->openChooser(), std::nullopt);
        QCOMPARE(f.quickSettings.openPane(), std::nullopt);

        // With a callback, the entry goes there instead.
        QList<PaneNavigationEntry> received;
        f.overlay->setOnOpenEditorEntry([&received](const PaneNavigationEntry &entry) { received.append(entry); });
        // Chapter One differs from the selected Outline, so an unchanged selection below shows
        // that the callback replaced the normal opening.
        f.overlay->openEditorEntry(PaneNavigationEntry::file(f.chapter, QStringLiteral("Current Project")));
        QCOMPARE(received.size(), 1);
        QCOMPARE(f.appState.selectedNoteID(), std::optional(f.outline.id));
    }

    void backgroundBindingStoresAndSwitchesOn()
    {
        namespace Bindings = QuickSettingsPreferenceBindings;
        UserDefaults &defaults = UserDefaults::standard();
        // Nothing has been stored for these settings yet, so the getters return their defaults.
        // The editor's background default is opaque black, unlike the binder's neutral grey.
        QCOMPARE(Bindings::backgroundColor(QuickSettingsPane::binder).get(), QuickSettingsDefaults::neutralGray());
        QCOMPARE(Bindings::backgroundColor(QuickSettingsPane::editor).get(), (CodableRGBAColor{0, 0, 0, 1}));
        QCOMPARE(Bindings::quillStrength(QuickSettingsPane::inspector).get(), 0.92);
        QCOMPARE(Bindings::shieldEnabled().get(), true);
        QCOMPARE(Bindings::deskMatStrength().get(), 0.7);

        // The same colour again still turns the switch on; values go in unclamped.
        defaults.setBool(QStringLiteral("settings.appearance.editor.background.enabled"), false);
        // Writing a value equal to the current one must not be skipped as a no-op, because the
        // write also sets the enabled key.
        Bindings::backgroundColor(QuickSettingsPane::editor).set({0, 0, 0, 1});
        QCOMPARE(defaults.boolValue(QStringLiteral("settings.appearance.editor.background.enabled")), std::optional(true));
        Bindings::backgroundColor(QuickSettingsPane::inspector).set({1.2, -0.1, 0.5, 0.4});
        QCOMPARE(Bindings::backgroundColor(QuickSettingsPane::inspector).get(), (CodableRGBAColor{1.2, -0.1, 0.5, 0.4}));
    }

    void cursorBindingFallsBackAndWritesOnlyTheCursor()
    {
        namespace Bindings = QuickSettingsPreferenceBindings;
        UserDefaults &defaults = UserDefaults::standard();
        const QColor systemText(Qt::darkBlue);
        // The cursor colour is resolved in steps: the cursor's own colour if enabled, else the
        // editor text colour if enabled, else the system text colour passed in. Neither key is set
        // here, so the last applies.
        QCOMPARE(Bindings::editorCursorColor(systemText).get(), systemText);

        defaults.setBool(QStringLiteral("settings.appearance.editor.text.enabled"), true);
        defaults.setDouble(QStringLiteral("settings.appearance.editor.text.red"), 1.4);
        defaults.setDouble(QStringLiteral("settings.appearance.editor.text.green"), -0.2);
        defaults.setDouble(QStringLiteral("settings.appearance.editor.text.blue"), 0.5);
        // The text colour is clamped on this path: 1.4 becomes 1, -0.2 becomes 0 and 0.5 stays.
        // Alpha was never stored and comes out as 1.
        QCOMPARE(Bindings::editorCursorColor(systemText).get(), QColor::fromRgbF(1, 0, 0.5f, 1));

        defaults.setBool(QStringLiteral("settings.appearance.editor.cursor.enabled"), true);
        defaults.setDouble(QStringLiteral("settings.appearance.editor.cursor.red"), 1.4);
        // The text colour is still enabled, so this also shows the cursor's own colour winning.
        // QColor keeps values above 1 in half precision, hence the tolerance instead of an exact
        // match.
        QVERIFY(std::abs(Bindings::editorCursorColor(systemText).get().redF() - 1.4) < 0.001); // unclamped

        defaults.setBool(QStringLiteral("settings.appearance.editor.cursor.enabled"), false);
        // The binding has to convert to RGB before storing: hue 0 at full saturation and value
        // must arrive as red 1 and green 0.
        Bindings::editorCursorColor(systemText).set(QColor::fromHsvF(0, 1, 1)); // pure red, picked as HSV
        QCOMPARE(defaults.boolValue(QStringLiteral("settings.appearance.editor.cursor.enabled")), std::optional(true));
        QCOMPARE(defaults.doubleValue(QStringLiteral("settings.appearance.editor.cursor.red")), std::optional(1.0));
        QCOMPARE(defaults.doubleValue(QStringLiteral("settings.appearance.editor.cursor.green")), std::optional(0.0));
        // The stored text colour keeps its unclamped 1.4, so picking a cursor colour doesn't write
        // to it.
        QCOMPARE(defaults.doubleValue(QStringLiteral("settings.appearance.editor.text.red")), std::optional(1.4));
    }

    void editorPanelReflectsOutsideChanges()
    {
        OverlayFixture f;
        QVERIFY(f.show());
        f.quickSettings.togglePane(QuickSettingsPane::editor);
        PaneQuickSettingsPanel *panel = f.overlay->panel();
        QVERIFY(panel->themePicker());
        QVERIFY(panel->workspaceShieldSlider()->isEnabled());
        UserDefaults::standard().setBool(QStringLiteral("settings.appearance.shield.enabled"), false);
        // The same panel object is checked directly after the write, so the slider must follow the
        // preference during the setBool call, without the panel being reopened.
        QVERIFY(!panel->workspaceShieldSlider()->isEnabled());
        QVERIFY(!renderToPng(&f.window, QStringLiteral("overlay-editor-panel")).isEmpty());
    }
};

// The test class is declared in a .cpp file, so its generated moc code is included below it to
// supply what Q_OBJECT declares.
QUILLSTEAD_TEST_MAIN(QuickSettingsOverlayTest)
#include "tst_QuickSettingsOverlay.moc"
