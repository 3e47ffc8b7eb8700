/*
 * Pins down the arithmetic that shares a split's width between the binder, the editor and the
 * inspector, with plain numbers and no widgets. The functions build on one another: stored widths
 * become target widths, targets become divider positions, locks and visibility become limits for
 * each pane, and limits with desired widths become final widths. The same figures run through all
 * of it: a side pane is 220 to 320 wide with 288 as its standard, and the editor's usual minimum
 * is 612. Most tests are data tables whose rows each single out one rule.
 */
#include "support/TestEnvironment.h"

#include "Utilities/Painting/SplitLayoutEngine.h"

namespace Engine = SplitLayoutEngine;

using Limits = Engine::ItemLimits;

// Declared before the test class uses it in a data table.
Q_DECLARE_METATYPE(SplitLayoutEngine::ItemLimits)

class SplitLayoutEngineTest : public QObject {
    Q_OBJECT
private slots:
    // What the side panes may use is the split less the editor's minimum, here called side space.
    // A stored width is first brought into 220 to 320, then the panes are fitted into that space.
    // The last two columns are the expected widths, and a pane that is not visible gets 0.
    void sidePaneTargets_data()
    {
        QTest::addColumn<double>("splitWidth");
        QTest::addColumn<double>("editorMinimum");
        QTest::addColumn<bool>("binderVisible");
        QTest::addColumn<bool>("inspectorVisible");
        QTest::addColumn<double>("storedBinder");
        QTest::addColumn<double>("storedInspector");
        QTest::addColumn<double>("binder");
        QTest::addColumn<double>("inspector");

        // 1200 - 612 leaves 588, enough for 288 + 288 = 576.
        QTest::newRow("both fit") << 1200.0 << 612.0 << true << true << 288.0 << 288.0 << 288.0 << 288.0;
        // 388 of side space can't hold two floors of 220. The binder is served first and gets its
        // 288, and the inspector has the remaining 100, below its floor.
        QTest::newRow("less than 440 of side space") << 1000.0 << 612.0 << true << true << 288.0 << 288.0 << 288.0 << 100.0;
        // Only 188 is left, all of it for the binder.
        QTest::newRow("side space under the binder's target") << 800.0 << 612.0 << true << true << 288.0 << 288.0 << 188.0
                                                                << 0.0;
        // The side space would be -112 and counts as 0, so no width goes negative.
        QTest::newRow("editor wider than the split") << 500.0 << 612.0 << true << true << 288.0 << 288.0 << 0.0 << 0.0;
        // The panes want 640 and there is 500, so both shrink by the same factor: 320 * 500 / 640
        // = 250.
        QTest::newRow("scaled evenly") << 1112.0 << 612.0 << true << true << 320.0 << 320.0 << 250.0 << 250.0;
        // Scaling 320 and 220 into 460 would put the inspector at about 187. It is held at 220
        // instead, and the binder pays for it: 460 - 220 = 240.
        QTest::newRow("scaled, wider pane gives up the excess") << 1072.0 << 612.0 << true << true << 320.0 << 220.0
                                                                 << 240.0 << 220.0;
        // 1052 - 612 = 440 is exactly two floors, the narrowest split in which both panes still
        // reach 220.
        QTest::newRow("scaled down to both floors") << 1052.0 << 612.0 << true << true << 320.0 << 320.0 << 220.0
                                                            << 220.0;
        QTest::newRow("stored width clamped to the ceiling") << 1400.0 << 612.0 << true << false << 500.0 << 288.0 << 320.0
                                                              << 0.0;
        // A stored width of 2 counts as none at all, so the pane gets 288 and is not raised to the
        // floor of 220.
        QTest::newRow("no stored width is the standard width") << 1400.0 << 612.0 << true << false << 2.0 << 288.0
                                                                << 288.0 << 0.0;
        QTest::newRow("stored width raised to the floor") << 1400.0 << 612.0 << false << true << 288.0 << 100.0 << 0.0
                                                           << 220.0;
        // The space wins over the floor: 188 is less than 220, but the editor's minimum comes
        // first.
        QTest::newRow("only the binder, limited by space") << 800.0 << 612.0 << true << false << 288.0 << 288.0 << 188.0
                                                            << 0.0;
        QTest::newRow("neither visible") << 1320.0 << 612.0 << false << false << 288.0 << 288.0 << 0.0 << 0.0;
    }

    void sidePaneTargets()
    {
        QFETCH(double, splitWidth);
        QFETCH(double, editorMinimum);
        QFETCH(bool, binderVisible);
        QFETCH(bool, inspectorVisible);
        QFETCH(double, storedBinder);
        QFETCH(double, storedInspector);
        QFETCH(double, binder);
        QFETCH(double, inspector);
        const Engine::SideWidths widths = Engine::sidePaneTargets(splitWidth, editorMinimum, binderVisible,
                                                                  inspectorVisible, storedBinder, storedInspector);
        QCOMPARE(widths.binder, binder);
        QCOMPARE(widths.inspector, inspector);
    }

    void dividerPlacements()
    {
        // The first balanced split in a 1320-point window.
        const auto both = Engine::sidePaneTargets(1320, 612, true, true, 288, 288);
        // The first divider stands at the binder's width, the second at the split less the
        // inspector's: 1320 - 288 = 1032. Without a binder the first one is at 0.
        QCOMPARE(Engine::dividerPositions(1320, both), (Engine::DividerPositions{288, 1032}));
        const auto inspectorOnly = Engine::sidePaneTargets(1320, 612, false, true, 288, 288);
        QCOMPARE(Engine::dividerPositions(1320, inspectorOnly), (Engine::DividerPositions{0, 1032}));
        // The restore centres the editor at its minimum.
        QCOMPARE(Engine::restoredThreePanePositions(1400, 612), (Engine::DividerPositions{394, 1006}));
        QCOMPARE(Engine::restoredThreePanePositions(500, 612), (Engine::DividerPositions{0, 612}));
    }

    // The editor's minimum is the page width held between 480 and 920. The content minimum adds
    // 440, the floors of both side panes: 612 + 440 = 1052.
    void editorMinimumAndWindowMinimum_data()
    {
        QTest::addColumn<double>("pageWidth");
        QTest::addColumn<double>("editorMinimum");
        QTest::addColumn<double>("contentMinimum");
        QTest::newRow("default") << 612.0 << 612.0 << 1052.0;
        // The floor applies to both results: 480 + 440 = 920.
        QTest::newRow("narrow page") << 300.0 << 480.0 << 920.0;
        QTest::newRow("wide page") << 900.0 << 900.0 << 1340.0;
        // The ceiling of 920 applies to the editor's minimum only. The content minimum still
        // counts the full page: 1000 + 440 = 1440.
        QTest::newRow("wider than the ceiling") << 1000.0 << 920.0 << 1440.0;
    }

    void editorMinimumAndWindowMinimum()
    {
        QFETCH(double, pageWidth);
        QFETCH(double, editorMinimum);
        QFETCH(double, contentMinimum);
        QCOMPARE(Engine::editorMinimumWidth(pageWidth), editorMinimum);
        QCOMPARE(Engine::workspaceContentMinimumWidth(pageWidth), contentMinimum);
    }

    // Each expected limit is a lower bound, an upper bound and whether the pane may collapse. An
    // unlocked side pane that is visible has its own width as the lower bound, which leaves
    // changes in the split's width to the editor.
    void lockConstraints_data()
    {
        QTest::addColumn<double>("splitWidth");
        QTest::addColumn<double>("storedBinder");
        QTest::addColumn<double>("storedEditor");
        QTest::addColumn<double>("storedInspector");
        QTest::addColumn<double>("inspectorFrame");
        QTest::addColumn<QString>("locks"); // letters b, e, i
        QTest::addColumn<QString>("hidden"); // letters b, i
        QTest::addColumn<Limits>("binder");
        QTest::addColumn<Limits>("editor");
        QTest::addColumn<Limits>("inspector");

        const Limits editorFree{612, Engine::unboundedThickness, false};
        const Limits hidden{0, Engine::unboundedThickness, true};
        QTest::newRow("unlocked, visible") << 1320.0 << 288.0 << 744.0 << 300.0 << 300.0 << "" << ""
                                           << Limits{288, 10000, false} << editorFree << Limits{300, 10000, false};
        // Stored widths are brought into 220 to 320 before they become bounds: 500 turns into 320
        // and 100 into 220.
        QTest::newRow("stored widths clamped") << 1320.0 << 500.0 << 744.0 << 100.0 << 300.0 << "" << ""
                                               << Limits{320, 10000, false} << editorFree << Limits{220, 10000, false};
        // With nothing stored the current frame width is used. Side space is 1000 - 612 = 388,
        // less than the two floors of 440, so the 100 is not raised.
        QTest::newRow("no stored inspector width, narrow side space: the frame, floor 0")
            << 1000.0 << 288.0 << 612.0 << 0.0 << 100.0 << "" << "" << Limits{288, 10000, false} << editorFree
            << Limits{100, 10000, false};
        // Same frame, but 1320 - 612 = 708 is ample, so 100 is raised to 220.
        QTest::newRow("no stored inspector width, ample side space: floor 220")
            << 1320.0 << 288.0 << 612.0 << 0.0 << 100.0 << "" << "" << Limits{288, 10000, false} << editorFree
            << Limits{220, 10000, false};
        QTest::newRow("hidden panes may collapse") << 1320.0 << 288.0 << 744.0 << 288.0 << 0.0 << "" << "bi" << hidden
                                                   << editorFree << hidden;
        // A lock is expressed by equal bounds, which leave the pane no other width.
        QTest::newRow("locked binder has a fixed width") << 1320.0 << 300.0 << 744.0 << 288.0 << 288.0 << "b" << ""
                                                         << Limits{300, 300, false} << editorFree
                                                         << Limits{288, 10000, false};
        // The lock is decided before visibility: a hidden pane would otherwise get 0 as its lower
        // bound and be allowed to collapse.
        QTest::newRow("a locked pane stays fixed while hidden") << 1320.0 << 300.0 << 744.0 << 288.0 << 288.0 << "b"
                                                                << "b" << Limits{300, 300, false} << editorFree
                                                                << Limits{288, 10000, false};
        QTest::newRow("locked editor at its stored width") << 1320.0 << 288.0 << 700.0 << 288.0 << 288.0 << "e" << ""
                                                           << Limits{288, 10000, false} << Limits{700, 700, false}
                                                           << Limits{288, 10000, false};
        // The stored 500 would squeeze the page, so both bounds become the minimum of 612.
        QTest::newRow("locked editor never below the minimum") << 1320.0 << 288.0 << 500.0 << 288.0 << 288.0 << "e"
                                                               << "" << Limits{288, 10000, false}
                                                               << Limits{612, 612, false} << Limits{288, 10000, false};
        // Locking does not get around the ceiling: the stored 400 is fixed at 320.
        QTest::newRow("locked inspector, ceiling") << 1320.0 << 288.0 << 744.0 << 400.0 << 288.0 << "i" << ""
                                                   << Limits{288, 10000, false} << editorFree
                                                   << Limits{320, 320, false};
    }

    void lockConstraints()
    {
        QFETCH(double, splitWidth);
        QFETCH(double, storedBinder);
        QFETCH(double, storedEditor);
        QFETCH(double, storedInspector);
        QFETCH(double, inspectorFrame);
        QFETCH(QString, locks);
        QFETCH(QString, hidden);
        QFETCH(Limits, binder);
        QFETCH(Limits, editor);
        QFETCH(Limits, inspector);

        Engine::LockInputs inputs;
        inputs.splitWidth = splitWidth;
        // The binder's and editor's frames are the same for all rows. Only the inspector's varies,
        // for the rows in which it replaces a missing stored width.
        inputs.binderFrameWidth = 288;
        inputs.editorFrameWidth = 744;
        inputs.inspectorFrameWidth = inspectorFrame;
        inputs.editorMinimum = 612;
        inputs.binderVisible = !hidden.contains(u'b');
        inputs.inspectorVisible = !hidden.contains(u'i');
        // Three widths and then three locks, each in the order binder, editor, inspector.
        inputs.layout = {storedBinder, storedEditor, storedInspector, locks.contains(u'b'), locks.contains(u'e'),
                         locks.contains(u'i')};
        const Engine::PaneLimits limits = Engine::lockConstraints(inputs);
        QCOMPARE(limits.binder, binder);
        QCOMPARE(limits.editor, editor);
        QCOMPARE(limits.inspector, inspector);
    }

    void initialSideLimits()
    {
        // A width up to 2 counts as not stored and gives the standard 288. From 2.5 on it is taken
        // as a real width and brought into range, so 2.5 gives 220, less than 2 does.
        QCOMPARE(Engine::initialSideLimits(true, 0), (Limits{288, 10000, false}));
        QCOMPARE(Engine::initialSideLimits(true, 2), (Limits{288, 10000, false}));
        QCOMPARE(Engine::initialSideLimits(true, 2.5), (Limits{220, 10000, false}));
        QCOMPARE(Engine::initialSideLimits(true, 400), (Limits{320, 10000, false}));
        QCOMPARE(Engine::initialSideLimits(false, 300), (Limits{0, 10000, true}));
    }

    void constrainDivider_data()
    {
        QTest::addColumn<QString>("locks");
        QTest::addColumn<double>("storedEditor");
        QTest::addColumn<int>("divider");
        QTest::addColumn<double>("proposed");
        QTest::addColumn<double>("position");
        QTest::addColumn<bool>("movesCompanion");

        // Split 1400, binder 288 wide, editor's right edge at 1112, minimum 612.
        QTest::newRow("divider 1 keeps the editor's minimum") << "" << 612.0 << 1 << 700.0 << 900.0 << false;
        QTest::newRow("divider 1 within the split") << "" << 612.0 << 1 << 1500.0 << 1400.0 << false;
        // Seen from the other side: 1112 - 612 = 500 is as far right as the left divider may go.
        QTest::newRow("divider 0 keeps the editor's minimum") << "" << 612.0 << 0 << 900.0 << 500.0 << false;
        QTest::newRow("divider 0 never negative") << "" << 612.0 << 0 << -40.0 << 0.0 << false;
        // A locked side pane pins its divider where it is now, at the editor's right edge of 1112,
        // whatever is proposed.
        QTest::newRow("locked inspector's divider stays") << "i" << 612.0 << 1 << 1200.0 << 1112.0 << false;
        QTest::newRow("locked binder's divider stays") << "b" << 612.0 << 0 << 100.0 << 288.0 << false;
        // The locked editor can't change width, so it slides: the proposed position is accepted
        // and the other divider has to follow.
        QTest::newRow("locked editor, divider 0 moves both") << "e" << 700.0 << 0 << 150.0 << 150.0 << true;
        // The editor's 700 must still fit to the right: 1400 - 700 = 700.
        QTest::newRow("locked editor, divider 0 kept inside") << "e" << 700.0 << 0 << 900.0 << 700.0 << true;
        QTest::newRow("locked editor, divider 1 moves both") << "e" << 700.0 << 1 << 900.0 << 900.0 << true;
        // The editor's 700 must fit to the left of its right divider, so 300 becomes 700.
        QTest::newRow("locked editor, divider 1 at least the width") << "e" << 700.0 << 1 << 300.0 << 700.0 << true;
        // Both locks touch divider 0. The binder's wins, so the divider stays at 288 and the
        // editor does not slide.
        QTest::newRow("binder lock is tested first") << "be" << 700.0 << 0 << 150.0 << 288.0 << false;
        // An index that is neither divider is only kept inside the split.
        QTest::newRow("other divider index") << "" << 612.0 << 2 << 1600.0 << 1400.0 << false;
    }

    void constrainDivider()
    {
        QFETCH(QString, locks);
        QFETCH(double, storedEditor);
        QFETCH(int, divider);
        QFETCH(double, proposed);
        QFETCH(double, position);
        QFETCH(bool, movesCompanion);
        Engine::DividerGeometry geometry;
        geometry.splitWidth = 1400;
        geometry.binderFrameWidth = 288;
        geometry.editorRightEdge = 1112;
        geometry.editorMinimum = 612;
        geometry.storedEditorWidth = storedEditor;
        geometry.binderLocked = locks.contains(u'b');
        geometry.editorLocked = locks.contains(u'e');
        geometry.inspectorLocked = locks.contains(u'i');
        QCOMPARE(Engine::constrainDividerPosition(geometry, proposed, divider),
                 (Engine::ConstrainedPosition{position, movesCompanion}));

        // While the companion moves, every divider only stays inside the split.
        geometry.synchronizingDividers = true;
        // The companion's own move passes through the same function. If that asked for a companion
        // too, the two dividers would keep driving each other.
        QCOMPARE(Engine::constrainDividerPosition(geometry, proposed, divider).movesCompanion, false);
    }

    void companionDivider()
    {
        // The other divider lands one editor width away: 150 + 700 = 850, and 900 - 700 = 200. The
        // last two would land at -200 and 1600 and are held at the split's edges, 0 and 1400.
        QCOMPARE(Engine::companionDividerMove(0, 150, 1400, 700), (Engine::CompanionMove{1, 850}));
        QCOMPARE(Engine::companionDividerMove(1, 900, 1400, 700), (Engine::CompanionMove{0, 200}));
        QCOMPARE(Engine::companionDividerMove(1, 500, 1400, 700), (Engine::CompanionMove{0, 0}));
        QCOMPARE(Engine::companionDividerMove(0, 900, 1400, 700), (Engine::CompanionMove{1, 1400}));
    }

    void startupRepairAndPublishing()
    {
        // One visible side pane under 220 is enough to ask for a repair, be it at 150 or at 219.
        // Exactly 220 is fine, and a first pane that is not visible may be 0 wide.
        QVERIFY(Engine::startupRepairNeeded(true, true, 150, 288));
        QVERIFY(Engine::startupRepairNeeded(true, true, 288, 219));
        QVERIFY(!Engine::startupRepairNeeded(false, true, 0, 288));
        QVERIFY(!Engine::startupRepairNeeded(true, true, 220, 220));

        // Widths too small to be worth keeping are left out: a side pane under 220, an editor of 2
        // or less. At 220 and 2.5 they are passed on unchanged.
        QCOMPARE(Engine::publishedWidths(219, 2, 0), (Engine::PublishedWidths{}));
        QCOMPARE(Engine::publishedWidths(220, 2.5, 300), (Engine::PublishedWidths{220, 2.5, 300}));
    }

    void hitArea()
    {
        // The line, 1 wide, gains 4 on each side: it starts at 288 - 4 = 284 and is 9 wide, so its
        // centre stays at 288.5. The height comes from the second argument, not from the line.
        const QRectF hit = Engine::dividerHitRect(QRectF(288, 0, 1, 500), 800);
        QCOMPARE(hit, QRectF(284, 0, 9, 800));
        QCOMPARE(hit.center().x(), QRectF(288, 0, 1, 500).center().x());
    }

    void resolvePaneWidths_data()
    {
        QTest::addColumn<double>("splitWidth");
        QTest::addColumn<QList<double>>("desired");
        QTest::addColumn<QString>("collapsed");
        QTest::addColumn<QList<double>>("minimums");
        QTest::addColumn<QList<double>>("expected");

        // The desired widths add up to 1320. The 80 left over goes to the editor: 744 + 80 = 824.
        QTest::newRow("editor takes the window's growth") << 1400.0 << QList<double>{288, 744, 288} << ""
                                                          << QList<double>{288, 612, 288}
                                                          << QList<double>{288, 824, 288};
        // The collapsed binder's desired 288 is ignored and its space goes to the editor: 1320 -
        // 288 = 1032.
        QTest::newRow("collapsed pane is nothing") << 1320.0 << QList<double>{288, 744, 288} << "b"
                                                   << QList<double>{0, 612, 288} << QList<double>{0, 1032, 288};
        // The minimums need 1188, 88 more than there is, and the inspector goes below its own
        // minimum to cover it.
        QTest::newRow("minimums too wide: inspector gives way first")
            << 1100.0 << QList<double>{288, 612, 288} << "" << QList<double>{288, 612, 288}
            << QList<double>{288, 612, 200};
        // Short by 388: the inspector gives all its 288, the binder the other 100, and the editor
        // keeps 612.
        QTest::newRow("then the binder") << 800.0 << QList<double>{288, 612, 288} << "" << QList<double>{288, 612, 288}
                                         << QList<double>{188, 612, 0};
    }

    void resolvePaneWidths()
    {
        QFETCH(double, splitWidth);
        QFETCH(QList<double>, desired);
        QFETCH(QString, collapsed);
        QFETCH(QList<double>, minimums);
        QFETCH(QList<double>, expected);
        std::array<Engine::PaneSlot, 3> panes;
        const QString letters = QStringLiteral("bei");
        // The position of a letter in "bei" is also the pane's index, so minimums, desired widths
        // and results share one order.
        for (int i = 0; i < 3; ++i)
            panes[i] = {{minimums[i], Engine::unboundedThickness, true}, collapsed.contains(letters[i]), desired[i]};
        // The last argument lists editor, inspector, binder by index. The rows expect growth to go
        // to the editor, and a shortage to be taken from the inspector before the binder.
        const std::array<double, 3> widths = Engine::resolvePaneWidths(splitWidth, panes, {1, 2, 0});
        QCOMPARE((QList<double>{widths[0], widths[1], widths[2]}), expected);
    }

    void resolveLockedEditorAcrossSides()
    {
        // A locked editor keeps its width while a divider drag moves it: the
        // side panes take the difference.
        std::array<Engine::PaneSlot, 3> panes{
            Engine::PaneSlot{{220, 10000, false}, false, 150},
            Engine::PaneSlot{{700, 700, false}, false, 700},
            Engine::PaneSlot{{220, 10000, false}, false, 550},
        };
        // The desired widths already add up to 1400, but the binder's 150 is under its floor. It
        // is raised to 220, the editor can't give anything, and so the inspector drops from 550 to
        // 480.
        const std::array<double, 3> widths = Engine::resolvePaneWidths(1400, panes, {1, 2, 0});
        QCOMPARE(widths[1], 700.0);
        QCOMPARE(widths[0] + widths[1] + widths[2], 1400.0);
        QCOMPARE(widths[0], 220.0);
    }
};

QUILLSTEAD_TEST_MAIN(SplitLayoutEngineTest)
#include "tst_SplitLayoutEngine.moc"
