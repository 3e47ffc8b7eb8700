/*
 * Compares LazyStandardIconStyle with the plain style it stands on, by pixels and by what the
 * icons report. The name of the starting style is kept before the first test; each test then
 * builds its expectation from that style and its result from the lazy one. Installing a style
 * changes the whole application, so the original style and the layout direction are put back after
 * each test.
 */
#include "support/TestEnvironment.h"

#include "App/LazyStandardIconStyle.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QStyleFactory>
#include <QToolButton>

namespace {

// A window whose menu bar has more menus than room, so the overflow arrow shows.
std::unique_ptr<QMainWindow> overflowingWindow()
{
    auto window = std::make_unique<QMainWindow>();
    // Twelve menus cannot fit in the 240 pixels set below, so the menu bar has to show its
    // overflow arrow.
    for (int i = 0; i < 12; ++i)
        window->menuBar()->addMenu(QStringLiteral("Menu %1").arg(i))->addAction(QStringLiteral("Item"));
    window->resize(240, 120);
    window->show();
    return window;
}

// Gives null while the menu bar has no such button. The object name is one Qt sets inside
// QMenuBar, so the search depends on Qt keeping it.
QToolButton *overflowArrow(QMainWindow *window)
{
    return window->menuBar()->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
}

} // namespace

class LazyStandardIconStyleTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // QApplication takes ownership of the new style and deletes the one it replaces, an
        // installed lazy style included.
        QApplication::setStyle(QStyleFactory::create(m_styleName));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // Runs once, ahead of the tests, while the application still has its own style.
    void initTestCase() { m_styleName = QApplication::style()->name(); }

    void overflowArrowDrawsAsBefore_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    void overflowArrowDrawsAsBefore()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QGuiApplication::setLayoutDirection(direction);
        QImage before;
        {
            // The inner scope closes this window before the style changes; the picture taken of it
            // outlives it.
            const std::unique_ptr<QMainWindow> window = overflowingWindow();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            QTRY_VERIFY(overflowArrow(window.get()) && overflowArrow(window.get())->isVisible());
            before = window->menuBar()->grab().toImage();
        }

        LazyStandardIconStyle::installOnApplication();
        QVERIFY(qobject_cast<LazyStandardIconStyle *>(QApplication::style()));
        const std::unique_ptr<QMainWindow> window = overflowingWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QToolButton *arrow = overflowArrow(window.get());
        QTRY_VERIFY(arrow && arrow->isVisible());
        QVERIFY(!arrow->icon().isNull());
        QCOMPARE(window->menuBar()->grab().toImage(), before);
    }

    // Every way Qt reads an icon gives what the base style's icon gives.
    void deferredIconMatchesTheBaseStyles()
    {
        const std::unique_ptr<QStyle> plain(QStyleFactory::create(m_styleName));
        // Used directly and not installed, so the application's style plays no part in the
        // comparison.
        LazyStandardIconStyle lazy(m_styleName);
        for (QStyle::StandardPixmap standard :
             {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
            const QIcon expected = plain->standardIcon(standard);
            const QIcon deferred = lazy.standardIcon(standard);
            QCOMPARE(deferred.isNull(), expected.isNull());
            QCOMPARE(deferred.availableSizes(), expected.availableSizes());
            for (const QSize size : {QSize(8, 8), QSize(16, 16), QSize(24, 24), QSize(32, 32)}) {
                QCOMPARE(deferred.actualSize(size), expected.actualSize(size));
                for (const qreal ratio : {1.0, 2.0}) {
                    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                        const QImage want = expected.pixmap(size, ratio, mode).toImage();
                        const QImage got = deferred.pixmap(size, ratio, mode).toImage();
                        QCOMPARE(got, want);
                        // Comparing two QImages covers size, format and pixels but not the pixel
                        // ratio.
                        QCOMPARE(got.devicePixelRatio(), want.devicePixelRatio());
                    }
                }
            }
        }
    }

    void installingTwiceKeepsTheStyle()
    {
        LazyStandardIconStyle::installOnApplication();
        QStyle *installed = QApplication::style();
        LazyStandardIconStyle::installOnApplication();
        QCOMPARE(QApplication::style(), installed);
        // The base is still the original style, so the second call did not wrap one lazy style in
        // another.
        QCOMPARE(static_cast<QProxyStyle *>(installed)->baseStyle()->name(), m_styleName);
    }

private:
    QString m_styleName;
};

QUILLSTEAD_TEST_MAIN(LazyStandardIconStyleTest)
#include "tst_LazyStandardIconStyle.moc"
