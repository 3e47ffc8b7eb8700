/*
 * Drives the quick settings panel of a pane through its real widgets, over the standard defaults
 * and a real controller. init resets the defaults and installs the default presets, Host builds
 * the bindings, and show() makes a panel from them; the tests then work a control or menu entry
 * and read the result from the defaults, the controller or the widget. Controls write to the live
 * pane until a preset is edited, and from then on to a draft that reaches the collection on Save.
 * The bindings capture the Host, so a panel has to be destroyed before the Host it was built from.
 */
#include "support/RenderChecks.h"
#include "support/TestEnvironment.h"

#include "Platform/UserDefaults.h"
#include "State/Appearance/AppearanceThemeLibrary.h"
#include "State/QuickSettings/QuickSettingsController.h"
#include "State/QuickSettings/QuickSettingsDefaults.h"
#include "Views/QuickSettings/PaneAppearanceControls.h"
#include "Views/QuickSettings/PanePresetBubble.h"
#include "Views/QuickSettings/PanePresetEditorCard.h"
#include "Views/QuickSettings/PanePresetsRow.h"
#include "Views/QuickSettings/PaneQuickSettingsPanel.h"
#include "Views/QuickSettings/QuickSettingsDisplay.h"
#include "Views/QuickSettings/QuickSettingsSwitch.h"
#include "Views/QuickSettings/QuickSettingsThemePicker.h"
#include "Views/QuickSettings/ShieldQuickTogglePill.h"
#include "Views/Settings/SettingsColorWell.h"
#include "Views/Window/PaneFileLauncher/PaneLauncherBubble.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

#include <cmath>
#include <limits>

namespace {

// NaN is unequal to itself and fails every ordered comparison, so tests that feed it in look at
// the clamped result instead of comparing it.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

QString paneKey(QuickSettingsPane pane)
{
    return QuickSettingsPanes::rawValue(pane);
}

// For the binder pane and "red" this gives settings.appearance.binder.background.red. The
// two-argument arg() replaces both markers in one pass, so a value is not scanned for markers
// again.
QString backgroundKey(QuickSettingsPane pane, const QString &component)
{
    return QStringLiteral("settings.appearance.%1.background.%2").arg(paneKey(pane), component);
}

// Binds a panel the way the main window binds it: the pane's preferences in
// the standard store and its presets in a real controller.
struct Host {
    QuickSettingsController controller;
    // Launch requests in the order the panel made them.
    QList<EditorQuickImportKind> launched;
    // Positions the panel asked to apply, noted before the controller sees them, so a request the
    // controller ignores is listed too.
    QList<qint64> applied;

    // Each binding is a getter and setter pair that goes to the store on every use, so two Inputs
    // made from the same Host see the same values. The callbacks capture this, which makes the
    // Host's lifetime the limit for whatever holds the result.
    PaneQuickSettingsPanel::Inputs inputs(QuickSettingsPane pane, bool withLaunchers = true)
    {
        UserDefaults *d = &UserDefaults::standard();
        // The lambdas copy the pointer, key and fallback, because they run long after this
        // function and its locals are gone. The fallback stands in for a key that holds no value.
        const auto boolBinding = [d](const QString &key, bool fallback) {
            return QuickSettingsBinding<bool>{[d, key, fallback] { return d->boolValue(key, fallback); },
                                              [d, key](const bool &value) { d->setBool(key, value); }};
        };
        const auto doubleBinding = [d](const QString &key, double fallback) {
            return QuickSettingsBinding<double>{[d, key, fallback] { return d->doubleValue(key, fallback); },
                                                [d, key](const double &value) { d->setDouble(key, value); }};
        };
        PaneQuickSettingsPanel::Inputs in;
        in.pane = pane;
        in.presetCollection = {[this, pane] { return controller.presetCollection(pane); },
                               [this, pane](const PanePresetCollection &c) { controller.updatePresetCollection(c, pane); }};
        // The shield and desk mat keys carry no pane name, so the panes share them. The quill,
        // background and lock keys below are per pane.
        in.shieldEnabled = boolBinding(QStringLiteral("settings.appearance.shield.enabled"), true);
        in.shieldStrength = doubleBinding(QStringLiteral("settings.appearance.shield.strength"), 1.0);
        in.deskMatEnabled = boolBinding(QStringLiteral("settings.appearance.deskmat.enabled"), false);
        in.deskMatStrength = doubleBinding(QStringLiteral("settings.appearance.deskmat.strength"), 0.7);
        in.quillEnabled = boolBinding(QStringLiteral("settings.appearance.quill.") + paneKey(pane), true);
        in.quillStrength = doubleBinding(QStringLiteral("settings.appearance.quill.opacity.") + paneKey(pane), 0.92);
        // With nothing stored the colour reads as opaque black: the three colour components fall
        // back to 0 and alpha to 1.
        in.backgroundColor = {[d, pane] {
                                  return CodableRGBAColor{d->doubleValue(backgroundKey(pane, "red"), 0),
                                                          d->doubleValue(backgroundKey(pane, "green"), 0),
                                                          d->doubleValue(backgroundKey(pane, "blue"), 0),
                                                          d->doubleValue(backgroundKey(pane, "alpha"), 1)};
                              },
                              [d, pane](const CodableRGBAColor &c) {
                                  // Choosing a colour also switches the background on. Tests use
                                  // this key as a trace: if it is absent, this setter has not run
                                  // since the reset.
                                  d->setBool(backgroundKey(pane, "enabled"), true);
                                  d->setDouble(backgroundKey(pane, "red"), c.red);
                                  d->setDouble(backgroundKey(pane, "green"), c.green);
                                  d->setDouble(backgroundKey(pane, "blue"), c.blue);
                                  d->setDouble(backgroundKey(pane, "alpha"), c.alpha);
                              }};
        in.paneLocked = boolBinding(QStringLiteral("settings.layout.lock.") + paneKey(pane), false);
        // The other panes leave the cursor binding unset, and their panels then show no cursor
        // row.
        if (pane == QuickSettingsPane::editor) {
            in.cursorColor = QuickSettingsBinding<QColor>{
                [d] {
                    // Reading takes no account of the stored alpha, so the colour comes back
                    // opaque although the setter below writes alpha as well.
                    return QColor::fromRgbF(float(d->doubleValue("settings.appearance.editor.cursor.red", 1)),
                                            float(d->doubleValue("settings.appearance.editor.cursor.green", 1)),
                                            float(d->doubleValue("settings.appearance.editor.cursor.blue", 1)));
                },
                [d](const QColor &c) {
                    d->setBool("settings.appearance.editor.cursor.enabled", true);
                    d->setDouble("settings.appearance.editor.cursor.red", c.redF());
                    d->setDouble("settings.appearance.editor.cursor.green", c.greenF());
                    d->setDouble("settings.appearance.editor.cursor.blue", c.blueF());
                    d->setDouble("settings.appearance.editor.cursor.alpha", c.alphaF());
                }};
            // Without this callback the editor panel offers no launcher bubbles, which one row of
            // sectionsFollowThePane relies on.
            if (withLaunchers)
                in.onEditorImportLaunch = [this](EditorQuickImportKind kind) { launched.append(kind); };
        }
        // Logs first and applies second. The controller then writes the preset's values to the
        // pane, which is how tests see an applied strength in the defaults.
        in.onPresetApply = [this, pane](qint64 index) {
            applied.append(index);
            controller.applyPreset(index, pane);
        };
        in.swatches = PaneQuickSettingsPanel::defaultSwatches();
        return in;
    }
};

// Records what reaches the panel's parent.
class Parent final : public QWidget {
public:
    int presses = 0;
    int contextMenus = 0;

protected:
    // Qt passes a mouse or context menu event that a child ignores on to its parent, so a count
    // above zero means the card let one through.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void contextMenuEvent(QContextMenuEvent *) override { ++contextMenus; }
};

// Finds a menu entry by its exact text and triggers it as if chosen. The menu is created without a
// parent, so the unique_ptr is its owner. QFAIL returns from this helper alone: the calling test
// is marked as failed but runs on.
void trigger(PaneQuickSettingsPanel *panel, qint64 position, const QString &entry)
{
    std::unique_ptr<QMenu> menu(panel->presetsRow()->menuFor(position, nullptr));
    for (QAction *action : menu->actions()) {
        if (action->text() == entry) {
            action->trigger();
            return;
        }
    }
    QFAIL(qPrintable("no menu entry " + entry));
}

// The fallback of -1 lies outside the values these tests store, so a key that was never written
// can't pass for a stored 0.
double stored(const QString &key)
{
    return UserDefaults::standard().doubleValue(key, -1);
}

} // namespace

class PaneQuickSettingsPanelTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
        // An empty JSON array as the stored theme library, so a test does not start with themes
        // saved by another.
        defaults.setData(AppearanceThemeLibrary::libraryKey, QByteArray("[]"));
        m_host = std::make_unique<Host>();
        // The editor and binder get known presets. The inspector is left with whatever the
        // controller holds for it, so tests that depend on presets use the other two.
        m_host->controller.updatePresetCollection(QuickSettingsDefaults::defaultPresetCollection(QuickSettingsPane::editor),
                                                  QuickSettingsPane::editor);
        m_host->controller.updatePresetCollection(QuickSettingsDefaults::defaultPresetCollection(QuickSettingsPane::binder),
                                                  QuickSettingsPane::binder);
    }

    void cleanup()
    {
        // The panel goes first because its bindings still point into the Host.
        m_panel.reset();
        m_host.reset();
    }

    void sectionsFollowThePane_data()
    {
        // The shields column also stands for the theme picker: the test expects both or neither.
        // The last editor row differs from the one before it in the launch callback alone, which
        // takes the launchers from 3 to 0.
        QTest::addColumn<QuickSettingsPane>("pane");
        QTest::addColumn<bool>("withLaunchers");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("shields");
        QTest::addColumn<int>("launchers");
        QTest::addColumn<bool>("cursorRow");
        QTest::newRow("binder") << QuickSettingsPane::binder << true << "Binder Quick Settings" << false << 0 << false;
        QTest::newRow("inspector") << QuickSettingsPane::inspector << true << "Inspector Quick Settings" << false << 0
                                   << false;
        QTest::newRow("editor") << QuickSettingsPane::editor << true << "Main Editor Quick Settings" << true << 3 << true;
        QTest::newRow("editor without launch callback")
            << QuickSettingsPane::editor << false << "Main Editor Quick Settings" << true << 0 << true;
    }

    void sectionsFollowThePane()
    {
        QFETCH(QuickSettingsPane, pane);
        QFETCH(bool, withLaunchers);
        QFETCH(QString, title);
        QFETCH(bool, shields);
        QFETCH(int, launchers);
        QFETCH(bool, cursorRow);
        show(m_host->inputs(pane, withLaunchers));
        QStringList labels;
        for (QLabel *label : m_panel->findChildren<QLabel *>())
            labels.append(label->text());
        QVERIFY(labels.contains(title));
        QCOMPARE(labels.contains("Quill Shields"), shields);
        QCOMPARE(m_panel->desktopShieldPill() != nullptr, shields);
        QCOMPARE(m_panel->themePicker() != nullptr, shields);
        QCOMPARE(m_panel->findChildren<PaneLauncherBubble *>().size(), launchers);
        // A missing cursor row and a hidden one both count as not shown; the null check comes
        // first so that a pane without the row is not dereferenced.
        QCOMPARE(m_panel->appearanceControls()->cursorRow() && m_panel->appearanceControls()->cursorRow()->isVisible(),
                 cursorRow);
        QCOMPARE(m_panel->appearanceControls()->titleLabel()->text(), QString("Pane Material"));
        QVERIFY(m_panel->lockSwitch()->isVisible());
        // The editor card exists from the start and stays hidden until a preset is edited.
        QVERIFY(!m_panel->presetEditorCard()->isVisible());
        // The narrowest card a host makes still holds everything: 220 for a
        // side pane, 300 for an editor (its column is never below 320).
        const int narrowest = pane == QuickSettingsPane::editor ? 300 : 220;
        // The content widget is measured, not the panel, because a scroll area can be made smaller
        // than what it holds and would hide an overflow.
        const int minimum = m_panel->findChild<QWidget *>("quickSettingsContent")->minimumSizeHint().width();
        QVERIFY2(minimum <= narrowest, qPrintable(QString::number(minimum)));
    }

    void launcherBubblesReportTheirKind()
    {
        show(m_host->inputs(QuickSettingsPane::editor));
        QStringList tips;
        // Clicks the bubbles in the order findChildren returns them, so the two lists below also
        // pin which tooltip belongs to which kind.
        for (PaneLauncherBubble *bubble : m_panel->findChildren<PaneLauncherBubble *>()) {
            tips.append(bubble->toolTip());
            QTest::mouseClick(bubble, Qt::LeftButton, {}, bubble->rect().center());
        }
        QCOMPARE(tips, (QStringList{"Import from Clipboard in Editor", "Open file in Editor", "Import PDF in Editor"}));
        QCOMPARE(m_host->launched, (QList<EditorQuickImportKind>{EditorQuickImportKind::clipboard,
                                                                  EditorQuickImportKind::file, EditorQuickImportKind::pdf}));
    }

    void cardSwallowsClicksAndContextMenus()
    {
        Parent parent;
        PaneQuickSettingsPanel panel(m_host->inputs(QuickSettingsPane::binder), &parent);
        panel.resize(300, panel.sizeHint().height());
        parent.resize(400, 800);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(150, 5));
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(150, 5), panel.mapToGlobal(QPoint(150, 5)));
        // Delivered synchronously through the application, which includes the hand-over to the
        // parent if the panel ignores the event. The counters can therefore be read straight away.
        QApplication::sendEvent(&panel, &menu);
        QCOMPARE(parent.presses, 0);
        QCOMPARE(parent.contextMenus, 0);
    }

    // A host that places the card by hand sets its width; the card grows
    // and shrinks with the preset editor.
    void placedCardFollowsItsContent()
    {
        QWidget host;
        host.resize(500, 900);
        // Owned by the host widget through its parent. No layout is involved, so the position and
        // width stay as set here and the height is up to the card.
        auto *panel = new PaneQuickSettingsPanel(m_host->inputs(QuickSettingsPane::binder), &host);
        panel->setGeometry(10, 8, 300, panel->sizeHint().height());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Height with the preset editor closed. Cancel has to bring the card back to exactly this
        // value.
        const int closed = panel->height();
        trigger(panel, 0, "Edit Preset…");
        QTRY_VERIFY(panel->height() > closed);
        QCOMPARE(panel->width(), 300);
        // The open editor card must end inside the panel, so the growth really made room for it.
        QVERIFY(panel->presetEditorCard()->geometry().bottom() < panel->height());
        QTest::mouseClick(panel->presetEditorCard()->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(panel->height(), closed);

        // In a short window the card keeps to the room left and scrolls.
        host.resize(500, 300);
        QTRY_COMPARE(host.height(), 300);
        panel->setGeometry(10, 8, 300, panel->sizeHint().height());
        // The full size hint was asked for, but the card takes the host's 300 less its top offset
        // of 8 and an equal gap below, 284 in all.
        QCOMPARE(panel->height(), 300 - 8 - 8);
        auto *scroll = panel->findChild<QScrollArea *>();
        // A maximum above 0 means the content is taller than the viewport, so there is something
        // to scroll.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // Scrolls to the lock switch and then asks for its visible region, which is empty for a
        // widget that is clipped away entirely.
        scroll->ensureWidgetVisible(panel->lockSwitch());
        QVERIFY(panel->lockSwitch()->visibleRegion().boundingRect().height() > 0);
    }

    void bubblesShowTheCollection()
    {
        show(m_host->inputs(QuickSettingsPane::editor));
        // The default editor collection has five presets with position 1 active. The active bubble
        // is drawn at 1.08 of its size, the others at 1.0.
        const QList<PanePresetBubble *> bubbles = m_panel->presetsRow()->bubbles();
        QCOMPARE(bubbles.size(), 5);
        QStringList names;
        for (PanePresetBubble *bubble : bubbles)
            names.append(bubble->toolTip());
        QCOMPARE(names, (QStringList{"Glass 10%", "Glass 65%", "Glass 100%", "Black Tint", "Classic"}));
        QCOMPARE(bubbles.at(1)->isActive(), true);
        QCOMPARE(bubbles.at(1)->scale(), 1.08);
        QCOMPARE(bubbles.at(0)->scale(), 1.0);
    }

    // Out-of-range active positions, empty lists and unusable tints draw
    // clamped, with no active bubble.
    void badCollectionsDrawSafely_data()
    {
        QTest::addColumn<std::optional<qint64>>("activeIndex");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("tintComponent");
        // The first four rows vary the active position against the number of presets; 0 is out of
        // range too once the list is empty. The tint rows have no active preset, so the tint is
        // the one thing they test.
        QTest::newRow("negative active") << std::optional<qint64>(-1) << 5 << 0.5;
        QTest::newRow("active past the end") << std::optional<qint64>(7) << 5 << 0.5;
        QTest::newRow("no active") << std::optional<qint64>() << 5 << 0.5;
        QTest::newRow("empty") << std::optional<qint64>(0) << 0 << 0.5;
        QTest::newRow("NaN tint") << std::optional<qint64>() << 2 << notANumber;
        QTest::newRow("tint above 1") << std::optional<qint64>() << 2 << 3.0;
        QTest::newRow("tint below 0") << std::optional<qint64>() << 2 << -2.0;
    }

    void badCollectionsDrawSafely()
    {
        QFETCH(std::optional<qint64>, activeIndex);
        QFETCH(int, count);
        QFETCH(double, tintComponent);
        PanePresetCollection collection = QuickSettingsDefaults::defaultPresetCollection(QuickSettingsPane::binder);
        // mid() cuts the default list to count presets, and a count of 0 leaves it empty. The tint
        // value then goes into all four components, alpha included.
        collection.presets = collection.presets.mid(0, count);
        for (PaneAppearancePreset &preset : collection.presets)
            preset.bubbleTint = {tintComponent, tintComponent, tintComponent, tintComponent};
        collection.activeIndex = activeIndex;
        m_host->controller.updatePresetCollection(collection, QuickSettingsPane::binder);
        show(m_host->inputs(QuickSettingsPane::binder));
        QCOMPARE(m_panel->presetsRow()->bubbles().size(), count);
        for (PanePresetBubble *bubble : m_panel->presetsRow()->bubbles()) {
            QVERIFY(!bubble->isActive());
            const QColor tint = bubble->tint();
            // NaN fails both comparisons, so this range check rejects it as well as values outside
            // 0 to 1.
            QVERIFY(tint.redF() >= 0 && tint.redF() <= 1 && tint.alphaF() >= 0 && tint.alphaF() <= 1);
        }
        // Painting into a pixmap makes the panel and its bubbles draw with these values, beyond
        // merely holding them.
        QVERIFY(!m_panel->grab().isNull());
        // Applying a position out of range changes nothing.
        const double before = stored("settings.appearance.quill.opacity.binder");
        // With five presets this asks for position 8, with none for position 3, so it is past the
        // end in each row. A fresh Inputs works here because it shares the Host's controller.
        m_host->inputs(QuickSettingsPane::binder).onPresetApply(count + 3);
        QCOMPARE(stored("settings.appearance.quill.opacity.binder"), before);
        // The collection keeps its active position as given, for example -1 or 7: the clamping
        // concerns drawing and is not written back.
        QCOMPARE(m_host->controller.presetCollection(QuickSettingsPane::binder), collection);
    }

    void hostileNamesStayPlain()
    {
        PanePresetCollection collection = QuickSettingsDefaults::defaultPresetCollection(QuickSettingsPane::binder);
        // Three cases in one collection: no name, a name far too long to show, and a name that
        // reads as markup.
        collection.presets[0].name = QString();
        collection.presets[1].name = QString(10000, QLatin1Char('W'));
        collection.presets[2].name = QStringLiteral("<b>bold</b><img src=x>");
        m_host->controller.updatePresetCollection(collection, QuickSettingsPane::binder);
        show(m_host->inputs(QuickSettingsPane::binder));
        const QList<PanePresetBubble *> bubbles = m_panel->presetsRow()->bubbles();
        QCOMPARE(bubbles.at(0)->toolTip(), QString());
        // The long name is cut to at most 120 characters, the closing ellipsis (U+2026) included.
        QVERIFY(bubbles.at(1)->toolTip().size() <= 120);
        QVERIFY(bubbles.at(1)->toolTip().endsWith(QChar(0x2026)));
        // Qt tooltips switch to rich text when the text looks like markup, so the name has to
        // arrive escaped to appear as typed.
        QVERIFY(bubbles.at(2)->toolTip().contains("&lt;b&gt;bold&lt;/b&gt;"));
        QVERIFY(!bubbles.at(2)->toolTip().contains("<b>"));
        // The panel keeps its width however long a name is.
        QCOMPARE(m_panel->width(), 320);
    }

    void bubbleClickAppliesThroughTheHost()
    {
        show(m_host->inputs(QuickSettingsPane::editor));
        // The same pointer is clicked again further down, so applying a preset has to keep the
        // existing bubble widgets and not rebuild the row.
        PanePresetBubble *third = m_panel->presetsRow()->bubbles().at(2);
        QTest::mouseClick(third, Qt::LeftButton, {}, third->rect().center());
        QCOMPARE(m_host->controller.presetCollection(QuickSettingsPane::editor).activeIndex, 2);
        // Position 2 is "Glass 100%", whose strength of 1.0 has now reached the live pane.
        QCOMPARE(stored("settings.appearance.quill.opacity.editor"), 1.0);
        QTRY_VERIFY(m_panel->presetsRow()->bubbles().at(2)->isActive());
        // The active bubble applies again; nothing opens the editor.
        QTest::mouseClick(third, Qt::LeftButton, {}, third->rect().center());
        // Both clicks count: a click on the bubble that is already active is passed on and not
        // dropped.
        QCOMPARE(m_host->applied, (QList<qint64>{2, 2}));
        QVERIFY(!m_panel->editingPresetIndex());
    }

    void editingRoutesControlsToTheDraft()
    {
        show(m_host->inputs(QuickSettingsPane::editor));
        UserDefaults &d = UserDefaults::standard();
        // Gives the live pane values of its own, glass off and strength 0.5, so a control that
        // wrote past the draft would show up in the checks near the end.
        d.setBool("settings.appearance.quill.editor", false);
        d.setDouble("settings.appearance.quill.opacity.editor", 0.5);
        // The defaults were changed behind the panel's bindings, so it is told to read them again
        // before editing begins.
        m_panel->refresh();
        const PanePresetCollection before = m_host->controller.presetCollection(QuickSettingsPane::editor);

        trigger(m_panel.get(), 3, "Edit Preset…");
        QCOMPARE(m_panel->editingPresetIndex(), 3);
        QVERIFY(m_panel->presetEditorCard()->isVisible());
        QCOMPARE(m_panel->presetEditorCard()->nameField()->text(), QString("Black Tint"));
        PaneAppearanceControls *controls = m_panel->appearanceControls();
        QCOMPARE(controls->titleLabel()->text(), QString("Preset Material"));
        // The cursor colour is not part of a preset, so its row is hidden while the controls stand
        // for the draft.
        QVERIFY(!controls->cursorRow()->isVisible());

        // The draft's glass is what the controls show and change.
        const bool draftGlass = before.presets[3].quillGlassEnabled;
        QCOMPARE(controls->glassSwitch()->isChecked(), draftGlass);
        // Reads the starting state from the preset and expects its opposite, so the check does not
        // depend on which way the default is set.
        QTest::mouseClick(controls->glassSwitch(), Qt::LeftButton);
        QCOMPARE(m_panel->presetDraft()->quillGlassEnabled, !draftGlass);
        // The slider counts in thousandths: 300 becomes a strength of 0.3 and the label shows 30%.
        controls->strengthSlider()->setValue(300);
        QCOMPARE(m_panel->presetDraft()->quillStrength, 0.3);
        QCOMPARE(controls->strengthLabel()->text(), QString("30%"));
        // Reads as an implication: the background may be on only if the preset already had it on.
        // Changing glass and strength must not enable it; picking a colour, just below, must.
        QVERIFY(!m_panel->presetDraft()->backgroundEnabled || before.presets[3].backgroundEnabled);
        emit controls->backgroundWell()->colorPicked(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.8f));
        QVERIFY(m_panel->presetDraft()->backgroundEnabled);
        // QColor returns its components as float, so 0.4 comes back with a small rounding error
        // and is compared within a tolerance.
        QVERIFY(std::abs(m_panel->presetDraft()->backgroundColor.green - 0.4) < 1e-6);
        QTest::keyClicks(m_panel->presetEditorCard()->nameField(), " X");
        QCOMPARE(m_panel->presetDraft()->name, QString("Black Tint X"));
        // The signal is emitted directly, which stands for a pick without opening a colour dialog.
        emit m_panel->presetEditorCard()->tintWell()->colorPicked(QColor::fromRgbF(1, 0, 0, 1));
        QCOMPARE(m_panel->presetDraft()->bubbleTint, (CodableRGBAColor{1, 0, 0, 1}));

        // Nothing reached the pane or the collection.
        QCOMPARE(d.boolValue("settings.appearance.quill.editor", true), false);
        // Still the 0.5 set at the start, not the 0.3 the slider gave the draft.
        QCOMPARE(stored("settings.appearance.quill.opacity.editor"), 0.5);
        // The live background setter writes this key on each call, so its absence shows the picked
        // colour went to the draft alone.
        QVERIFY(!d.contains(backgroundKey(QuickSettingsPane::editor, "enabled")));
        QCOMPARE(m_host->controller.presetCollection(QuickSettingsPane::editor), before);

        // Cancel throws the draft away, and the same controls turn back to the live pane with
        // their old title and cursor row.
        QTest::mouseClick(m_panel->presetEditorCard()->cancelButton(), Qt::LeftButton);
        QVERIFY(!m_panel->editingPresetIndex() && !m_panel->presetDraft());
        QVERIFY(!m_panel->presetEditorCard()->isVisible());
        QCOMPARE(controls->titleLabel()->text(), QString("Pane Material"));
        QVERIFY(controls->cursorRow()->isVisible());
        QCOMPARE(m_host->controller.presetCollection(QuickSettingsPane::editor), before);
        QCOMPARE(stored("settings.appearance.quill.opacity.editor"), 0.5);
        QVERIFY(m_host->applied.isEmpty());
    }

    void saveWritesTheWholeDraftThenApplies()
    {
        show(m_host->inputs(QuickSettingsPane::binder));
        // Saving replaces the contents of a preset but not its identity, so the ID is noted before
        // the edit.
        const QUuid oldID = m_host->controller.presetCollection(QuickSettingsPane::binder).presets[0].id;
        trigger(m_panel.get(), 0, "Rename");
        // Rename opens the same editor as Edit Preset and moves the focus to the name field. Focus
        // can arrive a little later, hence the polling.
        QTRY_VERIFY(m_panel->presetEditorCard()->nameField()->hasFocus());
        m_panel->presetEditorCard()->nameField()->clear();
        // clear() is a change made by the program and does not emit textEdited, which is reserved
        // for typing. The signal is sent by hand so that the draft takes the empty name.
        emit m_panel->presetEditorCard()->nameField()->textEdited(QString());
        // 50 thousandths, a strength of 0.05. The preset stores it unchanged, while the pane gets
        // 0.1 once the controller applies it.
        m_panel->appearanceControls()->strengthSlider()->setValue(50);
        QTest::mouseClick(m_panel->presetEditorCard()->saveButton(), Qt::LeftButton);

        const PanePresetCollection after = m_host->controller.presetCollection(QuickSettingsPane::binder);
        QCOMPARE(after.presets[0].id, oldID);
        QCOMPARE(after.presets[0].name, QString());
        QCOMPARE(after.presets[0].quillStrength, 0.05);
        // Saving also makes the edited preset the active one and applies it once through the host.
        QCOMPARE(after.activeIndex, 0);
        QCOMPARE(m_host->applied, QList<qint64>{0});
        // The controller holds an applied strength to at least 0.1.
        QCOMPARE(stored("settings.appearance.quill.opacity.binder"), 0.1);
        QVERIFY(!m_panel->presetDraft());
        QCOMPARE(m_panel->presetsRow()->bubbles().at(0)->toolTip(), QString());
    }

    void editingAnotherPresetDropsTheFirstDraft()
    {
        show(m_host->inputs(QuickSettingsPane::binder));
        const PanePresetCollection before = m_host->controller.presetCollection(QuickSettingsPane::binder);
        trigger(m_panel.get(), 0, "Edit Preset…");
        // This text lives in the first draft alone. Opening the editor on another preset replaces
        // that draft, without saving it and without asking.
        QTest::keyClicks(m_panel->presetEditorCard()->nameField(), "changed");
        trigger(m_panel.get(), 2, "Edit Preset…");
        QCOMPARE(m_panel->editingPresetIndex(), 2);
        QCOMPARE(m_panel->presetDraft()->name, QString("Glass 100%"));
        QCOMPARE(m_host->controller.presetCollection(QuickSettingsPane::binder), before);
    }

    void resetRestoresTheDefault()
    {
        // Changes two presets: position 0, which is not active, and position 1, which is. Reset
        // restores both, but it applies a preset to the pane only when that preset is active.
        PanePresetCollection collection = QuickSettingsDefaults::defaultPresetCollection(QuickSettingsPane::binder);
        collection.presets[0].name = "Mine";
        collection.presets[1].name = "Active";
        collection.presets[1].quillStrength = 0.3;
        m_host->controller.updatePresetCollection(collection, QuickSettingsPane::binder);
        show(m_host->inputs(QuickSettingsPane::binder));

        trigger(m_panel.get(), 0, "Reset to Default");
        QCOMPARE(m_host->controller.presetCollection(QuickSettingsPane::binder).presets[0].name, QString("Glass 10%"));
        // Position 0 was not active, so the pane is left alone.
        QVERIFY(m_host->applied.isEmpty());

        trigger(m_panel.get(), 1, "Reset to Default");
        QCOMPARE(m_host->controller.presetCollection(QuickSettingsPane::binder).presets[1].name, QString("Glass 65%"));
        QCOMPARE(m_host->applied, QList<qint64>{1});
        // The strength goes from 0.3 in the changed preset to the default 0.65, and reaches the
        // pane because position 1 is active.
        QCOMPARE(stored("settings.appearance.quill.opacity.binder"), 0.65);

        // Resetting the preset under edit keeps the card; Save then writes the draft.
        trigger(m_panel.get(), 1, "Edit Preset…");
        QTest::keyClicks(m_panel->presetEditorCard()->nameField(), " draft");
        trigger(m_panel.get(), 1, "Reset to Default");
        QVERIFY(m_panel->presetEditorCard()->isVisible());
        // The draft is a copy taken when editing began, so resetting the preset underneath does
        // not change what has been typed.
        QCOMPARE(m_panel->presetDraft()->name, QString("Glass 65% draft"));
        QTest::mouseClick(m_panel->presetEditorCard()->saveButton(), Qt::LeftButton);
        QCOMPARE(m_host->controller.presetCollection(QuickSettingsPane::binder).presets[1].name,
                 QString("Glass 65% draft"));
    }

    // A project load may replace the collection with a shorter one while a
    // preset is edited: Save and Reset then close the editor and write nothing.
    void staleEditingPositionWritesNothing()
    {
        show(m_host->inputs(QuickSettingsPane::binder));
        trigger(m_panel.get(), 4, "Edit Preset…");
        // Built while five presets exist and kept past the replacement, so its actions still refer
        // to position 4 when the collection has only two.
        std::unique_ptr<QMenu> staleMenu(m_panel->presetsRow()->menuFor(4, nullptr));
        PanePresetCollection shorter = QuickSettingsDefaults::defaultPresetCollection(QuickSettingsPane::binder);
        shorter.presets = shorter.presets.mid(0, 2);
        m_host->controller.updatePresetCollection(shorter, QuickSettingsPane::binder);
        // The row shrinks to two bubbles while the editor stays open on position 4. Save has to
        // check that position against the current collection before it writes.
        m_panel->refresh();
        QCOMPARE(m_panel->presetsRow()->bubbles().size(), 2);

        QTest::mouseClick(m_panel->presetEditorCard()->saveButton(), Qt::LeftButton);
        QVERIFY(!m_panel->editingPresetIndex());
        QVERIFY(!m_panel->presetEditorCard()->isVisible());
        QCOMPARE(m_host->controller.presetCollection(QuickSettingsPane::binder), shorter);
        QVERIFY(m_host->applied.isEmpty());

        // Taken by index from the menu kept above. The trigger helper would ask for a new menu and
        // miss the case of an action that outlived its preset.
        staleMenu->actions().at(2)->trigger();
        QCOMPARE(m_host->controller.presetCollection(QuickSettingsPane::binder), shorter);
        QVERIFY(m_host->applied.isEmpty());
    }

    void liveBackgroundEdits()
    {
        UserDefaults &d = UserDefaults::standard();
        // The background controls are disabled while glass is on, so glass is turned off before
        // the panel is shown.
        d.setBool("settings.appearance.quill.binder", false);
        d.setDouble(backgroundKey(QuickSettingsPane::binder, "red"), 0.1);
        d.setDouble(backgroundKey(QuickSettingsPane::binder, "green"), 0.2);
        d.setDouble(backgroundKey(QuickSettingsPane::binder, "blue"), 0.3);
        d.setDouble(backgroundKey(QuickSettingsPane::binder, "alpha"), 0.4);
        show(m_host->inputs(QuickSettingsPane::binder));
        const PanePresetCollection before = m_host->controller.presetCollection(QuickSettingsPane::binder);
        PaneAppearanceControls *controls = m_panel->appearanceControls();
        QCOMPARE(controls->opacityLabel()->text(), QString("40%"));

        // The "Amber" swatch keeps the background's opacity.
        QAbstractButton *amber = controls->swatchButtons().at(4);
        // Confirms that position 4 really is Amber, so a reordered swatch list fails here and not
        // in the colour checks below.
        QCOMPARE(amber->toolTip(), QString("Amber"));
        QTest::mouseClick(amber, Qt::LeftButton);
        const CodableRGBAColor amberColor = QuickSettingsDefaults::amber();
        QCOMPARE(stored(backgroundKey(QuickSettingsPane::binder, "red")), amberColor.red);
        QCOMPARE(stored(backgroundKey(QuickSettingsPane::binder, "blue")), amberColor.blue);
        // A swatch replaces red, green and blue, and leaves the 0.4 alpha set above as it was.
        QCOMPARE(stored(backgroundKey(QuickSettingsPane::binder, "alpha")), 0.4);
        QCOMPARE(d.boolValue(backgroundKey(QuickSettingsPane::binder, "enabled"), false), true);

        // The opacity slider keeps the colour.
        controls->opacitySlider()->setValue(750);
        // The other way round: the slider at 750 writes an alpha of 0.75 and keeps the Amber
        // components.
        QCOMPARE(stored(backgroundKey(QuickSettingsPane::binder, "red")), amberColor.red);
        QCOMPARE(stored(backgroundKey(QuickSettingsPane::binder, "alpha")), 0.75);
        QCOMPARE(controls->opacityLabel()->text(), QString("75%"));

        // A picked colour is stored as sRGB, unclamped components included.
        emit controls->backgroundWell()->colorPicked(QColor::fromHsvF(0.0f, 1.0f, 1.0f, 0.5f));
        // Full saturation and value at hue 0 is pure red. The colour is given as HSV to show that
        // it is converted before its RGB components are stored.
        QCOMPARE(stored(backgroundKey(QuickSettingsPane::binder, "red")), 1.0);
        QCOMPARE(stored(backgroundKey(QuickSettingsPane::binder, "green")), 0.0);
        // QColor keeps integer components, so 0.5 can't be held exactly and a tolerance is needed.
        QVERIFY(qAbs(stored(backgroundKey(QuickSettingsPane::binder, "alpha")) - 0.5) < 1e-3);
        // Live edits belong to the pane; none of them flows back into a preset.
        QCOMPARE(m_host->controller.presetCollection(QuickSettingsPane::binder), before);
    }

    void storedComponentsShowClamped()
    {
        UserDefaults &d = UserDefaults::standard();
        d.setDouble(backgroundKey(QuickSettingsPane::binder, "red"), 1.7);
        d.setDouble(backgroundKey(QuickSettingsPane::binder, "green"), -0.4);
        d.setDouble(backgroundKey(QuickSettingsPane::binder, "blue"), notANumber);
        d.setDouble(backgroundKey(QuickSettingsPane::binder, "alpha"), 1.4);
        show(m_host->inputs(QuickSettingsPane::binder));
        const QColor shown = m_panel->appearanceControls()->backgroundWell()->color();
        // 1.7 shows as 1, -0.4 and NaN as 0, and the alpha of 1.4 as 1.
        QCOMPARE(shown, QColor::fromRgbF(1, 0, 0, 1));
        QCOMPARE(m_panel->appearanceControls()->opacityLabel()->text(), QString("100%"));
        // Showing a value does not repair it: the store keeps 1.7 until the user picks a colour.
        QCOMPARE(stored(backgroundKey(QuickSettingsPane::binder, "red")), 1.7);
    }

    void glassSwitchesWhichControlsWork_data()
    {
        QTest::addColumn<bool>("glass");
        QTest::newRow("glass on") << true;
        QTest::newRow("glass off") << false;
    }

    void glassSwitchesWhichControlsWork()
    {
        QFETCH(bool, glass);
        UserDefaults::standard().setBool("settings.appearance.quill.editor", glass);
        show(m_host->inputs(QuickSettingsPane::editor));
        PaneAppearanceControls *controls = m_panel->appearanceControls();
        // Glass and a plain background exclude each other. The strength slider works with glass
        // on; the colour well, swatches and background opacity work with it off.
        QCOMPARE(controls->strengthSlider()->isEnabled(), glass);
        QCOMPARE(controls->backgroundWell()->isEnabled(), !glass);
        QCOMPARE(controls->swatchRow()->isEnabled(), !glass);
        QCOMPARE(controls->opacitySlider()->isEnabled(), !glass);
        // The switch stays usable in both states, otherwise there would be no way back. The cursor
        // colour does not depend on glass either.
        QVERIFY(controls->glassSwitch()->isEnabled());
        QVERIFY(controls->cursorWell()->isEnabled());
    }

    void percentLabels_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // The percentage is cut and not rounded: 0.659 gives 65%, where rounding would give 66%.
        QTest::newRow("0.659") << 0.659 << "65%";
        QTest::newRow("0") << 0.0 << "0%";
        QTest::newRow("1") << 1.0 << "100%";
        QTest::newRow("above 1") << 1.4 << "100%";
        QTest::newRow("below 0") << -0.3 << "0%";
        // NaN has no place between 0 and 1 and is shown as 0%, while infinity clamps to 100% like
        // other values above 1.
        QTest::newRow("NaN") << notANumber << "0%";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "100%";
    }

    void percentLabels()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        UserDefaults::standard().setDouble("settings.appearance.quill.opacity.editor", value);
        show(m_host->inputs(QuickSettingsPane::editor));
        QCOMPARE(m_panel->appearanceControls()->strengthLabel()->text(), text);
    }

    void swatchTooltipsByPosition()
    {
        QStringList tips;
        // Seven positions for six texts: position 6 gets the same text as position 5.
        for (qsizetype position = 0; position < 7; ++position)
            tips.append(PaneAppearanceControls::swatchToolTip(position));
        QCOMPARE(tips, (QStringList{"Black", "White", "Neutral Gray", "Warm Tan", "Amber", "Cool Blue", "Cool Blue"}));
    }

    void cursorPickIsStoredAsSrgb()
    {
        show(m_host->inputs(QuickSettingsPane::editor));
        // Hue one third is pure green, so the stored components must be 1 for green and 0 for red.
        // HSV values stored without conversion would fail this.
        emit m_panel->appearanceControls()->cursorWell()->colorPicked(QColor::fromHsvF(1.0f / 3, 1.0f, 1.0f));
        UserDefaults &d = UserDefaults::standard();
        QCOMPARE(d.boolValue("settings.appearance.editor.cursor.enabled", false), true);
        QCOMPARE(stored("settings.appearance.editor.cursor.green"), 1.0);
        QCOMPARE(stored("settings.appearance.editor.cursor.red"), 0.0);
    }

    void shieldsWriteTheirBindings()
    {
        show(m_host->inputs(QuickSettingsPane::editor));
        UserDefaults &d = UserDefaults::standard();
        ShieldQuickTogglePill *desk = m_panel->desktopShieldPill();
        QSlider *deskSlider = m_panel->desktopShieldSlider();
        // The cast is unchecked, so a slider passed in here has to carry an opacity effect.
        const auto opacity = [](QSlider *slider) {
            return static_cast<QGraphicsOpacityEffect *>(slider->graphicsEffect())->opacity();
        };
        // Nothing is stored yet, so the pills show the Host's fallbacks: desktop shield off,
        // workspace shield on. The slider of a shield that is off is disabled and dimmed to 0.4.
        QCOMPARE(desk->toolTip(), QString("Desktop Shield Off"));
        QVERIFY(!deskSlider->isEnabled());
        QCOMPARE(opacity(deskSlider), 0.4);
        QCOMPARE(m_panel->workspaceShieldPill()->toolTip(), QString("Workspace Shield On"));
        QCOMPARE(opacity(m_panel->workspaceShieldSlider()), 1.0);

        // The click is aimed at the centre of the drawn capsule, in the pill's own coordinates.
        // capsuleRect has fractional coordinates, which toPoint rounds to a pixel.
        QTest::mouseClick(desk, Qt::LeftButton, {}, desk->capsuleRect().center().toPoint());
        QCOMPARE(d.boolValue("settings.appearance.deskmat.enabled", false), true);
        QCOMPARE(desk->toolTip(), QString("Desktop Shield On"));
        // The slider follows its pill at once; no refresh is called in between.
        QVERIFY(deskSlider->isEnabled());
        QCOMPARE(opacity(deskSlider), 1.0);
        // The same thousandths scale as the other sliders: 250 is stored as 0.25.
        deskSlider->setValue(250);
        QCOMPARE(stored("settings.appearance.deskmat.strength"), 0.25);

        // Off again: the strength stays as it was.
        QTest::mouseClick(desk, Qt::LeftButton, {}, desk->capsuleRect().center().toPoint());
        QCOMPARE(d.boolValue("settings.appearance.deskmat.enabled", true), false);
        QCOMPARE(stored("settings.appearance.deskmat.strength"), 0.25);
        QCOMPARE(deskSlider->value(), 250);

        // A change made elsewhere shows on refresh.
        d.setBool("settings.appearance.shield.enabled", false);
        m_panel->refresh();
        QCOMPARE(m_panel->workspaceShieldPill()->toolTip(), QString("Workspace Shield Off"));
    }

    void lockSwitchWritesTheLock()
    {
        show(m_host->inputs(QuickSettingsPane::inspector));
        QTest::mouseClick(m_panel->lockSwitch(), Qt::LeftButton);
        // The fallback is the opposite of the expected value, so a key that was not written can't
        // pass.
        QCOMPARE(UserDefaults::standard().boolValue("settings.layout.lock.inspector", false), true);
        QVERIFY(m_panel->lockSwitch()->isChecked());
    }

    // Assistive technology toggles a switch without a click; the setting
    // follows all the same, each way.
    void switchesWriteWhenToggledThroughAccessibility()
    {
        show(m_host->inputs(QuickSettingsPane::inspector));
        // Looks the control up as a screen reader would and runs its toggle action, with no mouse
        // event involved. A failed QVERIFY leaves this lambda only, not the test.
        const auto toggle = [](QWidget *control) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
            QVERIFY(accessible && accessible->actionInterface());
            QVERIFY(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        };
        const UserDefaults &d = UserDefaults::standard();
        toggle(m_panel->lockSwitch());
        // Without a fallback boolValue returns an optional, so a stored false can be told from a
        // key that was never written. That matters for the two checks that expect false.
        QCOMPARE(d.boolValue("settings.layout.lock.inspector"), std::optional(true));
        toggle(m_panel->lockSwitch());
        QCOMPARE(d.boolValue("settings.layout.lock.inspector"), std::optional(false));
        QuickSettingsSwitch *glass = m_panel->appearanceControls()->glassSwitch();
        // On from the start, because the glass binding falls back to true when nothing is stored.
        QVERIFY(glass->isChecked());
        toggle(glass);
        QCOMPARE(d.boolValue("settings.appearance.quill.inspector"), std::optional(false));
        QVERIFY(!glass->isChecked());
    }

    void rendersToPng()
    {
        show(m_host->inputs(QuickSettingsPane::binder));
        // The panel's title row and its controls are legible on the glass.
        const QImage binderShot(renderToPng(m_panel.get(), "quicksettings-binder-panel"));
        // The top 60 rows hold the title and are checked by themselves, so ink further down can't
        // make up for a title that does not show.
        QVERIFY(RenderChecks::showsLegibleInk(binderShot, QRect(0, 0, binderShot.width(), 60), 100));
        QVERIFY(RenderChecks::showsLegibleInk(binderShot, binderShot.rect(), 1500));

        UserDefaults &d = UserDefaults::standard();
        // Turns the desktop shield on and saves two themes, one with markup in its name, so the
        // editor panel is drawn with more than its bare defaults.
        d.setBool("settings.appearance.deskmat.enabled", true);
        AppearanceThemeLibrary::shared().saveCurrentAsTheme("Evening Study");
        AppearanceThemeLibrary::shared().saveCurrentAsTheme("<b>Paper</b> & Ink");
        show(m_host->inputs(QuickSettingsPane::editor));
        trigger(m_panel.get(), 1, "Edit Preset…");
        // Opening the editor card leaves layout requests in the queue. They are delivered first so
        // that the size hint below already includes the card.
        QApplication::sendPostedEvents();
        // Nothing around this top-level panel makes room for the card, so the test gives it the
        // new full height itself.
        const int fullHeight = m_panel->sizeHint().height();
        m_panel->resize(320, fullHeight);
        QTRY_COMPARE(m_panel->height(), fullHeight);
        QApplication::sendPostedEvents();
        // The preset editor card is open and legible.
        const QImage editingShot(renderToPng(m_panel.get(), "quicksettings-editor-panel-editing"));
        QWidget *card = m_panel->presetEditorCard();
        QVERIFY(card->isVisible());
        // The image covers the whole panel, so the card's rectangle is translated into panel
        // coordinates before its ink is counted.
        QVERIFY(RenderChecks::showsLegibleInk(editingShot, QRect(card->mapTo(m_panel.get(), QPoint()), card->size()), 300));

        // Too short for its content: it scrolls, nothing is squeezed.
        m_panel->resize(320, 400);
        // The panel must accept a height below its size hint; the image then has exactly 400 rows,
        // with the title still readable at the top.
        QTRY_COMPARE(m_panel->height(), 400);
        QApplication::sendPostedEvents();
        const QImage shortShot(renderToPng(m_panel.get(), "quicksettings-editor-panel-short"));
        QCOMPARE(shortShot.height(), 400);
        QVERIFY(RenderChecks::showsLegibleInk(shortShot, QRect(0, 0, shortShot.width(), 60), 100));
    }

private:
    // Makes a fresh panel from the inputs and drops the previous one, so pointers to widgets of an
    // earlier panel are invalid afterwards. A failed wait returns from here only, and the calling
    // test goes on.
    void show(PaneQuickSettingsPanel::Inputs inputs)
    {
        m_panel = std::make_unique<PaneQuickSettingsPanel>(std::move(inputs));
        // The width is fixed before the height is taken from the size hint, and it stays at 320
        // whatever the content asks for. hostileNamesStayPlain checks against this number.
        m_panel->setFixedWidth(320);
        m_panel->resize(320, m_panel->sizeHint().height());
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    }

    // Declared before the panel so that it is destroyed after it, the same order cleanup() keeps.
    std::unique_ptr<Host> m_host;
    std::unique_ptr<PaneQuickSettingsPanel> m_panel;
};

QUILLSTEAD_TEST_MAIN(PaneQuickSettingsPanelTest)
#include "tst_PaneQuickSettingsPanel.moc"
