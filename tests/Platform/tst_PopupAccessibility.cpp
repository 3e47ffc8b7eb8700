/*
 * Looks for the popup among the application's accessible children before the menu opens, while it
 * is up and after it hides. The same role search serves all three, so each check sees the tree as
 * it then stands.
 */
#include "support/TestEnvironment.h"

#include "Platform/Widgets/PopupAccessibility.h"

#include <QAccessible>
#include <QMenu>
#include <QPushButton>

// A popup menu shown from a button is reached from the application's
// accessible root, as an assistive technology walks the tree, and leaves it
// again when it closes.
class tst_PopupAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PopupAccessibility::install(); }

    void shownPopupIsAChildOfTheApplication()
    {
        QPushButton button(QStringLiteral("Mode"));
        // The button owns the menu, so a check that returns early still frees it.
        auto *menu = new QMenu(&button);
        menu->addAction(QStringLiteral("Rich Text"));
        menu->addAction(QStringLiteral("Markdown"));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));

        QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
        QVERIFY(application);
        const auto popupChild = [application]() -> QAccessibleInterface * {
            for (int i = 0; i < application->childCount(); ++i) {
                QAccessibleInterface *child = application->child(i);
                if (child && child->role() == QAccessible::PopupMenu)
                    return child;
            }
            return nullptr;
        };
        // Without this baseline, a popup listed from the start would satisfy the wait below.
        QVERIFY(!popupChild());

        menu->popup(button.mapToGlobal(QPoint(0, button.height())));
        QTRY_VERIFY(popupChild());
        QAccessibleInterface *popup = popupChild();
        // Coming last, the popup leaves the indexes of the other children unshifted: beside one
        // window it is index 1 of 2.
        QCOMPARE(application->indexOfChild(popup), application->childCount() - 1);
        QCOMPARE(popup->childCount(), 2);
        QCOMPARE(popup->child(1)->text(QAccessible::Name), QStringLiteral("Markdown"));
        QVERIFY(popup->child(1)->actionInterface());

        menu->hide();
        QTRY_VERIFY(!popupChild());
    }
};

QUILLSTEAD_TEST_MAIN(tst_PopupAccessibility)
#include "tst_PopupAccessibility.moc"
