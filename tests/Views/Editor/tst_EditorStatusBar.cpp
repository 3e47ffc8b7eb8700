/*
 * Checks the editor's status bar: word count, mode menu, width lock, content width and icon
 * colour. The bars share no state directly; they read and write UserDefaults::standard(), so a
 * change made through one reaches another by way of the settings. Such updates may arrive only on
 * a later turn of the event loop, which is why some checks wait with QTRY_COMPARE. The defaults
 * are reset before every test.
 */
#include "support/TestEnvironment.h"

#include "Platform/UserDefaults.h"
#include "Views/Editor/Pane/EditorPaneSettings.h"
#include "Views/Editor/Pane/EditorStatusBar.h"
#include "Views/Editor/Pane/EditorStatusBubble.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

class EditorStatusBarTest : public QObject {
    Q_OBJECT
private slots:
    void init() { TestEnvironment::instance().resetDefaults(); }

    // Words are runs of characters between white space, whatever kind of space it is, and several
    // separators in a row add no empty words.
    void countsWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("words");
        QTest::newRow("empty") << QString() << qint64(0);
        QTest::newRow("blank lines") << QStringLiteral("   \n\n \t ") << qint64(0);
        QTest::newRow("runs of spaces") << QStringLiteral("one   two\n\n\nthree") << qint64(3);
        QTest::newRow("no-break space") << QStringLiteral("one\u00A0two") << qint64(2);
        // The line and paragraph separators split words like a newline does, and the CR LF pair
        // counts as one gap: a, b, c, d.
        QTest::newRow("separators") << QStringLiteral("a\u2028b\u2029c\r\nd") << qint64(4);
        // Hyphens and full stops do not split a word, and a dash standing alone counts as one:
        // "well-known", "e.g.", the dash and "done," make 4.
        QTest::newRow("punctuation") << QStringLiteral("well-known e.g. — done,") << qint64(4);
    }
    void countsWords()
    {
        QFETCH(QString, text);
        QFETCH(qint64, words);
        EditorStatusBar bar;
        bar.setBodyText(text);
        QCOMPARE(bar.wordCount(), words);
        QCOMPARE(bar.wordCountLabel()->text(), QStringLiteral("%1 words").arg(words));
    }

    void modeMenuWritesExactValues()
    {
        // Stored values are matched with their exact case. This lower-case spelling is not
        // recognised, so the button falls back to Plain Text.
        UserDefaults::standard().setString(EditorPaneSettings::editorMode, QStringLiteral("markdown"));
        EditorStatusBar bar;
        QCOMPARE(bar.modeButton()->text(), QStringLiteral("Plain Text"));
        const auto actions = bar.modeButton()->menu()->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions.at(0)->text(), QStringLiteral("Rich Text"));
        QVERIFY(!actions.at(2)->isCheckable());
        // Must store "Markdown" with its capital, the spelling that the button recognises
        // afterwards.
        actions.at(2)->trigger();
        QCOMPARE(UserDefaults::standard().stringValue(EditorPaneSettings::editorMode), QStringLiteral("Markdown"));
        // Settings reach the bar on the next turn of the event loop.
        QTRY_COMPARE(bar.modeButton()->text(), QStringLiteral("Markdown"));
    }

    void lockIsSharedBetweenBars()
    {
        EditorStatusBar first;
        EditorStatusBar second;
        QSignalSpy toggled(&first, &EditorStatusBar::editorLockToggled);
        QCOMPARE(first.lockButton()->systemName(), QStringLiteral("lock.open"));
        QCOMPARE(first.lockButton()->toolTip(), QStringLiteral("Lock editor width"));
        // The simulated click needs a visible, laid-out button, so only the first bar is shown.
        first.resize(500, 40);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QTest::mouseClick(first.lockButton(), Qt::LeftButton);
        QCOMPARE(toggled.size(), 1);
        QCOMPARE(toggled.at(0).at(0).toBool(), true);
        QCOMPARE(UserDefaults::standard().boolValue(EditorPaneSettings::editorPaneLocked), true);
        // The second bar is never clicked. Its button can change only through the shared setting,
        // hence the wait; once the symbol has changed, the name and active state are checked
        // without one.
        QTRY_COMPARE(second.lockButton()->systemName(), QStringLiteral("lock.fill"));
        QCOMPARE(second.lockButton()->accessibleName(), QStringLiteral("Unlock editor width"));
        QVERIFY(second.lockButton()->isActive());
    }

    void contentRowFollowsZoom_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("width");
        // From zoom 0.5 to 1.25 the width grows by 306, or 408 per unit. At that rate 3.0 would
        // give 1455, but 1200 is expected, so the growth does not continue unchecked.
        QTest::newRow("default") << 1.25 << 741;
        QTest::newRow("small") << 0.5 << 435;
        QTest::newRow("large") << 3.0 << 1200;
    }
    void contentRowFollowsZoom()
    {
        QFETCH(double, zoom);
        QFETCH(int, width);
        UserDefaults::standard().setDouble(EditorPaneSettings::displayZoom, zoom);
        // A static call that takes the zoom from the defaults, so neither a bar nor a turn of the
        // event loop is needed.
        QCOMPARE(EditorStatusBar::contentRowWidth(), width);
    }

    void lockSymbolFollowsTheChromeIconColour()
    {
        // Counts the strongly green pixels the bubble paints.
        const auto greenPixels = [](QWidget *bubble) {
            QImage image(bubble->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            // DrawChildren alone leaves out the window background, which could otherwise add
            // pixels of its own to the count.
            bubble->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // The comparison adds 0 or 1. A green of 0.45 is about 115 of 255 and passes
                    // the limit of 90, while red and blue at 0 stay below 40.
                    count += c.alpha() > 128 && c.green() > 90 && c.red() < 40 && c.blue() < 40;
                }
            return count;
        };
        EditorStatusBar bar;
        bar.resize(820, 40);
        // Establishes that the default symbol has no such pixels, so those found later must come
        // from the setting.
        QCOMPARE(greenPixels(bar.lockButton()), 0);
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setDouble(QStringLiteral("settings.appearance.chrome.icon.red"), -0.2);
        // Clamped, and dark enough to read on the light window (a pale tint gives way).
        defaults.setDouble(QStringLiteral("settings.appearance.chrome.icon.green"), 0.45);
        defaults.setDouble(QStringLiteral("settings.appearance.chrome.icon.blue"), 0);
        defaults.setBool(QStringLiteral("settings.appearance.chrome.icon.enabled"), true);
        QVERIFY(greenPixels(bar.lockButton()) > 4);
    }

    void renders()
    {
        EditorStatusBar bar;
        bar.setBodyText(QStringLiteral("Three little words"));
        bar.resize(820, 40);
        // Proves only that an image is produced; its look is not compared with anything.
        QVERIFY(!renderToPng(&bar, QStringLiteral("editor-status-bar")).isEmpty());
    }
};

QUILLSTEAD_TEST_MAIN(EditorStatusBarTest)
#include "tst_EditorStatusBar.moc"
