/*
 * Drives the binder's header controls through their widgets and checks the result in the state
 * behind them. The sort menu is compared with the stored preference, the two creation buttons with
 * the note and folder lists, and the search field with the search model it shares with the rest of
 * the window. That model is the meeting point of the search test: typing, the search command and
 * collapsing the control act on one query. The last test builds the view without a header and
 * expects no search command observer to be added.
 */
#include "support/TestEnvironment.h"

#include "Views/Binder/BinderTestProject.h"

#include "Views/Binder/BinderChromeHeader.h"
#include "Views/Binder/BinderSearchControl.h"
#include "Views/Binder/BinderSortPopoverContent.h"
#include "Views/Binder/BinderView.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/Search/QuillsteadProjectSearchModel.h"

#include <QToolButton>

class BinderChromeHeaderTest final : public QObject {
    Q_OBJECT
private slots:
    void init() { AppStateTest::resetWorkspace(); }

    void sortMenuMarksAndStoresTheOrder()
    {
        BinderTestProject project;
        BinderChromeHeader header(&project.state(), nullptr);
        BinderSortPopoverContent *menu = header.sortMenu();
        QCOMPARE(header.sortButton()->accessibleName(), QStringLiteral("Sort notes"));

        // "Name" is none of the seven labels, so Custom must end up checked. It is stored after
        // the menu was built, which makes the menu read the preference again on showing.
        UserDefaults::standard().setString(BinderSortOrders::preferenceKey, QStringLiteral("Name"));
        // The menu never opens here; sending its signal by hand is enough to refresh the check
        // marks.
        emit menu->aboutToShow();
        QStringList labels;
        QStringList checked;
        for (QAction *action : menu->actions()) {
            if (!action->isCheckable())
                continue;
            labels.append(action->text());
            if (action->isChecked())
                checked.append(action->text());
        }
        QCOMPARE(labels, (QStringList{"Custom", "Recent", "Oldest", QStringLiteral("A \u2192 Z"), QStringLiteral("Z \u2192 A"),
                                      "Created (Newest)", "Created (Oldest)"}));
        QCOMPARE(checked, QStringList{"Custom"});

        // The label itself is the stored value, arrow included.
        menu->actionFor(BinderSortOrder::alphabeticalZA)->trigger();
        QCOMPARE(UserDefaults::standard().stringValue(BinderSortOrders::preferenceKey), std::optional(QStringLiteral("Z \u2192 A")));
        emit menu->aboutToShow();
        QVERIFY(menu->actionFor(BinderSortOrder::alphabeticalZA)->isChecked());
        QVERIFY(!menu->actionFor(BinderSortOrder::custom)->isChecked());
    }

    void newFolderAndNoteButtons()
    {
        BinderTestProject project;
        AppState &state = project.state();
        BinderChromeHeader header(&state, nullptr);
        QCOMPARE(header.newFolderButton()->toolTip(), QStringLiteral("New folder"));
        const qsizetype folders = state.folders().size();
        // Two clicks give two folders, and the second is still called "New Folder", without a
        // number.
        header.newFolderButton()->click();
        header.newFolderButton()->click();
        QCOMPARE(state.folders().size(), folders + 2);
        QCOMPARE(state.folders().last().name, QStringLiteral("New Folder"));

        const qsizetype notes = state.notes().size();
        header.newNoteButton()->click();
        QCOMPARE(state.notes().size(), notes + 1);
        QVERIFY(state.selectedNoteID());
    }

    void searchFieldEditsTheSharedQuery()
    {
        QuillsteadProjectSearchModel search;
        BinderTestProject project;
        BinderView view(&project.state(), &search, true);
        view.show();
        view.activateWindow();
        // A widget has keyboard focus only in an active window, so the focus checks below depend
        // on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        BinderSearchControl *control = view.chromeHeader()->searchControl();
        QVERIFY(!control->field()->isVisible());

        control->searchButton()->click();
        QVERIFY(control->isExpanded());
        QTRY_VERIFY(control->field()->hasFocus());
        // The spy starts after the control has opened, so it counts the typing alone: three keys,
        // three changes.
        QSignalSpy queries(&search, &QuillsteadProjectSearchModel::queryChanged);
        QTest::keyClicks(control->field(), QStringLiteral("dra"));
        QCOMPARE(queries.size(), 3);
        QCOMPARE(search.query(), QStringLiteral("dra"));
        // Return leaves both field and query alone, while Escape below closes the field and
        // empties the query.
        QTest::keyClick(control->field(), Qt::Key_Return);
        QVERIFY(control->isExpanded());
        QCOMPARE(search.query(), QStringLiteral("dra"));

        QTest::keyClick(control->field(), Qt::Key_Escape);
        QVERIFY(!control->isExpanded());
        QVERIFY(!control->field()->isVisible());
        QCOMPARE(search.query(), QString());

        // A query held elsewhere survives the command that opens the field,
        // shows in it, and goes when the control collapses.
        search.setQuery(QStringLiteral("kept"));
        NotificationCenter::defaultCenter().post(AppCommandEvents::projectSearch);
        QVERIFY(control->isExpanded());
        QCOMPARE(control->field()->text(), QStringLiteral("kept"));
        QTRY_VERIFY(control->field()->hasFocus());
        // A second command on an open control must not toggle it shut, which would lose "kept".
        NotificationCenter::defaultCenter().post(AppCommandEvents::projectSearch);
        QCOMPARE(search.query(), QStringLiteral("kept"));
        control->searchButton()->click();
        QCOMPARE(search.query(), QString());
    }

    void binderWithoutHeaderHasNoSearch()
    {
        BinderTestProject project;
        // Counted before the view exists, so observers registered by others do not matter, only
        // the difference.
        const int observers = NotificationCenter::defaultCenter().observerCount(AppCommandEvents::projectSearch);
        BinderView view(&project.state(), nullptr, false);
        QVERIFY(!view.chromeHeader());
        QCOMPARE(NotificationCenter::defaultCenter().observerCount(AppCommandEvents::projectSearch), observers);
    }
};

QUILLSTEAD_TEST_MAIN(BinderChromeHeaderTest)
#include "tst_BinderChromeHeader.moc"
