#include "support/TestEnvironment.h"

#include "Platform/SceneStorage.h"
#include "Platform/UserDefaults.h"
#include "Platform/Widgets/ScreenFit.h"
#include "Platform/Widgets/WindowPlacement.h"
#include "State/Workspace/AppState.h"
#include "State/Panes/SplitPaneLayoutModel.h"
#include "Utilities/Painting/BackdropBlur.h"
#include "Utilities/Painting/QuillPaneChrome.h"
#include "Views/Window/HostingWindowReader.h"
#include "Views/Window/Inspector/InspectorView.h"
#include "Views/Window/SidePanes/InspectorPaneRoot.h"
#include "Views/Window/SidePanes/SlidingPaneTrack.h"
#include "Views/Window/QuillGlassCardView.h"
#include "Views/Window/WindowFrameAutosave.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace {

// What the widget paints itself, without the window background a grab adds.
QImage painted(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A sharp pattern: black and white squares two pixels wide, shifted by `phase`.
class Checkerboard final : public QWidget {
public:
    int phase = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (int y = 0; y < height(); y += 2) {
            for (int x = 0; x < width(); x += 2)
                painter.fillRect(x, y, 2, 2, ((x + y) / 2 + phase) % 2 ? Qt::black : Qt::white);
        }
    }
};

// The mean difference between horizontally neighbouring pixels, over the
// three channels, inside `area`: about 127 on the bare pattern, near 0 where
// it is blurred.
double neighbourDifference(const QImage &image, const QRect &area)
{
    double sum = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x < area.right(); ++x) {
            const QColor a = image.pixelColor(x, y);
            const QColor b = image.pixelColor(x + 1, y);
            sum += (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue())) / 3.0;
            ++count;
        }
    }
    return count ? sum / count : 0;
}

} // namespace

class WindowChromeTest final : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        TestEnvironment::instance().resetDefaults();
        qunsetenv(QuillPaneSurface::reduceTransparencyVariable);
    }

    void readerReportsTheHostingWindowAsItChanges()
    {
        QWidget first;
        QWidget second;
        auto *content = new QWidget(&first);
        QList<QWidget *> reports;
        auto *reader = new HostingWindowReader(content, [&reports](QWidget *window) { reports.append(window); });
        first.show();
        QTRY_VERIFY(!reports.isEmpty() && reports.last() == &first);

        // Moved into another window: the new window is reported.
        content->setParent(&second);
        second.show();
        content->show();
        QTRY_COMPARE(reports.last(), &second);

        // Out of every window: nothing hosts it.
        content->setParent(nullptr);
        QTRY_COMPARE(reports.last(), nullptr);

        // A report already scheduled goes to the callback set after it.
        content->setParent(&first);
        QList<QWidget *> replaced;
        reader->update();
        reader->setOnChange([&replaced](QWidget *window) { replaced.append(window); });
        QTRY_VERIFY(!replaced.isEmpty());
        QCOMPARE(replaced.last(), &first);
        delete content;
    }

    void frameAutosaveKeepsOneWindowsFrame()
    {
        const QString name = QStringLiteral("Test.Frame");
        QRect kept;
        {
            QWidget window;
            WindowFrameAutosave *autosave = WindowFrameAutosave::claim(&window, name);
            QVERIFY(autosave);
            QVERIFY(!autosave->restore(WindowFrameAutosave::OffScreen::ignore));
            // A name belongs to one live window.
            QWidget other;
            QCOMPARE(WindowFrameAutosave::claim(&other, name), nullptr);
            window.setGeometry(70, 60, 420, 310);
            window.show();
            kept = window.geometry();
            window.close();
        }
        QWidget reopened;
        WindowFrameAutosave *autosave = WindowFrameAutosave::claim(&reopened, name);
        QVERIFY(autosave);
        QVERIFY(autosave->restore(WindowFrameAutosave::OffScreen::ignore));
        QCOMPARE(reopened.geometry(), kept);
    }

    void unusableStoredFramesAreNotRestored()
    {
        const QString name = QStringLiteral("Test.Hostile");
        SceneStorage frames(QStringLiteral("frames"));
        QWidget window;
        window.resize(300, 200);
        WindowFrameAutosave *autosave = WindowFrameAutosave::claim(&window, name);
        frames.setData(name, QByteArray("\x01\xd9\xd0\xcb garbage"));
        QVERIFY(!autosave->restore(WindowFrameAutosave::OffScreen::moveOntoPrimaryScreen));
        QCOMPARE(window.size(), QSize(300, 200));

        // Off every screen: ignored, or moved onto the primary screen.
        QWidget probe;
        probe.setGeometry(-40000, -40000, 320, 240);
        frames.setData(name, probe.saveGeometry());
        QVERIFY(!autosave->restore(WindowFrameAutosave::OffScreen::ignore));
        QVERIFY(autosave->restore(WindowFrameAutosave::OffScreen::moveOntoPrimaryScreen));
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().intersects(window.frameGeometry()));
        QCOMPARE(window.size(), QSize(320, 240));
    }

    // A frame saved as the whole screen, restored before the window manager
    // frames the window: its inside lands below where Qt guesses the title
    // bar ends and its bottom past the screen's; it is held on the screen
    // with room for the estimated decoration, and once framed takes the whole
    // free area with the real one.
    void restoredFrameIsHeldOnScreen()
    {
        const QString name = QStringLiteral("Test.Filling");
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget probe;
        probe.setGeometry(available.left() + 1, available.top() + 20, available.width() - 2, available.height() + 1);
        SceneStorage(QStringLiteral("frames")).setData(name, probe.saveGeometry());
        QWidget window;
        WindowPlacement::placeAndKeepOnScreen(&window);
        WindowFrameAutosave *autosave = WindowFrameAutosave::claim(&window, name);
        QVERIFY(autosave->restore(WindowFrameAutosave::OffScreen::ignore));
        const QMargins estimate = ScreenFit::decoration(&window);
        QCOMPARE(window.geometry(), available.marginsRemoved(estimate));

        window.show();
        QTRY_VERIFY(ScreenFit::framedDecoration(&window));
        QVERIFY(*ScreenFit::framedDecoration(&window) != estimate);
        QTRY_COMPARE(window.frameGeometry(), available);
    }

    void sidePaneSurfaceFollowsThePanesKeys()
    {
        UserDefaults &defaults = UserDefaults::standard();
        AppState appState;
        SplitPaneLayoutModel layout;
        InspectorPaneRoot host(&appState, &layout);
        host.resize(240, 244);
        host.show();
        // The track's surface alone: its content would cover the pixels read.
        SlidingPaneTrack &pane = *host.track();
        pane.content()->hide();
        QCOMPARE(pane.size(), QSize(238, 200));
        defaults.setDouble(QStringLiteral("settings.appearance.inspector.background.red"), 1.7);
        defaults.setDouble(QStringLiteral("settings.appearance.inspector.background.green"), -0.2);
        defaults.setDouble(QStringLiteral("settings.appearance.inspector.background.blue"), 0.5);
        defaults.setDouble(QStringLiteral("settings.appearance.inspector.background.alpha"), 1);
        QCOMPARE(host.fallbackColor(), std::optional(QColor::fromRgbF(1, 0, 0.5f, 1)));

        // Glass on: top corners rounded, bottom corners square.
        const QImage glass = painted(pane);
        QVERIFY(glass.pixelColor(1, 1).alpha() < 10);
        QVERIFY(glass.pixelColor(1, 198).alpha() > 0);

        // Glass off for the pane: the clamped background colour.
        defaults.setBool(QStringLiteral("settings.appearance.quill.inspector"), false);
        QCOMPARE(painted(pane).pixel(120, 190), QColor::fromRgbF(1, 0, 0.5f, 1).rgba());
        // Background off as well: the window material.
        defaults.setBool(QStringLiteral("settings.appearance.inspector.background.enabled"), false);
        QCOMPARE(host.fallbackColor(), std::nullopt);
        QVERIFY(painted(pane).pixelColor(120, 190).alpha() < 255);
    }

    void glassCardLaysContentOnTheCard()
    {
        auto *label = new QLabel(QStringLiteral("Graph"));
        QuillGlassCardView card(label, 18, 0.16);
        card.resize(260, 180);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QVERIFY(card.cardRect().contains(QRectF(label->geometry())));

        // Reduced: an opaque window-coloured card, the rim and shadow kept.
        qputenv(QuillPaneSurface::reduceTransparencyVariable, "1");
        const QImage reduced = painted(card);
        const QPoint middle = card.cardRect().center().toPoint() + QPoint(0, 30);
        QCOMPARE(reduced.pixel(middle), card.palette().color(QPalette::Window).rgba());
        const int below = int(card.cardRect().bottom()) + 4;
        QVERIFY(reduced.pixelColor(middle.x(), below).alpha() > 0);
    }

    // A glass card over the brain map's kind of backdrop blurs what lies
    // beneath before its tint: neighbouring pixels under it differ far less
    // than the tint alone would leave of the pattern (4 % of it, 10 levels).
    // A repaint over the same pattern does no blur work; a changed pattern
    // is blurred afresh. Reduced transparency: opaque, no pattern at all.
    void glassCardBlursWhatLiesBeneath()
    {
        Checkerboard backdrop;
        backdrop.resize(400, 300);
        auto *card = new QuillGlassCardView(new QWidget, 18, 0.16, &backdrop);
        card->setGeometry(60, 40, 280, 220);
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        const QRect inside = card->cardRect().toRect().adjusted(24, 24, -24, -24).translated(card->pos());
        const QRect outside(4, 4, 40, 30);

        renderToPng(&backdrop, QStringLiteral("glass-card-over-pattern"));
        const QImage first = backdrop.grab().toImage();
        QVERIFY2(neighbourDifference(first, outside) > 100, qPrintable(QString::number(neighbourDifference(first, outside))));
        QVERIFY2(neighbourDifference(first, inside) < 2, qPrintable(QString::number(neighbourDifference(first, inside))));
        // The blur lands on the card, not offset by the card's place in the
        // window: the pattern still shows under the card, in its shadow.
        const QRect shadow = QRect(card->cardRect().toRect().left() + 24, int(card->cardRect().bottom()) + 3,
                                   int(card->cardRect().width()) - 48, 16).translated(card->pos());
        QVERIFY2(neighbourDifference(first, shadow) > 80, qPrintable(QString::number(neighbourDifference(first, shadow))));
        const int blurs = card->backdropBlur().blurCount();
        QVERIFY(blurs > 0);

        backdrop.grab();
        QCOMPARE(card->backdropBlur().blurCount(), blurs);
        backdrop.phase = 1;
        backdrop.grab();
        QCOMPARE(card->backdropBlur().blurCount(), blurs + 1);

        qputenv(QuillPaneSurface::reduceTransparencyVariable, "1");
        const QImage reduced = backdrop.grab().toImage();
        QCOMPARE(neighbourDifference(reduced, inside), 0.0);
        QCOMPARE(reduced.pixel(inside.center()), card->palette().color(QPalette::Window).rgba());
    }

    // A pane's glass at a low strength shows much of the desk through it:
    // blurred, where the tint alone would leave half the pattern's contrast.
    void paneGlassBlursTheDeskBeneath_data()
    {
        QTest::addColumn<bool>("blurred");
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("highest");
        QTest::newRow("tint alone") << false << 40.0 << 255.0;
        QTest::newRow("blurred, then tinted") << true << 0.0 << 4.0;
    }
    void paneGlassBlursTheDeskBeneath()
    {
        QFETCH(bool, blurred);
        QFETCH(double, lowest);
        QFETCH(double, highest);
        Checkerboard desk;
        desk.resize(300, 240);
        QImage image(desk.size(), QImage::Format_ARGB32_Premultiplied);
        desk.render(&image);
        QPainter painter(&image);
        QuillPaneSurface::Settings settings;
        settings.paneOpacity = 0.3;
        settings.cornerRadius = 14;
        BackdropBlur blur;
        const QRectF pane(40, 30, 220, 180);
        QCOMPARE(QuillPaneSurface::paintBackground(painter, pane, desk.palette(), settings, false, blurred ? &blur : nullptr),
                 QuillPaneSurface::Look::glass);
        painter.end();
        const double difference = neighbourDifference(image, pane.toRect().adjusted(20, 20, -20, -20));
        QVERIFY2(difference >= lowest && difference <= highest, qPrintable(QString::number(difference)));
    }
};

QUILLSTEAD_TEST_MAIN(WindowChromeTest)
#include "tst_WindowChrome.moc"
