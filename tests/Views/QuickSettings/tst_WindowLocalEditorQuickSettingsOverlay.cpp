/*
 * Exercises a quick settings layer that lies over an editor window and holds a panel and, where
 * import buttons are on, file choosers above it. HostFixture supplies the window: it opens a
 * project, fills the layer with default presets and records entries the layer passes out. The
 * tests then follow clicks, keys and direct calls through the layer, watching which part closes,
 * where the keyboard focus goes and which signals are emitted. Two static functions, for the
 * panel's width and for applying a preset, are also checked on plain values.
 */
#include "State/AppStateTestSupport.h"

#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "State/Panes/PaneNavigationEntry.h"
#include "State/QuickSettings/QuickSettingsDefaults.h"
#include "Views/QuickSettings/PaneQuickSettingsPanel.h"
#include "Views/QuickSettings/ShieldQuickTogglePill.h"
#include "Views/Window/PaneFileLauncher/PaneLauncherBubble.h"
#include "Views/Window/PaneFileLauncher/PanePDFChooserView.h"
#include "Views/QuickSettings/WindowLocalEditorQuickSettingsOverlay.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>

using namespace AppStateTest;
using Layer = WindowLocalEditorQuickSettingsOverlay;

namespace {

// A stand-in for a floating window: the layer over a plain host, shown.
struct HostFixture {
    // Members are initialised in declaration order, and each record here uses the ones above it:
    // the note needs the folder's id, the project needs both.
    FolderRecord drafts = folder(QStringLiteral("Drafts"));
    NoteRecord chapter = note(QStringLiteral("Chapter One"), drafts.id);
    QuillProjectRecord project = makeProject(QStringLiteral("Novel"), NotebookSnapshot{{drafts}, {chapter}, std::nullopt});
    AppState appState;
    // Declared after appState and so destroyed before it, which lets the layer go while the state
    // it points to still exists.
    QWidget host;
    QList<PaneNavigationEntry> opened;
    Layer *layer = nullptr;

    explicit HostFixture(bool importButtons, QSize size = {820, 760})
    {
        appState.openProject(project.id, false);
        Layer::Options options{importButtons, {}};
        // Entries are collected only when import buttons are on; otherwise the layer gets an empty
        // callback.
        if (importButtons)
            options.onOpenEntry = [this](const PaneNavigationEntry &entry) { opened.append(entry); };
        layer = new Layer(&appState, options, &host);
        // Tests that expect the layer to be hidden after dismissal rely on this connection.
        QObject::connect(layer, &Layer::dismissed, layer, &QWidget::hide);
        Layer::Values values;
        values.presetCollection = QuickSettingsDefaults::defaultPresetCollection(QuickSettingsPane::editor);
        layer->setValues(values);
        host.resize(size);
        host.show();
        layer->show();
    }

    // Returns the result instead of asserting, because QVERIFY only leaves the function it is
    // written in. Each test therefore has to check it itself.
    bool exposed() { return QTest::qWaitForWindowExposed(&host); }
};

} // namespace

class WindowLocalEditorQuickSettingsOverlayTest : public QObject {
    Q_OBJECT
private slots:
    void init() { resetWorkspace(); }

    void panelWidth_data()
    {
        QTest::addColumn<double>("layer");
        QTest::addColumn<double>("panel");
        // The rows fit 52 percent of the layer's width, held between 300 and 520: 500 gives 260,
        // raised to 300; 800 gives 416; 1200 gives 624, cut to 520.
        QTest::newRow("narrow") << 500.0 << 300.0;
        QTest::newRow("in between") << 800.0 << 416.0;
        QTest::newRow("wide") << 1200.0 << 520.0;
    }
    void panelWidth()
    {
        QFETCH(double, layer);
        QFETCH(double, panel);
        QCOMPARE(Layer::panelWidth(layer), panel);
        HostFixture f(false, QSize(int(layer), 700));
        QVERIFY(f.exposed());
        QCOMPARE(f.layer->panel()->geometry().width(), int(panel));
        QCOMPARE(f.layer->panel()->y(), 10);
        // The panel is centred across the layer: at 800 wide it starts at (800 - 416) / 2 = 192.
        QCOMPARE(f.layer->panel()->x(), int(layer - panel) / 2);
    }

    // Unlike the main window's, a preset here is copied as it is: no
    // clamped strength, and the shields, lock and cursor stay.
    void presetAppliesUnclampedAndOnlyTheLook()
    {
        Layer::Values values;
        values.presetCollection = QuickSettingsDefaults::defaultPresetCollection(QuickSettingsPane::editor);
        values.presetCollection.presets[2].quillStrength = 0.05;
        values.presetCollection.presets[2].quillGlassEnabled = false;
        // The component of 1.4 lies above 1 on purpose, to show that it is carried over as it is.
        values.presetCollection.presets[2].backgroundColor = {0.2, 0.3, 1.4, 0.5};
        values.shieldEnabled = false;
        values.shieldStrength = 0.3;
        values.paneLocked = true;
        values.cursorColor = Qt::red;
        const Layer::Values applied = Layer::applyingPreset(values, 2);
        // Starting from the input means that a change to any compared field not listed below makes
        // the equality fail.
        Layer::Values expected = values;
        expected.presetCollection.activeIndex = 2;
        expected.quillEnabled = false;
        expected.quillStrength = 0.05;
        expected.backgroundColor = {0.2, 0.3, 1.4, 0.5};
        QVERIFY(applied == expected);
        // An index that names no preset must return the input unchanged, active index included.
        QVERIFY(Layer::applyingPreset(values, 5) == values);
        QVERIFY(Layer::applyingPreset(values, -1) == values);
    }

    void clicksOutsideCloseTheChooserThenTheLayer()
    {
        HostFixture f(true);
        QVERIFY(f.exposed());
        QSignalSpy dismissed(f.layer, &Layer::dismissed);
        // A click inside the panel must not count as one outside it.
        QTest::mouseClick(f.layer->panel(), Qt::LeftButton, {}, QPoint(30, 30));
        QCOMPARE(dismissed.size(), 0);

        // The floating editor's launchers open the choosers above the panel.
        for (PaneLauncherBubble *bubble : f.layer->panel()->findChildren<PaneLauncherBubble *>()) {
            if (bubble->toolTip() == QLatin1String("Import PDF in Editor"))
                QTest::mouseClick(bubble, Qt::LeftButton);
        }
        QVERIFY(qobject_cast<PanePDFChooserView *>(f.layer->chooser()));
        // The chooser is centred in the 820 wide host, so its left edge is at 197. The geometry is
        // polled, as it need not be final right after the click.
        QTRY_COMPARE(f.layer->chooser()->geometry(), QRect((820 - 426) / 2, 52, 426, 360));
        QVERIFY(!renderToPng(&f.host, QStringLiteral("window-local-pdf-chooser")).isEmpty());
        // Beside the chooser: only the chooser closes.
        QTest::mouseClick(f.host.windowHandle(), Qt::LeftButton, {}, QPoint(20, 700));
        QCOMPARE(f.layer->openChooser(), std::nullopt);
        QCOMPARE(dismissed.size(), 0);
        QVERIFY(f.layer->isVisible());

        // Beside the panel, with a chooser open: both go.
        f.layer->launchEditorChooser(EditorQuickImportKind::clipboard);
        // Called directly instead of through a click. It must close the chooser and still report
        // the dismissal just once.
        f.layer->dismissAll();
        QCOMPARE(f.layer->openChooser(), std::nullopt);
        QCOMPARE(dismissed.size(), 1);
        QVERIFY(!f.layer->isVisible());
    }

    // The layer takes the keyboard as it shows; Escape closes it with the
    // keyboard in it, and the control that had the keyboard before it showed
    // has it again.
    void escapeGivesTheKeyboardBack()
    {
        HostFixture f(false);
        QVERIFY(f.exposed());
        // The fixture has already shown the layer, so it is hidden first to let the field hold the
        // focus before the layer appears.
        f.layer->hide();
        auto *field = new QLineEdit(&f.host);
        field->show();
        f.host.activateWindow();
        // A widget has the focus only while its window is active, so setFocus() comes after this
        // wait.
        QVERIFY(QTest::qWaitForWindowActive(&f.host));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        f.layer->show();
        // The field was created after the layer and so is stacked above it until the layer is
        // raised.
        f.layer->raise();
        // focusWidget() can be null while the focus is moving, so that is tested before the
        // pointer is used.
        QTRY_VERIFY(QApplication::focusWidget() && f.layer->panel()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!f.layer->isVisible());
        QTRY_VERIFY(field->hasFocus());
    }

    // A chooser opened from its launcher by the keyboard takes the keyboard,
    // keeps Tab inside it, and gives the keyboard back to the launcher when
    // Escape closes it.
    void chooserTakesTheKeyboardAndGivesItBack()
    {
        HostFixture f(true);
        QVERIFY(f.exposed());
        f.host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.host));
        QTRY_VERIFY(QApplication::focusWidget() && f.layer->panel()->isAncestorOf(QApplication::focusWidget()));
        QWidget *launcher = nullptr;
        // Walks the panel with Tab until the launcher has the focus. The limit of 40 presses makes
        // a missing launcher fail the test instead of looping forever, and each stop on the way
        // must lie in the panel.
        for (int press = 0; press < 40 && !launcher; ++press) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus && f.layer->panel()->isAncestorOf(focus));
            if (focus->toolTip() == QLatin1String("Import PDF in Editor"))
                launcher = focus;
            else
                QTest::keyClick(focus, Qt::Key_Tab);
        }
        QVERIFY(launcher);
        // Space presses the focused button, so the launcher holds the focus when the chooser opens
        // and is the place to return to.
        QTest::keyClick(launcher, Qt::Key_Space);
        QVERIFY(qobject_cast<PanePDFChooserView *>(f.layer->chooser()));
        QWidget *chooser = f.layer->chooser();
        for (int press = 0; press < 12; ++press) {
            QTRY_VERIFY(QApplication::focusWidget() && chooser->isAncestorOf(QApplication::focusWidget()));
            // Even presses send Tab and odd ones Backtab, so both directions are tried. The focus
            // is checked to be in the chooser before each press.
            QTest::keyClick(QApplication::focusWidget(), press % 2 ? Qt::Key_Backtab : Qt::Key_Tab);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(f.layer->openChooser(), std::nullopt);
        QTRY_VERIFY(launcher->hasFocus());
    }

    void chosenEntryGoesToTheWindowAndClosesTheLayer()
    {
        HostFixture f(true);
        QVERIFY(f.exposed());
        QSignalSpy dismissed(f.layer, &Layer::dismissed);
        f.layer->launchEditorChooser(EditorQuickImportKind::file);
        // Passes an entry in directly, as if it had been chosen. It must reach the fixture's
        // callback once, then the chooser closes and the layer reports its dismissal.
        f.layer->openEditorEntry(PaneNavigationEntry::file(f.chapter, QStringLiteral("Current Project")));
        QCOMPARE(f.opened.size(), 1);
        QCOMPARE(f.opened.first().note().id, f.chapter.id);
        QCOMPARE(f.layer->openChooser(), std::nullopt);
        QCOMPARE(dismissed.size(), 1);
    }

    void clipboardPadHasNoLaunchersOrChoosers()
    {
        HostFixture f(false);
        QVERIFY(f.exposed());
        QVERIFY(f.layer->panel()->findChildren<PaneLauncherBubble *>().isEmpty());
        QVERIFY(f.layer->panel()->themePicker()); // the editor's panel otherwise
        // The layer was built without import buttons, so even a direct request must open nothing.
        f.layer->launchEditorChooser(EditorQuickImportKind::pdf);
        QCOMPARE(f.layer->openChooser(), std::nullopt);
        QVERIFY(!f.layer->chooser());
    }

    // The Desktop Shield is the shared preference; the Workspace Shield
    // strength is each window's own.
    void shieldsSplitBetweenSharedAndPerWindow()
    {
        HostFixture first(false);
        // Each fixture has its own state, host and layer, so the two have only process-wide
        // settings such as UserDefaults::standard() in common.
        HostFixture second(false);
        QVERIFY(first.exposed() && second.exposed());
        QSignalSpy edited(first.layer, &Layer::valuesEdited);
        QTest::mouseClick(first.layer->panel()->desktopShieldPill(), Qt::LeftButton);
        QCOMPARE(UserDefaults::standard().boolValue(QStringLiteral("settings.appearance.deskmat.enabled")),
                 std::optional(true));
        // The second panel was not touched; its slider is enabled because it follows the shared
        // preference.
        QVERIFY(second.layer->panel()->desktopShieldSlider()->isEnabled());
        // The shared preference is not one of the layer's own values, so no edit is reported for
        // it.
        QCOMPARE(edited.size(), 0);

        // The slider counts in thousandths, so 400 becomes a strength of 0.4. This value does
        // belong to the layer, so it is reported once and the other window keeps 1.0.
        first.layer->panel()->workspaceShieldSlider()->setValue(400);
        QCOMPARE(first.layer->values().shieldStrength, 0.4);
        QCOMPARE(edited.size(), 1);
        QCOMPARE(second.layer->values().shieldStrength, 1.0);
    }

    // A fresh panel each time the layer shows: no preset draft survives it.
    void reopeningDropsThePresetDraft()
    {
        HostFixture f(false);
        QVERIFY(f.exposed());
        f.layer->panel()->beginEditing(1, false);
        // Confirms that there is a draft to lose, without which the checks after reopening would
        // prove nothing.
        QVERIFY(f.layer->panel()->presetDraft());
        f.layer->dismissAll();
        f.layer->show();
        // panel() is asked for again here, because a pointer taken before the layer was shown
        // again would belong to the replaced panel.
        QVERIFY(!f.layer->panel()->presetDraft());
        QVERIFY(!f.layer->panel()->editingPresetIndex());
    }
};

QUILLSTEAD_TEST_MAIN(WindowLocalEditorQuickSettingsOverlayTest)
#include "tst_WindowLocalEditorQuickSettingsOverlay.moc"
