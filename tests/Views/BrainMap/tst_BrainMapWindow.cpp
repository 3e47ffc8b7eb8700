/*
 * Drives the brain map window through its widgets and checks what it shows, from stored settings
 * and notes to rendered pixels. The usual path is to fill an AppState with notes, build a window
 * on it, show it, then either click a panel or change the view model and see that the other side
 * followed. Panels move by animation, so the checks either look at the first moment, wait with the
 * QTRY macros, or call finishPanelTransitions() to jump to the resting state. Defaults and the
 * documents folder are shared by the whole process, so they are reset before each test.
 */
#include "support/TestEnvironment.h"

#include "App/SceneWindow.h"
#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteRecord.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "State/BrainMap/BrainMapViewModel.h"
#include "Utilities/Painting/TagColorPalette.h"
#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/BrainMap/BrainMapEvents.h"
#include "Views/BrainMap/BrainMapDisclosureGroup.h"
#include "Views/BrainMap/BrainMapGraphView.h"
#include "Views/BrainMap/BrainMapNodeInfoBar.h"
#include "Views/BrainMap/BrainMapSettingsPanel.h"
#include "Views/BrainMap/BrainMapSymbolButton.h"
#include "Views/BrainMap/BrainMapTagGroupsSection.h"
#include "Views/BrainMap/BrainMapTagIndexPanel.h"
#include "support/RenderChecks.h"
#include "Views/BrainMap/BrainMapToolbarPanel.h"
#include "Views/BrainMap/BrainMapWindowView.h"
#include "Views/Window/MainWindowCommandDispatcher.h"
#include "Views/Window/QuillGlassCardView.h"
#include "Views/Window/SceneIdentifiers.h"
#include "Views/Window/WindowColorScheme.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsEffect>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <limits>

namespace {

NoteRecord note(int k, const QStringList &tags, QUuid folder = QUuid(0xF00, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 9))
{
    NoteRecord record;
    // The id follows from k alone, so note(0, ...) built twice is the same note to the state.
    // Tests lean on this when they replace the list and expect known nodes to stay or return.
    record.id = QUuid(static_cast<uint>(k + 1), 3, 0x4003, 0x83, 3, 3, 3, 3, 3, 3, 3);
    record.folderID = folder;
    record.title = QStringLiteral("Note %1").arg(k);
    record.tags = tags;
    return record;
}

// QVERIFY returns from this helper and not from the test that called it. A null widget therefore
// records a failure, and the caller carries on with its next line.
void click(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

using Values = QList<QPair<QString, QVariant>>;

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data is no test itself: it supplies
// the rows for the slot of the same name, which then runs once per row.
class BrainMapWindowTest final : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and before each data row, so no row sees files
    // or settings left by the one before.
    void init()
    {
        QDir(TestEnvironment::instance().documents() + QStringLiteral("/Quillstead")).removeRecursively();
        // With the layout speed at "static" the graph stays still until a test starts the
        // simulation itself. Positions, zoom and the play button would otherwise change while they
        // are being compared.
        TestEnvironment::instance().resetDefaults().setString(BrainMapViewModel::layoutSpeedKey,
                                                              QStringLiteral("static"));
    }

    void tagColourPrefersTheUsersHex()
    {
        AppState state;
        state.setTagColorHexes({{QStringLiteral("idea"), QStringLiteral("#FF8000")},
                                {QStringLiteral("broken"), QStringLiteral("#XYZ")}});
        // The hex is stored under "idea" and asked for as "Idea", so the lookup has to ignore
        // case. #FF8000 splits into 255, 128 and 0.
        QCOMPARE(BrainMapWindowView::tagColor(state, QStringLiteral("Idea")), QColor(255, 128, 0));
        // A hex that cannot be parsed counts as none: the tag gets the colour it would have had
        // without an entry.
        QCOMPARE(BrainMapWindowView::tagColor(state, QStringLiteral("broken")),
                 TagColorPalette::autoColor(QStringLiteral("broken")));
    }

    void followsTheNotesTagsAndColours()
    {
        AppState state;
        // A node stands for one (note, tag) pair. Notes 0 and 1 give 2 + 1 = 3 nodes; the third
        // note is tagged too, but its folder is the Trash, so it adds none.
        state.setNotes({note(0, {"a", "b"}), note(1, {"a"}), note(2, {"x"}, FolderRecord::trashFolderID)});
        BrainMapWindowView window(&state);
        BrainMapViewModel *vm = window.viewModel();
        // The graph is not built by the constructor. The nodes appear with the first show.
        QVERIFY(vm->nodes().isEmpty());
        window.resize(600, 400);
        window.show();
        QCOMPARE(vm->nodes().size(), 3);
        // The spy starts after the build made by the first show, so its count covers later
        // rebuilds alone.
        QSignalSpy rebuilt(vm, &BrainMapViewModel::edgesChanged);

        // Typing changes no (note, tag) pair, even with a tagged note in the Trash.
        QList<NoteRecord> notes = state.notes();
        notes[0].body = QStringLiteral("typed");
        state.setNotes(notes);
        QCOMPARE(rebuilt.count(), 0);

        // A new pair does change the graph: one rebuild, and 3 + 1 = 4 nodes.
        notes[1].tags << QStringLiteral("c");
        state.setNotes(notes);
        QCOMPARE(rebuilt.count(), 1);
        QCOMPARE(vm->nodes().size(), 4);

        // The pairs are the same here, but nodes carry their colour, so a new tag colour needs a
        // rebuild as well. The first node belongs to tag "a" and turns green.
        state.setTagColorHexes({{QStringLiteral("a"), QStringLiteral("#00FF00")}});
        QCOMPARE(rebuilt.count(), 2);
        QCOMPARE(vm->nodes()[0].color, QColor(0, 255, 0));

        vm->setLayoutSpeed(BrainMapLayoutSpeed::animated);
        QVERIFY(vm->isSimulating());
        // A hidden window must not keep the simulation running. The test starts it by switching to
        // the animated speed, then hides the window and expects it to have stopped.
        window.hide();
        QVERIFY(!vm->isSimulating());
    }

    void appearanceKeys_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<QVariant>("background");
        QTest::addColumn<QVariant>("glass");
        // An invalid QVariant in the background or glass column means that no value is expected,
        // which the test compares with an empty optional.
        const QVariant none;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("defaults") << Values{} << none << QVariant(0.96);
        // Enabling the background without naming a colour gives black at 0.45 alpha.
        QTest::newRow("background on, default alpha")
            << Values{{BrainMapWindowView::backgroundEnabledKey, true}}
            << QVariant(QColor::fromRgbF(0, 0, 0, 0.45f)) << QVariant(0.96);
        // Each component is brought into 0 to 1 by itself: 1.7 becomes 1 and -0.2 becomes 0. The
        // green value is text, not a number, and yields 0 rather than 0.5; NaN yields 0 too. The
        // result is red 1 with everything else 0.
        QTest::newRow("components clamped")
            << Values{{BrainMapWindowView::backgroundEnabledKey, true},
                      {BrainMapWindowView::backgroundRedKey, 1.7},
                      {BrainMapWindowView::backgroundGreenKey, QStringLiteral("0.5")},
                      {BrainMapWindowView::backgroundBlueKey, nan},
                      {BrainMapWindowView::backgroundAlphaKey, -0.2}}
            << QVariant(QColor::fromRgbF(1, 0, 0, 0)) << QVariant(0.96);
        // 0.67 lies halfway between 0.38 and 0.96, the opacities of the weakest and the strongest
        // glass.
        QTest::newRow("glass mid strength") << Values{{BrainMapWindowView::quillStrengthKey, 0.525}} << none
                                            << QVariant(0.67);
        // Strength zero is not the same as off: the glass keeps an opacity of 0.38. Taking it away
        // needs the separate enabled key, as in the last row.
        QTest::newRow("glass weakest") << Values{{BrainMapWindowView::quillStrengthKey, 0.0}} << none << QVariant(0.38);
        QTest::newRow("glass past strongest") << Values{{BrainMapWindowView::quillStrengthKey, 2.0}} << none
                                              << QVariant(0.96);
        // NaN passes through ordinary comparisons unnoticed, so it has its own row. It must give
        // the same 0.96 as an unset key.
        QTest::newRow("glass NaN") << Values{{BrainMapWindowView::quillStrengthKey, nan}} << none << QVariant(0.96);
        QTest::newRow("glass off") << Values{{BrainMapWindowView::quillEnabledKey, false}} << none << none;
    }

    void appearanceKeys()
    {
        // The alias is needed here: the comma inside the full QPair type would split the macro's
        // arguments.
        QFETCH(Values, values);
        QFETCH(QVariant, background);
        QFETCH(QVariant, glass);
        UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
        for (const auto &entry : values)
            defaults.setValue(entry.first, entry.second);
        const std::optional<QColor> color = BrainMapWindowView::backgroundColor(defaults);
        // Presence is compared before the value. Without this line an unexpectedly missing colour
        // would skip the block below and pass.
        QCOMPARE(color.has_value(), background.isValid());
        if (color) {
            const QColor expected = background.value<QColor>();
            // QColor keeps its channels as 16-bit integers, so a component such as 0.45 comes back
            // slightly rounded. The tolerance of 0.001 absorbs that.
            QVERIFY(std::abs(color->redF() - expected.redF()) < 1e-3);
            QVERIFY(std::abs(color->greenF() - expected.greenF()) < 1e-3);
            QVERIFY(std::abs(color->blueF() - expected.blueF()) < 1e-3);
            QVERIFY(std::abs(color->alphaF() - expected.alphaF()) < 1e-3);
        }
        const std::optional<double> opacity = BrainMapWindowView::glassOpacity(defaults);
        QCOMPARE(opacity.has_value(), glass.isValid());
        if (opacity)
            QVERIFY(std::abs(*opacity - glass.toDouble()) < 1e-9);
        // Reading rewrites nothing.
        for (const auto &entry : values)
            QVERIFY(defaults.value(entry.first).isValid());
    }

    void panelsFollowTheStore()
    {
        AppState state;
        state.setNotes({note(0, {"a", "b"}), note(1, {"a"})});
        BrainMapWindowView window(&state);
        window.resize(900, 600);
        window.show();
        QVERIFY(window.toolbarCard()->isVisible());
        QVERIFY(!window.showToolbarCard()->isVisible());
        QVERIFY(window.tagIndexCard()->isVisible());
        QVERIFY(!window.infoBarCard()->isVisible());
        QCOMPARE(window.windowSize(), QSize(900, 600));

        click(window.toolbarPanel()->button(QStringLiteral("Hide Toolbar")));
        // A card stays visible while it slides out. Finishing the transitions first makes the
        // visibility check see the resting state and not the middle of the animation.
        window.finishPanelTransitions();
        QVERIFY(!window.toolbarCard()->isVisible());
        QVERIFY(window.showToolbarCard()->isVisible());
        QVERIFY(window.showToolbarCard()->geometry().top() < 20);
        // The card that brings the toolbar back is clicked through its content widget, which is
        // the part that reacts.
        click(window.showToolbarCard()->content());
        window.finishPanelTransitions();
        QVERIFY(window.toolbarCard()->isVisible());
        QVERIFY(!window.showToolbarCard()->isVisible());

        click(window.toolbarPanel()->button(QStringLiteral("Tag Index")));
        window.finishPanelTransitions();
        QVERIFY(!window.tagIndexCard()->isVisible());
        // The button mirrors the panel's state, so it must drop its active look when the index is
        // closed.
        QVERIFY(!window.toolbarPanel()->button(QStringLiteral("Tag Index"))->isActive());
        click(window.toolbarPanel()->button(QStringLiteral("Tag Index")));
        // No transition has to be finished here, since a card that opens is visible from its first
        // frame.
        QVERIFY(window.tagIndexCard()->isVisible());

        // A rebuild that drops the selected node hides the bar, and brings it
        // back when the node returns.
        const QString selected = window.viewModel()->nodes().constLast().id;
        // The last node belongs to note 1. That matters for the next step, which removes that note
        // and keeps note 0.
        window.viewModel()->setSelectedNodeID(selected);
        QVERIFY(window.infoBarCard()->isVisible());
        QVERIFY(window.infoBarCard()->geometry().bottom() >= 590);
        const QList<NoteRecord> before = state.notes();
        state.setNotes({note(0, {"a", "b"})});
        window.finishPanelTransitions();
        QVERIFY(!window.infoBarCard()->isVisible());
        // The selected id outlives the node. The restored list has the same note ids, so the same
        // node id appears again and the bar returns without a new selection.
        state.setNotes(before);
        QVERIFY(window.infoBarCard()->isVisible());
    }

    void panelsSlideInAndOutFromTheirEdges()
    {
        AppState state;
        state.setNotes({note(0, {"a", "b"}), note(1, {"a"})});
        BrainMapWindowView window(&state);
        window.resize(1000, 700);
        window.show();
        BrainMapViewModel *vm = window.viewModel();
        QuillGlassCardView *settings = window.settingsCard();
        QVERIFY(!settings->isVisible());

        // The settings come in from the trailing edge, fading in, and rest
        // against it, level with the tag index.
        vm->setShowSettings(true);
        QVERIFY(settings->isVisible());
        // Resting inside the window, the card's left edge would be at or before 1000 minus its
        // width. Being further right shows that it is still partly outside.
        QVERIFY(settings->geometry().left() > 1000 - settings->width());
        QVERIFY(settings->graphicsEffect()->isEnabled());
        // The fade effect is switched off when the card has arrived, so it serves as the signal
        // that the movement is over.
        QTRY_VERIFY(!settings->graphicsEffect()->isEnabled());
        const QMargins shadow = QuillGlassCardView::shadowMargins();
        // The widget is larger than the visible card by its shadow margins, so the gap of 12 is
        // measured from the card and the shadow reaches past it. The extra 1 is there because
        // QRect::right() is x + width - 1: the card itself ends at 987.
        QCOMPARE(settings->geometry().right(), 1000 - 1 - 12 + shadow.right());
        QCOMPARE(settings->geometry().top(), window.tagIndexCard()->geometry().top());
        QVERIFY(settings->geometry().bottom() < 700);

        // The info bar rises from the bottom edge and leaves the same way.
        vm->setSelectedNodeID(vm->nodes().constFirst().id);
        QVERIFY(window.infoBarCard()->isVisible());
        // The same reckoning from below: the visible card rests 10 above the bottom edge at 700,
        // and the widget's shadow margin hangs lower.
        const int restingTop = 700 - 10 + shadow.bottom() - window.infoBarCard()->height();
        QVERIFY(window.infoBarCard()->geometry().top() > restingTop);
        QTRY_COMPARE(window.infoBarCard()->geometry().top(), restingTop);
        // Room for the panels ends above the bar.
        QTRY_VERIFY(settings->geometry().bottom() - shadow.bottom() < restingTop + shadow.top());
        vm->setSelectedNodeID(std::nullopt);
        // Clearing the selection starts the slide out. The bar has to stay visible during it and
        // is hidden at the end.
        QVERIFY(window.infoBarCard()->isVisible());
        QTRY_VERIFY(!window.infoBarCard()->isVisible());

        // The toolbar leaves upwards; the chevron button fades in in place.
        vm->setShowToolbar(false);
        // Both are visible at this moment because the two transitions overlap: one card leaves
        // while the other fades in.
        QVERIFY(window.toolbarCard()->isVisible());
        QVERIFY(window.showToolbarCard()->isVisible());
        QTRY_VERIFY(!window.toolbarCard()->isVisible());
        // Once hidden, the toolbar keeps its place wholly above the window, which proves that it
        // left upwards and did not just vanish.
        QVERIFY(window.toolbarCard()->geometry().bottom() <= 0);
        QCOMPARE(window.showToolbarCard()->geometry().topLeft(), QPoint(12 - shadow.left(), 8 - shadow.top()));

        // Closed before it has arrived, a panel turns back from where it is.
        vm->setShowSettings(false);
        vm->setShowSettings(true);
        vm->setShowSettings(false);
        // Three requests came before any frame could finish, and the last one decides: the
        // settings end up hidden.
        window.finishPanelTransitions();
        QVERIFY(!settings->isVisible());
    }

    void toolbarActions()
    {
        AppState state;
        state.setNotes({note(0, {"a", "b"}), note(1, {"a"}), note(2, {"b"})});
        BrainMapWindowView window(&state);
        window.resize(1000, 700);
        window.show();
        BrainMapViewModel *vm = window.viewModel();
        BrainMapToolbarPanel *toolbar = window.toolbarPanel();
        // Four (note, tag) pairs give 4 nodes. One edge joins the two tags of note 0, and two more
        // join the nodes that share "a" and "b", so 3 in all. Without the same-tag edges just the
        // first is left.
        QCOMPARE(toolbar->nodeCountLabel()->text(), QStringLiteral("4 nodes"));
        QCOMPARE(toolbar->edgeCountLabel()->text(), QStringLiteral("3 edges"));
        vm->setShowSameTagEdges(false);
        QCOMPARE(toolbar->nodeCountLabel()->text(), QStringLiteral("4 nodes"));
        QCOMPARE(toolbar->edgeCountLabel()->text(), QStringLiteral("1 edges"));

        // Play/pause follows the run, whoever starts or stops it.
        BrainMapSymbolButton *play = toolbar->button(QStringLiteral("Resume Simulation"));
        QVERIFY(play && !play->isActive());
        click(play);
        QVERIFY(vm->isSimulating());
        QCOMPARE(play->toolTip(), QStringLiteral("Pause Simulation"));
        QCOMPARE(play->symbol(), QStringLiteral("pause.fill"));
        QVERIFY(play->isActive());
        click(play);
        QVERIFY(!vm->isSimulating());
        QCOMPARE(play->symbol(), QStringLiteral("play.fill"));

        // Created after the earlier edge toggle, so the click must account for exactly one
        // rebuild.
        QSignalSpy rebuilt(vm, &BrainMapViewModel::edgesChanged);
        click(toolbar->button(QStringLiteral("Rebuild Graph")));
        QCOMPARE(rebuilt.count(), 1);

        // isHidden() asks about the link's own state, independent of whether its parents are on
        // screen.
        QVERIFY(toolbar->clearHighlightLink()->isHidden());
        vm->setHighlight(QStringLiteral("a"));
        QVERIFY(!toolbar->clearHighlightLink()->isHidden());
        // Clearing has to reach the nodes as well as the tag, since each node carries its own
        // highlighted flag.
        click(toolbar->clearHighlightLink());
        QCOMPARE(vm->highlightedTag(), std::nullopt);
        QVERIFY(std::none_of(vm->nodes().cbegin(), vm->nodes().cend(),
                             [](const BrainMapNode &n) { return n.isHighlighted; }));
        QVERIFY(toolbar->clearHighlightLink()->isHidden());

        // Fit All fits the window's size as it is now.
        window.resize(640, 480);
        QCOMPARE(toolbar->canvasSize(), QSizeF(640, 480));
        click(toolbar->button(QStringLiteral("Fit All")));
        const double fitted = vm->zoom();
        // Fits once more with the known size. An equal zoom shows that the button used 640 by 480
        // and not the 1000 by 700 the window opened with.
        vm->zoomToFit(QSizeF(640, 480));
        QCOMPARE(vm->zoom(), fitted);

        click(toolbar->button(QStringLiteral("Graph Settings")));
        QVERIFY(vm->showSettings());
        QVERIFY(toolbar->button(QStringLiteral("Graph Settings"))->isActive());
    }

    // A fresh window with tagged notes lays the tag index out whole on its
    // first show: every row and the header, not one squashed row.
    void tagIndexIsLaidOutOnTheFirstShow()
    {
        AppState state;
        state.setNotes({note(0, {"a", "b"}), note(1, {"c"}), note(2, {"d", "e"})});
        BrainMapWindowView window(&state);
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.finishPanelTransitions();
        BrainMapTagIndexPanel *index = window.tagIndexPanel();
        QCOMPARE(index->rowNames().size(), 5);
        // The header (43) and five rows of 30 with their spacing.
        const int wanted = 43 + 8 + 5 * 30 + 4 * 2 + 8;
        QTRY_VERIFY2(index->height() >= wanted, qPrintable(QString::number(index->height())));
        // Matching the size hint rules out both a squashed panel and one stretched beyond its
        // content.
        QCOMPARE(index->height(), index->sizeHint().height());
        for (const QString &name : index->rowNames()) {
            QWidget *row = index->row(name);
            QVERIFY(row->isVisible());
            QCOMPARE(row->height(), 30);
            // The row's rectangle is moved into the panel's coordinates, since its own geometry is
            // relative to its direct parent.
            const QRect shown = QRect(row->mapTo(index, QPoint(0, 0)), row->size());
            QVERIFY2(index->rect().contains(shown), qPrintable(name));
        }
        const QImage shot(renderToPng(&window, QStringLiteral("brain-map-tag-index-first-show")));
        const QRect card = window.tagIndexCard()->geometry();
        QVERIFY(card.height() >= wanted);
        // Geometry can be right while nothing is painted, so the header strip of the picture is
        // checked for readable text too.
        QVERIFY(RenderChecks::showsLegibleInk(shot, QRect(card.left() + 16, card.top() + 8, 120, 30)));
    }

    void tagIndexListsAndHighlights()
    {
        AppState state;
        BrainMapWindowView window(&state);
        window.resize(900, 600);
        window.show();
        BrainMapTagIndexPanel *index = window.tagIndexPanel();
        QVERIFY(index->rowNames().isEmpty());
        QVERIFY(!index->emptyLabel()->isHidden());

        state.setNotes({note(0, {"b", "Work"}), note(1, {"A", "Work"}), note(2, {"c", "work"})});
        // The order ignores case, which puts "A" before "b". Names that differ in case alone stay
        // separate rows, while "Work", used by two notes, is listed once.
        QCOMPARE(index->rowNames(), (QStringList{"A", "b", "c", "Work", "work"}));
        QVERIFY(index->emptyLabel()->isHidden());

        click(index->row(QStringLiteral("A")));
        QCOMPARE(window.viewModel()->highlightedTag(), std::optional<QString>(QStringLiteral("A")));
        // A second click on the highlighted row takes the highlight away again.
        click(index->row(QStringLiteral("A")));
        QCOMPARE(window.viewModel()->highlightedTag(), std::nullopt);

        QList<NoteRecord> many;
        // The number is padded to two digits, "tag 00" to "tag 39", giving forty distinct rows,
        // more than the panel's maximum height can hold.
        for (int k = 0; k < 40; ++k)
            many << note(k, {QStringLiteral("tag %1").arg(k, 2, 10, QLatin1Char('0'))});
        state.setNotes(many);
        QVERIFY(window.tagIndexCard()->height() <= BrainMapTagIndexPanel::maximumHeight + QuillGlassCardView::shadowMargins().top()
                    + QuillGlassCardView::shadowMargins().bottom());
        // A maximum above zero means that the rows overflow and can be scrolled. The bar itself
        // must stay out of sight even then. The range is set by a later layout pass, hence the
        // wait.
        QTRY_VERIFY(index->scrollArea()->verticalScrollBar()->maximum() > 0);
        QVERIFY(!index->scrollArea()->verticalScrollBar()->isVisible());
    }

    void emptyTagIndexReadsInBothThemes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // The cards are dark glass whatever the theme; "No tags yet." in the
    // secondary style must still read on them.
    void emptyTagIndexReadsInBothThemes()
    {
        QFETCH(bool, dark);
        const QPalette before = QApplication::palette();
        // The palette belongs to the whole application, so it is set before the window is built.
        QApplication::setPalette(WindowColorScheme::palette(dark ? WindowColorScheme::Scheme::dark : WindowColorScheme::Scheme::light));
        AppState state;
        BrainMapWindowView window(&state);
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.finishPanelTransitions();
        QLabel *empty = window.tagIndexPanel()->emptyLabel();
        QVERIFY(empty->isVisible());
        const QImage shot(renderToPng(&window, dark ? QStringLiteral("brain-map-no-tags-dark") : QStringLiteral("brain-map-no-tags-light")));
        // Put back as soon as the picture is taken, so a failing colour check below cannot pass
        // this palette on to later tests.
        QApplication::setPalette(before);
        const QRect text = empty->contentsRect().translated(empty->mapTo(&window, QPoint()));
        // Most pixels around the text are background, so the most frequent colour there is the
        // card's. It has to be dark under both themes.
        const QColor card = RenderChecks::dominantColor(shot, text);
        QVERIFY2(RenderChecks::luminance(card) < 0.1, qPrintable(card.name()));
        QVERIFY2(RenderChecks::inkPixels(shot, text, card, 4.5) >= 30,
                 qPrintable(QString::number(RenderChecks::inkPixels(shot, text, card, 4.5))));
    }

    void infoBarAndTheOpenNotePaths()
    {
        AppState state;
        // The title and one tag hold markup on purpose: the bar must show the characters and not
        // format them.
        NoteRecord target = note(0, {"a", "<b>bold</b>"});
        target.title = QStringLiteral("<i>Not italic</i>");
        state.setNotes({target, note(1, {"a"})});
        // Nothing below names this object, but it has to live through the test: it observes the
        // open-note post and sets the selected note. The callback is empty because no scene needs
        // opening here.
        MainWindowCommandDispatcher dispatcher(&state, [](const QString &, const std::optional<QString> &) {});
        BrainMapWindowView window(&state);
        window.resize(900, 600);
        window.show();
        BrainMapViewModel *vm = window.viewModel();
        const QString id = BrainMapViewModel::nodeID(target.id, QStringLiteral("<b>bold</b>"));
        vm->setSelectedNodeID(id);
        BrainMapNodeInfoBar *bar = window.nodeInfoBar();
        QCOMPARE(bar->titleLabel()->text(), QStringLiteral("<i>Not italic</i>"));
        // text() returns the raw string whatever the format is, so the format has to be checked
        // separately. Left to detect it, a QLabel would render the tags as rich text.
        QCOMPARE(bar->titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(bar->tagLabel()->text(), QStringLiteral("<b>bold</b>"));
        QCOMPARE(bar->tagLabel()->palette().color(QPalette::WindowText), vm->selectedNode()->color);

        QCOMPARE(bar->pinButton()->text(), QStringLiteral("Pin"));
        click(bar->pinButton());
        QVERIFY(vm->selectedNode()->isPinned);
        QCOMPARE(bar->pinButton()->text(), QStringLiteral("Unpin"));
        click(bar->pinButton());
        QCOMPARE(bar->pinButton()->text(), QStringLiteral("Pin"));

        // The bar's Open Note: the main window's observer selects the note.
        QCOMPARE(state.selectedNoteID(), std::nullopt);
        click(bar->openButton());
        QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(target.id));

        // A double click on the node: the same post.
        state.selectNote(std::nullopt);
        vm->zoomToFit(window.graphView()->size());
        // The view's drawn zoom reaches the view model's value with a delay. Asking for the node's
        // screen point earlier could give a place where the node will not be when the click lands.
        QTRY_COMPARE(window.graphView()->drawnZoom(), vm->zoom());
        const QPoint dot = window.graphView()->screenPoint(vm->indexOfNode(id)).toPoint();
        QTest::mouseDClick(window.graphView(), Qt::LeftButton, {}, dot);
        QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(target.id));

        // Closing the bar clears the selection itself, and the card then hides as a consequence.
        click(bar->closeButton());
        QCOMPARE(vm->selectedNodeID(), std::nullopt);
        window.finishPanelTransitions();
        QVERIFY(!window.infoBarCard()->isVisible());
    }

    void cardsStayLegibleOverTheGraphAndTheirShadowsLetInput()
    {
        AppState state;
        QList<NoteRecord> notes;
        for (int k = 0; k < 12; ++k)
            notes << note(k, {QStringLiteral("t%1").arg(k % 3)});
        state.setNotes(notes);
        // The worst case beneath a card: a white canvas.
        UserDefaults &defaults = UserDefaults::standard();
        // The window's glass is turned off and all four background components are set to 1, which
        // makes the canvas opaque white. The keys are written before the window is built.
        defaults.setBool(BrainMapWindowView::quillEnabledKey, false);
        defaults.setBool(BrainMapWindowView::backgroundEnabledKey, true);
        for (const QString &key : {BrainMapWindowView::backgroundRedKey, BrainMapWindowView::backgroundGreenKey,
                                   BrainMapWindowView::backgroundBlueKey, BrainMapWindowView::backgroundAlphaKey})
            defaults.setDouble(key, 1.0);
        BrainMapWindowView window(&state);
        window.resize(1000, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.finishPanelTransitions();

        // The toolbar's card reads as the window colour (its glass at full
        // strength hides the white), and its text reads at 4.5:1 or better.
        QuillGlassCardView *card = window.toolbarCard();
        const QImage shot(renderToPng(&window, QStringLiteral("brain-map-card-over-white")));
        // Shrunk by 30 at the sides and 4 above and below, so that the rounded corners and the
        // edge do not count towards the card's colour.
        const QRect onCard = card->cardRect().toRect().translated(card->pos()).adjusted(30, 4, -30, -4);
        const QColor fill = RenderChecks::dominantColor(shot, onCard);
        const QColor windowColor = window.palette().color(QPalette::Window);
        // Contrast runs from 1 for equal colours up to 21. Staying under 1.6 means that the card
        // is close to the window colour and that little of the white shows through.
        QVERIFY2(RenderChecks::contrast(fill, windowColor) < 1.6, qPrintable(fill.name()));
        const auto region = [&window](QWidget *widget) { return QRect(widget->mapTo(&window, QPoint()), widget->size()); };
        QLabel *title = nullptr;
        for (QLabel *label : window.toolbarPanel()->findChildren<QLabel *>())
            title = label->text() == QLatin1String("Brain Map") ? label : title;
        QVERIFY(title);
        QVERIFY(RenderChecks::inkPixels(shot, region(title), fill, 4.5) >= 40);
        // The muted counts too, where their strokes are whole.
        QVERIFY(RenderChecks::inkPixels(shot, region(window.toolbarPanel()->nodeCountLabel()), fill, 4.5) > 0);

        // The shadow under the card takes no input: a drag that starts on it
        // pans the graph, Control-wheel zooms it; the same wheel on the card
        // does nothing.
        BrainMapViewModel *vm = window.viewModel();
        // In the card's own coordinates: 8 below the visible card, which is still inside the
        // widget because of the shadow margin. The next two checks confirm that the point is off
        // the card and over no child.
        const QPoint shadow(500, int(card->cardRect().bottom()) + 8);
        QVERIFY(!card->cardRect().contains(shadow));
        QCOMPARE(card->childAt(shadow), nullptr);
        const QPointF panBefore = vm->panOffset();
        QTest::mousePress(card, Qt::LeftButton, {}, shadow);
        // Built by hand so that the move carries the held left button. The button field itself is
        // empty, as a move neither presses nor releases one.
        QMouseEvent drag(QEvent::MouseMove, QPointF(shadow + QPoint(60, 40)), card->mapToGlobal(QPointF(shadow + QPoint(60, 40))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(card, &drag);
        QTest::mouseRelease(card, Qt::LeftButton, {}, shadow + QPoint(60, 40));
        // The pan follows the pointer one to one: a drag of 60 by 40 shifts the offset by the same
        // amount, with no scaling by zoom.
        QCOMPARE(vm->panOffset(), panBefore + QPointF(60, 40));

        const auto wheel = [card](QPoint at) {
            // An angle delta of 120 is one notch of an ordinary wheel. Sent straight to the card,
            // it shows whether the card keeps the event or lets the graph have it.
            QWheelEvent event(QPointF(at), card->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(card, &event);
        };
        const double zoom = vm->zoom();
        // On the card first, where the zoom must hold, then on the shadow, where the same event
        // must raise it.
        wheel(card->cardRect().center().toPoint() + QPoint(0, 6));
        QCOMPARE(vm->zoom(), zoom);
        wheel(shadow);
        QVERIFY(vm->zoom() > zoom);
    }

    // Without a compositor the window's own pixels are what shows. The Tags
    // card stands partly left of the window, so its painter is offset into
    // the window's backing store: the card's backdrop blur must still land on
    // the card, not in a dark band below it, and the rounded corners show the
    // window beneath rather than the list's fill.
    void tagCardLeavesTheWindowBeneathItsShadow()
    {
        AppState state;
        SceneWindow window(SceneIdentifiers::brainMap, QString());
        // The window is the parent, so it deletes the view. The pointer stays valid for as long as
        // the window lives.
        auto *view = new BrainMapWindowView(&state, &window);
        window.setCentralWidget(view);
        window.resize(1000, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The settings are opened because their card is examined as well, in the corner check at
        // the end.
        view->viewModel()->setShowSettings(true);
        view->finishPanelTransitions();
        QuillGlassCardView *card = view->tagIndexCard();
        QVERIFY(card->isVisible());
        // The shadow margin is wider than the gap to the window's edge, so the widget starts left
        // of the window. The test needs that offset, so it is asserted and not taken for granted.
        QVERIFY(card->x() < 0);
        const QImage shot = QImage(renderToPng(&window, QStringLiteral("brain-map-tag-card-shadow")))
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QRect onCard = card->cardRect().toRect().translated(card->mapTo(&window, QPoint()));
        // A sample well to the right of and below the card, clear of its shadow, gives the plain
        // window colour to compare with.
        const QRgb beneath = shot.pixel(onCard.right() + 200, onCard.bottom() + 100);
        // The shadow darkens by its own opacity at most.
        const auto shadowed = [beneath](QRgb pixel) {
            // A channel may lose up to a quarter, with 2 more for rounding: over a value of 200,
            // anything from 148 up passes.
            const auto atLeast = [](int value, int of) { return value >= of * 3 / 4 - 2; };
            return qAlpha(pixel) >= qAlpha(beneath) - 1 && atLeast(qRed(pixel), qRed(beneath))
                && atLeast(qGreen(pixel), qGreen(beneath)) && atLeast(qBlue(pixel), qBlue(beneath));
        };
        const int shadowBottom = card->mapTo(&window, QPoint(0, card->height())).y();
        // Walks the strip between the card's lower edge and the end of its shadow, where a
        // misplaced blur would appear as a dark band.
        for (int y = onCard.bottom() + 1; y < shadowBottom; ++y) {
            // Begins at 0 when the strip would start outside the picture, as it can for a card
            // this close to the left edge.
            for (int x = std::max(0, onCard.left() - 10); x <= onCard.right() + 10; ++x)
                QVERIFY2(shadowed(shot.pixel(x, y)), qPrintable(QStringLiteral("%1,%2: %3 over %4").arg(x).arg(y)
                             .arg(QColor::fromRgba(shot.pixel(x, y)).name(QColor::HexArgb), QColor::fromRgba(beneath).name(QColor::HexArgb))));
        }
        for (const QuillGlassCardView *withList : {card, view->settingsCard()}) {
            const QRect cardRect = withList->cardRect().toRect().translated(withList->mapTo(&window, QPoint()));
            // The fill is sampled in the middle of the card, 8 above its lower edge, away from the
            // corners.
            const QRgb fill = shot.pixel(cardRect.center().x(), cardRect.bottom() - 8);
            // One pixel in from each lower corner lies outside the rounding. It must look like the
            // shadowed window and differ from the fill; square corners would fail here.
            for (const QPoint corner : {cardRect.bottomLeft() + QPoint(1, -1), cardRect.bottomRight() + QPoint(-1, -1)})
                QVERIFY2(shadowed(shot.pixel(corner)) && shot.pixel(corner) != fill,
                         qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
        }
    }

    void windowRenders()
    {
        AppState state;
        QList<NoteRecord> notes;
        for (int k = 0; k < 12; ++k)
            notes << note(k, {QStringLiteral("t%1").arg(k % 3), QStringLiteral("shared")});
        state.setNotes(notes);
        BrainMapWindowView window(&state);
        window.resize(1000, 640);
        window.show();
        window.viewModel()->zoomToFit(window.graphView()->size());
        QTRY_COMPARE(window.graphView()->drawnZoom(), window.viewModel()->zoom());
        renderToPng(&window, QStringLiteral("brain-map-window"));
        const QImage glass = window.grab().toImage();
        const QPoint dot = window.graphView()->screenPoint(0).toPoint();
        // The first node's centre against a point near the bottom, at 500, 600: if the graph
        // painted nothing, both pixels could be the same.
        QVERIFY(glass.pixelColor(dot) != glass.pixelColor(500, 600));

        window.viewModel()->setHighlight(QStringLiteral("t1"));
        window.viewModel()->setSelectedNodeID(window.viewModel()->nodes().constFirst().id);
        window.viewModel()->setShowSettings(true);
        window.finishPanelTransitions();
        // The highlight, the selection and the open settings are set together, so the second
        // picture shows all of these states at once.
        QWidget *groupRow = window.settingsPanel()->groupsSection()->row(QStringLiteral("t2"));
        // The rows get their height in a later layout pass, so the test waits for one that has a
        // size and lies in the upper part of the window.
        QTRY_VERIFY(groupRow->height() > 0 && groupRow->mapTo(&window, QPoint()).y() < 400);
        // The card grows with the rows, down to the last section's header.
        QWidget *forces = window.settingsPanel()->sections().constLast();
        QTRY_VERIFY(forces->height() > 0
                    && forces->mapTo(&window, QPoint(0, forces->height())).y() <= window.settingsCard()->geometry().bottom());
        renderToPng(&window, QStringLiteral("brain-map-window-selected"));

        // The keys are written while the window is open, unlike in the legibility test, so the
        // window has to take up the new background without being rebuilt.
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setBool(BrainMapWindowView::quillEnabledKey, false);
        defaults.setBool(BrainMapWindowView::backgroundEnabledKey, true);
        defaults.setDouble(BrainMapWindowView::backgroundRedKey, 0.1);
        defaults.setDouble(BrainMapWindowView::backgroundGreenKey, 0.2);
        defaults.setDouble(BrainMapWindowView::backgroundBlueKey, 0.5);
        defaults.setDouble(BrainMapWindowView::backgroundAlphaKey, 1.0);
        window.viewModel()->setShowToolbar(false);
        window.viewModel()->setShowSettings(false);
        window.finishPanelTransitions();
        renderToPng(&window, QStringLiteral("brain-map-window-background"));
        const QImage background = window.grab().toImage();
        // This point lies by the right edge, beside the place where the settings card rests, which
        // is why the settings are closed and the transitions finished first. With alpha at 1 the
        // pixel must be exactly the stored colour.
        QCOMPARE(background.pixelColor(995, 200).rgb(), QColor::fromRgbF(0.1f, 0.2f, 0.5f).rgb());
    }
};

// Supplies the program's entry point for this test class. The class with Q_OBJECT is defined in a
// source file, so its moc output has to be included after it, as the last line does.
QUILLSTEAD_TEST_MAIN(BrainMapWindowTest)
#include "tst_BrainMapWindow.moc"
