#include "support/RecordingUserInteraction.h"
#include "support/StarterProject.h"
#include "support/TestEnvironment.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "Views/ContentView.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Window/EditorColumnRoot.h"
#include "Views/Editor/Formatting/FormattingToolbar.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Projects/ProjectsBrowserView.h"
#include "Views/Projects/RootContentView.h"
#include "Views/Projects/WelcomeToQuillsteadSheet.h"

#include <QAbstractButton>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace {

const char *const scaledChildVariable = "QUILLSTEAD_WINDOW_FIT_SCALED_CHILD";

// The main window with the starter project open on a rich text note.
struct StarterWindow {
    RecordingUserInteraction interaction;
    QuillsteadApp app;
    SceneWindow *window = nullptr;
    RootContentView *root = nullptr;

    StarterWindow()
    {
        window = app.showInitialWindows();
        root = window->findChild<RootContentView *>();
    }
    // The windows go before the application object they were built from.
    ~StarterWindow() { closeAllWindows(); }

    bool openStarterProject() { return openStarterProjectNote(app, window); }
};

} // namespace

class WindowFitTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        TestEnvironment::instance().resetDefaults();
        UserDefaults::standard().setString(u"settings.editor.mode"_qs, u"Rich Text"_qs);
    }
    void cleanup() { closeAllWindows(); }

    void formattingToolbarControlsAreReachable_data()
    {
        QTest::addColumn<bool>("atMinimum");
        QTest::newRow("default size") << false;
        QTest::newRow("minimum size") << true;
    }

    // Every control of the formatting bar lies inside the editor pane, or is
    // offered by the bar's overflow menu, which does.
    void formattingToolbarControlsAreReachable()
    {
        QFETCH(bool, atMinimum);
        StarterWindow starter;
        QVERIFY(starter.openStarterProject());
        if (atMinimum)
            starter.window->resize(starter.window->minimumSize());
        // The editor column: the bar above the note and the note's pane.
        auto *column = starter.root->workspace()->findChild<EditorColumnRoot *>();
        auto *toolbar = column->findChild<FormattingToolbar *>();
        QTRY_VERIFY(toolbar->isVisible());
        QTest::qWait(0);
        QWidget *window = starter.window;
        const QRect columnRect(column->mapTo(window, QPoint(0, 0)), column->size());
        const auto insidePane = [&](QWidget *widget) {
            return columnRect.contains(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
        };
        QVERIFY2(insidePane(toolbar), "the bar itself stays within its pane");

        const QList<QAbstractButton *> overflowing = toolbar->overflowingControls();
        int offered = 0;
        for (QAbstractButton *button : toolbar->findChildren<QAbstractButton *>()) {
            if (button == toolbar->overflowButton())
                continue;
            if (overflowing.contains(button)) {
                ++offered;
                continue;
            }
            QVERIFY2(insidePane(button) && button->isVisibleTo(toolbar), qPrintable(button->accessibleName()));
        }
        QCOMPARE(toolbar->overflowButton()->isVisible(), offered > 0);
        // The bar's controls need some 900 points; the least window leaves the column far less.
        QVERIFY(offered > 0 || !atMinimum);
        if (offered > 0) {
            QVERIFY(insidePane(toolbar->overflowButton()));
            // The menu offers each hidden control, and choosing one acts as its button does.
            QMenu *menu = toolbar->overflowButton()->menu();
            emit menu->aboutToShow();
            QCOMPARE(menu->actions().size(), offered);
            QStringList names;
            for (QAction *action : menu->actions())
                names.append(action->text());
            QVERIFY2(names.contains(u"Find in note"_qs), qPrintable(names.join(u", "_qs)));
            QAction *bullets = menu->actions().at(names.indexOf(u"Bullet list"_qs));
            QVERIFY(bullets->menu());
            emit bullets->menu()->aboutToShow();
            QVERIFY(!bullets->menu()->actions().isEmpty());
        }
    }

    // At twice the scale on a 1920 × 1200 screen the windows' least sizes
    // still fit the screen, in a child process that starts at that scale.
    void minimumSizeFitsTheScreenAtDoubleScale()
    {
        if (!qEnvironmentVariableIsSet(scaledChildVariable)) {
            QTemporaryDir dir;
            const QString config = dir.filePath(u"screen.json"_qs);
            QFile file(config);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(R"({"screens":[{"name":"Wide","x":0,"y":0,"width":1920,"height":1200,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
            file.close();
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(scaledChildVariable), u"1"_qs);
            environment.insert(u"QT_SCALE_FACTOR"_qs, u"2"_qs);
            environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen:configfile="_qs + config);
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(), {u"minimumSizeFitsTheScreenAtDoubleScale"_qs});
            QVERIFY(child.waitForFinished(120000));
            QVERIFY2(child.exitCode() == 0, child.readAll().constData());
            return;
        }
        const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
        QCOMPARE(available, QSize(960, 600));
        StarterWindow starter;
        QTRY_VERIFY(starter.root->projectsBrowser());
        QTRY_VERIFY(starter.window->minimumSize().width() > 0);
        QVERIFY2(available.expandedTo(starter.window->minimumSize()) == available, "projects browser");
        QVERIFY(starter.openStarterProject());
        QTRY_VERIFY(starter.window->minimumSize().width() > 0);
        const QSize minimum = starter.window->minimumSize();
        QVERIFY2(available.expandedTo(minimum) == available,
                 qPrintable(u"%1 × %2"_qs.arg(minimum.width()).arg(minimum.height())));
        // So the window can be made as large as the screen and no larger, as a
        // maximised window is; before, its least size kept it past the edges.
        starter.window->resize(available);
        QCOMPARE(starter.window->size(), available);
    }
};

QUILLSTEAD_TEST_MAIN(WindowFitTest)
#include "tst_WindowFit.moc"
