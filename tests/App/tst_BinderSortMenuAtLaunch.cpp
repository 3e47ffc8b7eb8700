/*
 * Launches the real app in-process on reset defaults and drives the menu buttons of the window it
 * opens, by mouse and through Qt's accessibility interface. Both tests create a project and store
 * it as the one to reopen before QuillsteadApp is built, so the launch settings are in place when
 * the window is made. An open menu runs its own event loop, so the code that reads and closes it
 * is set on a timer before the menu is asked to open. What that code saw comes back through
 * captured locals and is compared once the menu has closed.
 */
#include "support/TestEnvironment.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "Models/Binder/BinderSortOrder.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Platform/JsonCodec.h"
#include "Platform/Widgets/PopupAccessibility.h"
#include "Platform/UserDefaults.h"
#include "Views/Binder/BinderChromeHeader.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

class BinderSortMenuAtLaunchTest : public QObject {
    Q_OBJECT
private slots:
    // As the app's main() does once its application exists.
    void initTestCase() { PopupAccessibility::install(); }

    // The binder's sort menu is filled as it opens, not with the window: in
    // the window the app launches into, pressing the sort button opens the
    // seven orders with the stored one checked, each read out as "Sort by …",
    // and choosing another, by a click or a screen reader's press, stores it
    // and closes the menu; the menu opens afresh with that one.
    void sortMenuOpensFromTheLaunchedWindow()
    {
        UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
        defaults.setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
        const Result<QuillProjectRecord> project = ProjectLibraryController::createProject(QStringLiteral("Sorted"), std::nullopt);
        QVERIFY(project);
        FolderRecord folder;
        folder.id = QUuid::createUuid();
        folder.name = QStringLiteral("Drafts");
        folder.createdAt = QDateTime::currentDateTimeUtc().addDays(-1);
        NoteRecord note;
        note.id = QUuid::createUuid();
        note.folderID = folder.id;
        note.title = QStringLiteral("Opening");
        note.createdAt = note.updatedAt = folder.createdAt;
        {
            // The block ends the writer's life before the app is built below.
            PersistenceController writer(ProjectLibraryController::projectDataDirectoryURL(project->rootURL));
            QVERIFY(writer.save({{folder}, {note}, std::nullopt}));
        }
        defaults.setString(QStringLiteral("session.lastOpenedProjectID"), JsonCodec::uuidString(project->id));
        defaults.setString(QStringLiteral("settings.general.launchDestination"), QStringLiteral("lastProject"));
        // Recent is the second order, not the first, so a menu that ignored the stored value and
        // checked its first item would fail.
        defaults.setString(BinderSortOrders::preferenceKey, QStringLiteral("Recent"));

        QuillsteadApp app;
        QPointer<SceneWindow> window = app.showInitialWindows();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *header = window->findChild<BinderChromeHeader *>();
        QVERIFY(header);
        QToolButton *button = header->sortButton();
        QVERIFY(button->isVisible());

        // What the open menu offers, then the order it chooses, by a click or,
        // as a screen reader does, through the item's accessible press; the
        // menu runs its own loop.
        struct Offer {
            // Both lists follow the menu's order and gain an entry together, so the same index
            // means the same item. They stay empty if no menu opened.
            QStringList texts;
            QStringList accessibleNames;
            // Empty when no item is checked; if several were, the last in the menu would be kept.
            QString checked;
        };
        const auto openAndChoose = [button](const QString &choice, bool throughAccessibility) {
            Offer offer;
            // Queued before the click, because the click does not return while the menu runs. The
            // callback fires inside the menu's loop, when offer is still alive to be filled by
            // reference.
            QTimer::singleShot(0, button, [&offer, choice, throughAccessibility] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                // Without a popup the offer stays empty, and the caller's comparisons fail instead
                // of this callback crashing.
                if (!menu)
                    return;
                QAccessibleInterface *popup = QAccessible::queryAccessibleInterface(menu);
                QAction *chosen = nullptr;
                QAccessibleInterface *chosenItem = nullptr;
                // The walk goes over the accessible children, not the menu's actions, so an item's
                // spoken name and its QAction come from the same entry. Children that are not
                // checkable are no sort orders and are passed over.
                for (int i = 0; i < popup->childCount(); ++i) {
                    QAccessibleInterface *item = popup->child(i);
                    auto *action = qobject_cast<QAction *>(item->object());
                    if (!action || !action->isCheckable())
                        continue;
                    offer.texts.append(action->text());
                    offer.accessibleNames.append(item->text(QAccessible::Name));
                    if (action->isChecked())
                        offer.checked = action->text();
                    // A choice that matches no item leaves both pointers null, and the menu is
                    // closed without choosing. The third opening uses this just to read the check
                    // mark.
                    if (action->text() == choice) {
                        chosen = action;
                        chosenItem = item;
                    }
                }
                if (chosen && throughAccessibility)
                    chosenItem->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                else if (chosen)
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
                else
                    menu->close();
            });
            QTest::mouseClick(button, Qt::LeftButton);
            return offer;
        };

        // The sequence matters: comparing the lists checks length and position, so a moved,
        // missing or extra order fails.
        const QStringList orders{"Custom", "Recent", "Oldest", QStringLiteral("A \u2192 Z"), QStringLiteral("Z \u2192 A"),
                                 "Created (Newest)", "Created (Oldest)"};
        QStringList spoken;
        for (const QString &order : orders)
            spoken.append(QStringLiteral("Sort by ") + order);
        const Offer first = openAndChoose(QStringLiteral("Oldest"), false);
        QCOMPARE(first.texts, orders);
        QCOMPARE(first.accessibleNames, spoken);
        QCOMPARE(first.checked, QStringLiteral("Recent"));
        // Polled, since the choice may be stored after the click has returned. The optional on the
        // right makes a key that was never written fail too.
        QTRY_COMPARE(defaults.stringValue(BinderSortOrders::preferenceKey), std::optional(QStringLiteral("Oldest")));

        const Offer second = openAndChoose(QStringLiteral("Custom"), true);
        QCOMPARE(second.texts, orders);
        // Each opening expects the order the previous step stored: Recent from the setup, Oldest
        // from the click, then Custom from the accessible press.
        QCOMPARE(second.checked, QStringLiteral("Oldest"));
        QTRY_COMPARE(defaults.stringValue(BinderSortOrders::preferenceKey), std::optional(QStringLiteral("Custom")));
        // The next opening's callback takes whatever popup is active, so this one has to be gone
        // first.
        QTRY_VERIFY(!QApplication::activePopupWidget());

        const Offer third = openAndChoose(QString(), false);
        QCOMPARE(third.checked, QStringLiteral("Custom"));
        window->close();
    }

    // A screen reader opens a button's pop-up menu through "ShowMenu": Qt's
    // own tool button ignores it when the menu pops up at once. The call
    // returns before the menu runs its own loop.
    void everyMenuButtonOpensItsMenuThroughAccessibility()
    {
        UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
        defaults.setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
        const Result<QuillProjectRecord> project = ProjectLibraryController::createProject(QStringLiteral("Menus"), std::nullopt);
        QVERIFY(project);
        defaults.setString(QStringLiteral("session.lastOpenedProjectID"), JsonCodec::uuidString(project->id));
        defaults.setString(QStringLiteral("settings.general.launchDestination"), QStringLiteral("lastProject"));

        QuillsteadApp app;
        QPointer<SceneWindow> window = app.showInitialWindows();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QStringList opened;
        const auto buttons = window->findChildren<QToolButton *>();
        for (QToolButton *button : buttons) {
            // Only buttons whose menu opens on a plain press count; those with a delayed menu or a
            // separate arrow are skipped, as are hidden ones.
            if (!button->isVisible() || !button->menu() || button->popupMode() != QToolButton::InstantPopup)
                continue;
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
            QVERIFY(accessible && accessible->actionInterface());
            const QString name = accessible->text(QAccessible::Name);
            // With no accessible name to report, the failure falls back on the object name.
            QVERIFY2(!name.isEmpty(), qPrintable(button->objectName()));
            QVERIFY2(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()),
                     qPrintable(name));

            QMenu *menu = button->menu();
            // Stays -1 until the menu has been seen open, while 0 means it opened empty; the two
            // checks after the action tell these apart.
            qsizetype offered = -1;
            QTimer closer;
            // Repeats every 10 ms, because the menu opens at an unknown moment after the action
            // returns; a single shot could fire too early and leave the menu open.
            closer.setInterval(10);
            connect(&closer, &QTimer::timeout, menu, [&] {
                // Another popup, or none yet, is left alone until a later tick.
                if (QApplication::activePopupWidget() != menu)
                    return;
                offered = menu->actions().size();
                closer.stop();
                menu->close();
            });
            closer.start();
            accessible->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
            QVERIFY2(!menu->isVisible(), qPrintable(name));
            // Waiting here runs the event loop, which lets the menu open and the timer count its
            // actions and close it.
            QTRY_VERIFY2(offered >= 0, qPrintable(name));
            QVERIFY2(offered > 0, qPrintable(name));
            QTRY_VERIFY(!menu->isVisible());
            opened.append(name);
        }
        // The loop would also pass if it skipped every button, so one known menu must be among
        // those opened.
        QVERIFY2(opened.contains(QStringLiteral("Sort notes")), qPrintable(opened.join(QStringLiteral(", "))));
        window->close();
    }
};

QUILLSTEAD_TEST_MAIN(BinderSortMenuAtLaunchTest)
#include "tst_BinderSortMenuAtLaunch.moc"
