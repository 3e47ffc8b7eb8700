/*
 * Checks the update badge first as a lone widget and then inside the main window. The lone tests
 * build it from a made-up offer, send it enter and leave events and follow its hover progress. The
 * window test runs the whole path against a local feed server: showing the window sends one
 * request, the answer brings up the badge, a click opens the download address, and a failed forced
 * check hides the badge again. Rendered images are checked at rest and hovered, so the label must
 * also be readable.
 */
#include "State/AppStateTestSupport.h"

#include "support/RenderChecks.h"
#include "support/LocalFeedServer.h"
#include "support/RecordingUserInteraction.h"

#include "State/Workspace/AppState.h"
#include "State/QuickSettings/QuickSettingsController.h"
#include "State/Workspace/Search/QuillsteadProjectSearchModel.h"
#include "Integrations/NetworkServices.h"
#include "State/Updates/QuillsteadUpdateManager.h"
#include "State/Panes/SplitPaneLayoutModel.h"
#include "Views/Projects/RootContentView.h"
#include "Views/Window/QuillsteadUpdateBadge.h"

#include <QMainWindow>

using namespace AppStateTest;

namespace {

// Only the texts vary. The fixed version 2.5 is what the accessible description is later compared
// with.
QuillsteadAvailableUpdate offer(const QString &title, const QString &message)
{
    return {QStringLiteral("2.5"), 120, QUrl(QStringLiteral("https://quillstead.app/download")), std::nullopt, title,
            message};
}

// Sends the events straight to the widget, so the outcome does not depend on where the real
// pointer is.
void hover(QWidget *widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

} // namespace

class QuillsteadUpdateBadgeTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        resetWorkspace();
        // Written after the reset, so that the reset cannot undo it.
        UserDefaults::standard().setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
    }

    void namesTheOfferAsPlainText()
    {
        QuillsteadUpdateBadge badge(offer(QStringLiteral("Update Available"), QStringLiteral("A <b>newer</b> build.")));
        QCOMPARE(badge.helpText(), QStringLiteral("Update Available: A <b>newer</b> build."));
        // Qt shows a tool tip that looks like markup as rich text, so the message has to be
        // escaped there, while the help text keeps it as written.
        QVERIFY(badge.toolTip().contains(QStringLiteral("A &lt;b&gt;newer&lt;/b&gt; build.")));
        QCOMPARE(badge.accessibleName(), QStringLiteral("Update Now"));
        QCOMPARE(badge.accessibleDescription(), QStringLiteral("Downloads Quillstead 2.5"));
        QSignalSpy clicked(&badge, &QAbstractButton::clicked);
        badge.show();
        // Aimed at the capsule and not at the widget's middle, because the widget is larger than
        // the capsule it draws.
        QTest::mouseClick(&badge, Qt::LeftButton, {}, badge.capsuleRect().center());
        QCOMPARE(clicked.count(), 1);
    }

    void hoverGrowsAndReturns()
    {
        QuillsteadUpdateBadge badge(offer(QStringLiteral("Update Available"), QStringLiteral("Ready.")));
        // Taken before any hover, to show later that the growth happens inside the widget's own
        // bounds.
        const QSize size = badge.size();
        badge.show();
        QVERIFY(QTest::qWaitForWindowExposed(&badge));
        const QImage rest = badge.grab().toImage();
        // The capsule's label ("Update Now") is legible at rest and hovered.
        QVERIFY(RenderChecks::showsLegibleInk(QImage(renderToPng(&badge, QStringLiteral("update-badge-alone-rest"))),
                                              badge.capsuleRect(), 40));
        hover(&badge, true);
        // Read right after the event: the growth is animated, so it must not have reached its end
        // yet.
        QVERIFY(badge.hoverProgress() < 1);
        QTRY_COMPARE(badge.hoverProgress(), 1.0);
        QVERIFY(badge.grab().toImage() != rest);
        QVERIFY(RenderChecks::showsLegibleInk(QImage(renderToPng(&badge, QStringLiteral("update-badge-alone-hover"))),
                                              badge.capsuleRect(), 40));
        // The badge keeps its size (room for the growth is reserved) and one line.
        QCOMPARE(badge.size(), size);
        hover(&badge, false);
        QTRY_COMPARE(badge.hoverProgress(), 0.0);
    }

    // The main window asks the feed when it comes on screen and shows the
    // badge at its top-trailing corner; a click opens the download page.
    void mainWindowShowsTheBadgeWhileAnUpdateIsKnown()
    {
        LocalFeedServer server;
        // The test counts on 99 being newer than the running version. The answer has no title or
        // message, so the badge must supply its own.
        server.body = R"({"version":"99","build":1,"downloadURL":"https://quillstead.app/download"})";
        RecordingUserInteraction interaction;
        // The stores are declared before the window, so the root view, which the window owns and
        // which holds pointers to them, is destroyed first.
        AppState appState;
        QuillsteadProjectSearchModel projectSearch;
        SplitPaneLayoutModel layout;
        QuickSettingsController quickSettings;
        // Points the update check at the local server, so that its requests can be counted and its
        // answers chosen.
        NetworkServices network({nullptr, server.url()});
        QMainWindow window;
        auto *root = new RootContentView(MainWindowStores{&appState, &projectSearch, &layout, &quickSettings, {}, nullptr, nullptr, &network});
        window.setCentralWidget(root);
        window.resize(1320, 820);
        QVERIFY(!root->updateBadge());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The badge does not exist until the feed has answered, hence the null check before
        // isVisible.
        QTRY_VERIFY(root->updateBadge() && root->updateBadge()->isVisible());
        QCOMPARE(server.requests.size(), 1);
        QuillsteadUpdateBadge *badge = root->updateBadge();
        // The capsule is given in the badge's coordinates; adding the badge's position makes it
        // comparable with the root view.
        const QRect capsule = badge->capsuleRect().translated(badge->pos());
        QCOMPARE(capsule.top(), 8);
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1: at a width of
        // 1320 a right of 1245 leaves a gap of 74.
        QCOMPARE(root->width() - capsule.right() - 1, 74);
        QCOMPARE(badge->helpText(), QStringLiteral("Update Available: A newer Quillstead build is ready."));
        // Waits for the fade to finish, as a half-transparent label could fail the ink check.
        QTRY_COMPARE(badge->opacity(), 1.0);
        // In the window, at its corner, the badge's label stands out from what lies behind.
        QVERIFY(RenderChecks::showsLegibleInk(QImage(renderToPng(&window, QStringLiteral("update-badge-rest"))),
                                              capsule.translated(root->mapTo(&window, QPoint())), 40));
        hover(badge, true);
        QTRY_COMPARE(badge->hoverProgress(), 1.0);
        QVERIFY(RenderChecks::showsLegibleInk(QImage(renderToPng(&window, QStringLiteral("update-badge-hover"))),
                                              capsule.translated(root->mapTo(&window, QPoint())), 40));

        QTest::mouseClick(badge, Qt::LeftButton, {}, badge->capsuleRect().center());
        // Comparing the whole list also proves that one click opens one address.
        QCOMPARE(interaction.openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://quillstead.app/download"))});

        // Shown again, the window asks no second time; a failed forced check
        // takes the badge away.
        window.hide();
        window.show();
        QCOMPARE(server.requests.size(), 1);
        // From here on the server answers with an error, so the forced check below fails.
        server.status = 500;
        auto *manager = qobject_cast<QuillsteadUpdateManager *>(network.updateChecker());
        // Created before the check is started, so that a quick finish is not missed.
        QSignalSpy finished(manager, &QuillsteadUpdateManager::checkFinished);
        manager->checkForUpdatesIfNeeded(true);
        QVERIFY(finished.wait());
        // Reads the pointer taken earlier, so the root view has to hide the badge and not delete
        // it.
        QTRY_VERIFY(!badge->isVisible());
    }
};

QUILLSTEAD_TEST_MAIN(QuillsteadUpdateBadgeTest)
#include "tst_QuillsteadUpdateBadge.moc"
