/*
 * Drives the settings view through its sidebar, search field, posted commands and stored last
 * pane, then checks which pane shows, what lands in the user defaults and where the page scrolls.
 * A click, a search hit and a command all end in the same stored key, while restoring a pane on
 * show writes nothing. Defaults and notification centre are shared by the process, so init resets
 * the defaults before a test relies on them. Further tests cover the pages' anchors, the size of
 * the host window and accessible names.
 */
#include "support/TestEnvironment.h"

#include "Platform/NotificationCenter.h"
#include "Platform/SystemSymbolIcons.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Appearance/AppearanceThemeLibrary.h"
#include "Views/Settings/SettingsPaneRegistry.h"
#include "Views/Settings/SettingsSection.h"
#include "Views/Settings/SettingsView.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Holds the pane's raw value, such as "Tags & Automation", so renaming a pane makes an older
// stored value unknown.
const QString lastPaneKey = QStringLiteral("settings.window.lastPane");

// Copies every key and value so that two snapshots can be compared whole; a key added, removed or
// changed anywhere makes them differ.
QVariantMap storedValues()
{
    QVariantMap values;
    for (const QString &key : UserDefaults::standard().keys())
        values.insert(key, UserDefaults::standard().value(key));
    return values;
}

// The shell's own pages plus a tall Editor & Writing page whose sections
// carry anchors, so a search has somewhere to scroll.
SettingsPaneRegistry registryWithTallEditorPage()
{
    SettingsPaneRegistry registry = SettingsPaneRegistry::standard();
    // Replaces the editor page in this local copy only; the other panes keep their standard pages.
    registry.registerPane(SettingsPane::editor, [](const SettingsPaneStores &) {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        for (const char *anchor : {"settings-row-editor-body", "settings-row-editor-assistance",
                                   "settings-row-editor-headers", "settings-row-editor-bullets"}) {
            // The anchor doubles as the visible title. The search test later finds the section by
            // this text as its object name.
            auto *section = new SettingsSection(QString::fromLatin1(anchor), QString::fromLatin1(anchor), page);
            auto *filler = new QWidget(section);
            // Four fillers of 500 pixels make the page at least 2000 high, well beyond the
            // 720-pixel window, so there is a range to scroll.
            filler->setFixedHeight(500);
            section->addRow(filler);
            layout->addWidget(section);
        }
        return page;
    });
    return registry;
}

} // namespace

class SettingsViewTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and again before every data row, so a pane
    // stored by one row can't leak into the next.
    void init() { TestEnvironment::instance().resetDefaults(); }

    void sidebarListsEightPanesUnderItsTitle()
    {
        SettingsView view({});
        QCOMPARE(view.sidebar()->count(), 8);
        QStringList titles;
        for (int i = 0; i < view.sidebar()->count(); ++i) {
            titles << view.sidebar()->item(i)->text();
            // Sidebar texts are raw values, so each one can be turned back into its pane to look
            // up the icon.
            const auto pane = SettingsPanes::fromRawValue(titles.last());
            QVERIFY(!SystemSymbolIcons::themeIconName(SettingsPanes::iconName(*pane)).isEmpty());
        }
        QVERIFY(!titles.contains(QStringLiteral("Integrations")));
        QCOMPARE(titles.first(), QStringLiteral("Appearance"));
        QCOMPARE(view.searchField()->placeholderText(), QStringLiteral("Search settings"));
        // Any label in the view may carry the title; its place in the layout is not pinned.
        bool titled = false;
        for (QLabel *label : view.findChildren<QLabel *>())
            titled = titled || label->text() == QStringLiteral("Quillstead");
        QVERIFY(titled);
    }

    void restoresTheRememberedPaneWithoutWriting_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        const QString appearance = QStringLiteral("Appearance");
        // An invalid QVariant stands for a key that is absent, not for an empty value.
        QTest::newRow("none stored") << QVariant() << appearance;
        QTest::newRow("Shortcuts") << QVariant(QStringLiteral("Shortcuts")) << QStringLiteral("Shortcuts");
        QTest::newRow("Workspace") << QVariant(QStringLiteral("Workspace & Windows")) << QStringLiteral("Workspace & Windows");
        QTest::newRow("wrong case") << QVariant(QStringLiteral("shortcuts")) << appearance;
        QTest::newRow("unknown") << QVariant(QStringLiteral("Fonts")) << appearance;
        // This one does parse as a pane, but the sidebar doesn't list it, so the view falls back
        // to Appearance as it does for unknown text.
        QTest::newRow("Integrations") << QVariant(QStringLiteral("Integrations")) << appearance;
        QTest::newRow("markup") << QVariant(QStringLiteral("<b>Toolbar</b>")) << appearance;
        QTest::newRow("very long") << QVariant(QString(20000, QLatin1Char('T'))) << appearance;
        // Values that are not strings must also fall back; 4 is not taken as a pane index.
        QTest::newRow("a number") << QVariant(qlonglong(4)) << appearance;
        QTest::newRow("a flag") << QVariant(true) << appearance;
    }
    void restoresTheRememberedPaneWithoutWriting()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        UserDefaults &defaults = UserDefaults::standard();
        if (stored.isValid())
            QVERIFY(defaults.setValue(lastPaneKey, stored));
        QSignalSpy writes(&defaults, &UserDefaults::valueChanged);

        SettingsView view({});
        view.show();
        QCOMPARE(SettingsPanes::rawValue(view.selectedPane()), shown);
        QCOMPARE(view.titleLabel()->text(), shown);
        QCOMPARE(view.sidebar()->currentItem()->text(), shown);
        // A rejected value is left as it was: "shortcuts" shows Appearance, yet the key still
        // reads "shortcuts".
        QCOMPARE(defaults.value(lastPaneKey), stored);
        // Shown again later: restored again, still without a write.
        view.selectPane(SettingsPane::teleprompter);
        // Puts the starting value back by hand, since selecting Teleprompter may have replaced it.
        // Otherwise the second show would restore the wrong pane.
        if (stored.isValid())
            defaults.setValue(lastPaneKey, stored);
        else
            defaults.removeObject(lastPaneKey);
        // Drops the signals caused by the set-up above, so the final check counts only what hiding
        // and showing write.
        writes.clear();
        view.hide();
        view.show();
        QCOMPARE(SettingsPanes::rawValue(view.selectedPane()), shown);
        QVERIFY(writes.isEmpty());
    }

    void remembersEveryChangeOfSelection()
    {
        UserDefaults &defaults = UserDefaults::standard();
        SettingsView view({});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QListWidget *sidebar = view.sidebar();
        // Found by title instead of row number, so the test doesn't depend on the sidebar's order.
        QListWidgetItem *tags = sidebar->findItems(QStringLiteral("Tags & Automation"), Qt::MatchExactly).value(0);
        // Item rectangles are in viewport coordinates and the viewport receives the mouse events,
        // so the click goes there and not to the list itself. The window must be exposed first.
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, sidebar->visualItemRect(tags).center());
        QCOMPARE(view.selectedPane(), SettingsPane::tags);
        QCOMPARE(defaults.stringValue(lastPaneKey), std::optional(QStringLiteral("Tags & Automation")));

        // Changing the text is enough: the pane and the stored key follow at once, with no Return
        // key and no wait.
        view.searchField()->setText(QStringLiteral("hotkey"));
        QCOMPARE(view.selectedPane(), SettingsPane::shortcuts);
        QCOMPARE(defaults.stringValue(lastPaneKey), std::optional(QStringLiteral("Shortcuts")));
    }

    void commandsSelectTheirPaneOnlyWhileShown()
    {
        UserDefaults &defaults = UserDefaults::standard();
        NotificationCenter &center = NotificationCenter::defaultCenter();
        SettingsView view({});
        // Posted before the view is shown, so it must neither select a pane nor write the key.
        center.post(AppCommandEvents::openTeleprompterSettings);
        QCOMPARE(view.selectedPane(), SettingsPane::appearance);
        QVERIFY(!defaults.contains(lastPaneKey));

        view.show();
        QSignalSpy writes(&defaults, &UserDefaults::valueChanged);
        // A payload naming another pane, plus an entry with an empty key, must not matter: the
        // event's name alone picks the pane.
        const QVariantMap odd = {{QStringLiteral("pane"), QStringLiteral("Integrations")}, {QString(), 12}};
        center.post(AppCommandEvents::openTeleprompterSettings, nullptr, odd);
        center.post(AppCommandEvents::openTeleprompterSettings, &view);
        QCOMPARE(view.selectedPane(), SettingsPane::teleprompter);
        // Two posts but one write, because the second asks for the pane that is already selected.
        QCOMPARE(writes.count(), 1);
        QCOMPARE(defaults.stringValue(lastPaneKey), std::optional(QStringLiteral("Teleprompter")));

        // This command leaves the selection alone, although a search for "google drive" does lead
        // to the toolbar pane.
        center.post(AppCommandEvents::googleDriveSettings);
        QCOMPARE(view.selectedPane(), SettingsPane::teleprompter);

        // The bullet library has no pane of its own; its command opens the editor pane.
        center.post(AppCommandEvents::openBulletLibrarySettings);
        QCOMPARE(view.selectedPane(), SettingsPane::editor);
        QCOMPARE(defaults.stringValue(lastPaneKey), std::optional(QStringLiteral("Editor & Writing")));
    }

    void searchSelectsThePaneThenCentresItsSection()
    {
        const SettingsPaneRegistry registry = registryWithTallEditorPage();
        SettingsView view({}, nullptr, registry);
        view.resize(960, 720);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        view.searchField()->setText(QStringLiteral("bullet"));
        QCOMPARE(view.selectedPane(), SettingsPane::editor);
        QScrollArea *area = view.currentScrollArea();
        QScrollBar *bar = area->verticalScrollBar();
        // Read before the event loop runs again, so a scroll started directly by the search would
        // show up here.
        QCOMPARE(bar->value(), 0); // the scroll waits 72 ms

        // Then it eases to the section's centre.
        QTRY_VERIFY(bar->value() > 0);
        // The check above passes at the first movement, so this gives the easing time to end
        // before the final position is compared.
        QTest::qWait(300);
        auto *section = area->widget()->findChild<QWidget *>(QStringLiteral("settings-row-editor-bullets"));
        QVERIFY(section);
        // The section's centre in page coordinates, the same system the scroll bar's value uses.
        const int centre = section->mapTo(area->widget(), QPoint(0, 0)).y() + section->height() / 2;
        // The target puts the centre in the middle of the viewport, held within the bar's range.
        // Say the page is 2000 high and the viewport 600, so the maximum is 1400: a section
        // centred at 1750 asks for 1750 - 300 = 1450 and gets 1400. The last section needs this
        // limit most.
        const int expected = std::clamp(centre - area->viewport()->height() / 2, 0, bar->maximum());
        QCOMPARE(bar->value(), expected);
        const QRect visible(QPoint(0, bar->value()), area->viewport()->size());
        QVERIFY(visible.contains(QPoint(10, centre)));
        renderToPng(&view, QStringLiteral("settings-after-search"));

        // No hit, a clearing of the field: nothing moves.
        view.searchField()->setText(QStringLiteral("zzzz"));
        view.searchField()->clear();
        // Longer than the 72 ms delay, so a scroll queued by either change would have begun by
        // now.
        QTest::qWait(400);
        QCOMPARE(view.selectedPane(), SettingsPane::editor);
        QCOMPARE(bar->value(), expected);

        // A hit on an anchor no page carries selects and scrolls nowhere.
        view.searchField()->setText(QStringLiteral("drive"));
        QCOMPARE(view.selectedPane(), SettingsPane::toolbar);
        QTest::qWait(400);
        QCOMPARE(view.currentScrollArea()->verticalScrollBar()->value(), 0);
    }

    void emptyPagesCarryTheirTopAnchor()
    {
        SettingsView view({});
        for (SettingsPane pane : SettingsPanes::orderedCases()) {
            QWidget *page = view.page(pane);
            // The anchor is passed as the message so that a failure names the pane concerned.
            QVERIFY2(page->findChild<QWidget *>(SettingsPanes::topAnchor(pane)), qPrintable(SettingsPanes::topAnchor(pane)));
        }
        // The unlisted pane still has a page to ask for, but that page carries no top anchor.
        QVERIFY(!view.page(SettingsPane::integrations)->findChild<QWidget *>(QStringLiteral("settings-pane-Integrations")));
        // Pages are built once and kept.
        QCOMPARE(view.page(SettingsPane::general), view.page(SettingsPane::general));
        view.resize(960, 720);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        renderToPng(&view, QStringLiteral("settings-empty-pane"));
    }

    void configuratorSizesItsWindow_data()
    {
        QTest::addColumn<QSize>("initial");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("too small") << QSize(500, 400) << QSize(760, 560);
        // Width and height are raised separately: 600 x 700 becomes 760 x 700, keeping the height
        // that was already enough.
        QTest::newRow("too narrow") << QSize(600, 700) << QSize(760, 700);
        QTest::newRow("too short") << QSize(900, 400) << QSize(900, 560);
        QTest::newRow("large enough") << QSize(1000, 800) << QSize(1000, 800);
    }
    void configuratorSizesItsWindow()
    {
        QFETCH(QSize, initial);
        QFETCH(QSize, expected);
        // The theme library loads at start-up, before any window; the window itself writes nothing.
        AppearanceThemeLibrary::shared();
        // Taken after the library has loaded, so anything it stores is part of the baseline and is
        // not blamed on the window.
        const QVariantMap stored = storedValues();
        QMainWindow window;
        // The main window takes ownership of the view. The view adjusts the window that holds it,
        // so nothing here sets a minimum size.
        window.setCentralWidget(new SettingsView({}, &window));
        window.setGeometry(QRect(QPoint(120, 90), initial));
        const QPoint topLeft = window.geometry().topLeft();
        window.show();
        // Polled because the sizing may arrive only after show, once events are processed.
        QTRY_COMPARE(window.minimumSize(), QSize(760, 560));
        QTRY_COMPARE(window.size(), expected);
        // Growing must keep the top left corner where the caller put it, so the window extends
        // right and down.
        QCOMPARE(window.geometry().topLeft(), topLeft);
        // QWIDGETSIZE_MAX is Qt's value for no upper limit: only a minimum is imposed and the
        // window stays resizable.
        QCOMPARE(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QCOMPARE(window.sizeIncrement(), QSize(1, 1));
        QVERIFY(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(window.isVisible());
        QCOMPARE(storedValues(), stored);
    }

    void workspacePaneRendersWithNamedControls()
    {
        // Stored before the view is shown, so the pane is reached through the restore path and not
        // by a click.
        UserDefaults::standard().setString(lastPaneKey, QStringLiteral("Workspace & Windows"));
        SettingsView view({});
        view.resize(960, 720);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.selectedPane(), SettingsPane::general);
        QVERIFY(view.currentScrollArea()->widget()->findChild<QWidget *>(QStringLiteral("settings-row-general-startup")));
        renderToPng(&view, QStringLiteral("settings-workspace-and-windows"));

        // Collects all offenders before failing, so one run reports every control without a name.
        QStringList unnamed;
        const auto check = [&unnamed](QWidget *control) {
            // Asks whether the control would show along with its window. One that is hidden, or
            // sits inside a hidden parent, is skipped, so this covers the current pane and the
            // frame around it.
            if (control->isVisibleTo(control->window()) && control->accessibleName().isEmpty())
                unnamed << QString::fromLatin1(control->metaObject()->className()) + QLatin1Char(' ') + control->objectName();
        };
        for (QAbstractButton *control : view.findChildren<QAbstractButton *>()) {
            // Qt's own helpers: a field's clear button, the toolbar's overflow.
            if (qobject_cast<QLineEdit *>(control->parent()) || control->objectName() == QLatin1String("qt_toolbar_ext_button"))
                continue;
            check(control);
        }
        for (QLineEdit *control : view.findChildren<QLineEdit *>())
            check(control);
        for (QComboBox *control : view.findChildren<QComboBox *>())
            check(control);
        for (QAbstractSlider *control : view.findChildren<QAbstractSlider *>())
            if (!qobject_cast<QScrollBar *>(control))
                check(control);
        // The sidebar is a list, which none of the searches above picks up.
        check(view.sidebar());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
    }
};

QUILLSTEAD_TEST_MAIN(SettingsViewTest)
#include "tst_SettingsView.moc"
