/*
 * Drives the application's windows much as a user would, with mouse clicks and with waits that
 * keep the event loop running until the expected view exists. openStarterProjectNote builds on
 * openStarterProject, and importPdfIntoBinderPane needs a window whose binder pane already shows
 * its launcher. A missing control or a wait that ran out comes back as false or null, so the
 * caller decides what it means for the test.
 */
#include "StarterProject.h"

#include "RecordingUserInteraction.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "State/Workspace/AppState.h"
#include "Views/Window/ContentView.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Projects/ProjectsBrowserView.h"
#include "Views/Projects/RootContentView.h"
#include "Views/Projects/WelcomeToQuillsteadSheet.h"
#include "Views/Window/PaneFileLauncher/PanePDFChooserView.h"
#include "Views/Window/SceneIdentifiers.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

void closeAllWindows()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        window->close();
    // Deferred deletions normally wait for the event loop; delivered here, widgets that go by
    // deleteLater() are gone on return.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QAction *menuItem(QMenuBar *bar, const QStringList &path)
{
    // The bar makes its items in the turn after its first paint, as a user
    // could reach none sooner.
    const auto filled = [bar] {
        // Items in the last menu stand for the whole bar being filled.
        const QList<QAction *> menus = bar->actions();
        return !menus.isEmpty() && menus.last()->menu() && !menus.last()->menu()->isEmpty();
    };
    if (!filled())
        (void)QTest::qWaitFor(filled);
    QList<QAction *> actions = bar->actions();
    QAction *found = nullptr;
    // Each title is looked for in the menu of the item found before: "File" in the bar, then
    // "Export" in File's menu. An item without a menu leaves an empty list, so a further title
    // gives null, as does an empty path.
    for (const QString &title : path) {
        found = nullptr;
        for (QAction *action : actions) {
            if (QString(action->text()).remove(QLatin1Char('&')) == title)
                found = action;
        }
        if (!found)
            return nullptr;
        actions = found->menu() ? found->menu()->actions() : QList<QAction *>();
    }
    return found;
}

bool openStarterProject(SceneWindow *window)
{
    auto *root = window->findChild<RootContentView *>();
    if (!root || !QTest::qWaitFor([root] { return root->projectsBrowser() && root->projectsBrowser()->welcomeSheet(); }))
        return false;
    QTest::mouseClick(root->projectsBrowser()->welcomeSheet()->primaryButton(), Qt::LeftButton);
    if (!QTest::qWaitFor([root] { return root->workspace() != nullptr; }))
        return false;
    // The starter project opens its icon and title window; the user closes it.
    // Whether it was seen is not this helper's question: the caller checks the workspace.
    (void)QTest::qWaitFor([] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            // close() tells whether the window accepted, so a refused close is tried again until
            // the wait runs out.
            if (top->objectName() == SceneIdentifiers::iconsAndTitles && top->isVisible())
                return top->close();
        }
        return false;
    });
    return true;
}

bool importPdfIntoBinderPane(SceneWindow *window, RecordingUserInteraction &interaction, const QString &path)
{
    QAbstractButton *launcher = nullptr;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->accessibleName() == QStringLiteral("Import PDF in Binder pane") && button->isVisible())
            launcher = button;
    }
    if (!launcher)
        return false;
    QTest::mouseClick(launcher, Qt::LeftButton);
    PanePDFChooserView *chooser = nullptr;
    // The predicate assigns the pointer itself, so after a successful wait it is the visible
    // chooser.
    if (!QTest::qWaitFor([&] { return (chooser = window->findChild<PanePDFChooserView *>()) && chooser->isVisible(); }))
        return false;
    chooser->sourcePicker()->setCurrentIndex(chooser->sourcePicker()->findText(QStringLiteral("Import from Files")));
    QPushButton *choose = nullptr;
    for (QPushButton *button : chooser->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Choose PDF from Files\u2026"))
            choose = button;
    }
    if (!choose)
        return false;
    // Set before the click, so the answer is there however soon the panel is asked for.
    interaction.openAnswer = {path};
    QTest::mouseClick(choose, Qt::LeftButton);
    return true;
}

bool openStarterProjectNote(QuillsteadApp &app, SceneWindow *window)
{
    if (!openStarterProject(window))
        return false;
    auto *root = window->findChild<RootContentView *>();
    AppState *appState = app.environment().appState;
    if (appState->notes().isEmpty())
        return false;
    // Picked through the state rather than by a click in a list, so no row needs to be on screen.
    appState->selectNote(appState->notes().first().id);
    window->activateWindow();
    auto *pane = root->workspace()->findChild<EditorPaneView *>();
    // Without a pane the condition stays false, and the result is false once the wait runs out.
    return QTest::qWaitFor([pane] { return pane && pane->editor(); });
}
