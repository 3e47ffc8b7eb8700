/*
 * Exercises the force layout at three levels: the engine on states small enough to work out by
 * hand, the repulsion field against a sum over every pair, and the view model that runs chunks on
 * the global thread pool. Chunk results arrive through the event loop, so a test that expects
 * nothing to be written drains workers and events before it checks. runLayout takes the number of
 * ticks, the ticks per chunk and whether the run is animated.
 */
#include "support/TestEnvironment.h"

#include "Models/Records/NoteRecord.h"
#include "Platform/UserDefaults.h"
#include "State/BrainMap/BrainMapLayoutEngine.h"
#include "State/BrainMap/BrainMapLayoutRun.h"
#include "State/BrainMap/BrainMapRepulsionField.h"
#include "State/BrainMap/BrainMapViewModel.h"

#include <QRandomGenerator>
#include <QPointer>
#include <QThreadPool>

#include <cmath>

namespace {

// Zero gravity and a damping of 1 leave only repulsion and springs at work unless a test sets
// more. The sizes are read before the positions are moved away, because the source vector can't be
// relied on afterwards.
BrainMapLayoutState stateOf(std::vector<BrainMapLayoutPoint> positions)
{
    BrainMapLayoutState state;
    state.velocities.resize(positions.size());
    state.pinned.resize(positions.size(), false);
    state.positions = std::move(positions);
    state.repulsion = 100;
    state.springLength = 50;
    state.sameNoteSpringStrength = 0.01;
    state.sameTagSpringStrength = 0.02;
    state.gravity = 0;
    state.damping = 1;
    return state;
}

// Note k gets tagsPerNote tags counting up from k, wrapped at sharedTags: with (3, 2, 2) the notes
// have tags 0 1, 1 0 and 0 1, while with (5, 1, 5) no two notes share a tag. Ids derive from k, so
// they are the same on each call.
QList<NoteRecord> taggedNotes(int count, int tagsPerNote, int sharedTags)
{
    QList<NoteRecord> notes;
    for (int k = 0; k < count; ++k) {
        NoteRecord note;
        note.id = QUuid(static_cast<uint>(k + 1), 2, 0x4003, 0x84, 5, 6, 7, 8, 9, 10, 11);
        note.folderID = QUuid(0xABC, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 2);
        for (int t = 0; t < tagsPerNote; ++t)
            note.tags << QStringLiteral("tag%1").arg((k + t) % sharedTags);
        notes.append(note);
    }
    return notes;
}

QColor grey(const QString &)
{
    return QColor(Qt::gray);
}

bool allFinite(const BrainMapViewModel &vm)
{
    for (const BrainMapNode &node : vm.nodes()) {
        if (!std::isfinite(node.position.x()) || !std::isfinite(node.position.y()) ||
            !std::isfinite(node.velocity.x()) || !std::isfinite(node.velocity.y()))
            return false;
    }
    return true;
}

// Lets chunks that are still computing finish, and their results arrive.
void drainWorkers()
{
    // The order matters: the workers have to finish before processing events can deliver what they
    // posted. The second pass picks up anything posted during the first.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

class BrainMapLayoutTest final : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // With the static speed stored, rebuild starts no run of its own, so each test decides
        // when one begins.
        TestEnvironment::instance().resetDefaults().setString(BrainMapViewModel::layoutSpeedKey,
                                                              QStringLiteral("static"));
    }

    void cleanup() { drainWorkers(); }

    // --- The engine on tiny states -------------------------------------------

    void noTicksOrNoNodesChangeNothing()
    {
        BrainMapLayoutState state = stateOf({{1, 2}, {3, 4}});
        const BrainMapLayoutState same = BrainMapLayoutEngine::runChunk(state, 0);
        QCOMPARE(same.tickCount, 0);
        QCOMPARE(same.positions[1].x, 3.0);
        QCOMPARE(BrainMapLayoutEngine::runChunk(stateOf({}), 10).tickCount, 0);
    }

    void oneTickMatchesTheForces()
    {
        // Two nodes 10 apart: the push is repulsion·alpha/d² = alpha each way.
        BrainMapLayoutState state = stateOf({{0, 0}, {10, 0}});
        state = BrainMapLayoutEngine::runChunk(state, 1);
        // Alpha has already dropped by one step of 1/620 in the first tick, to about 0.9984. From
        // rest and with damping 1, each node's speed and shift equal the push, so the average
        // velocity is alpha too.
        const double alpha = 1 - 1.0 / 620;
        QCOMPARE(state.tickCount, 1);
        QVERIFY(qFuzzyCompare(state.positions[0].x, -alpha));
        QVERIFY(qFuzzyCompare(state.positions[1].x, 10 + alpha));
        QVERIFY(qFuzzyCompare(state.averageVelocity, alpha));

        // A spring longer than its rest length pulls: 0.01·alpha·(100 − 50).
        BrainMapLayoutState spring = stateOf({{0, 0}, {100, 0}});
        spring.repulsion = 0;
        // The second edge names node 9 of a two-node state and has to be skipped. The first moves
        // each end 0.5·alpha, about 0.499, towards the other.
        spring.edges = {{QStringLiteral("e"), 0, 1, BrainMapEdge::EdgeType::sameNote},
                        {QStringLiteral("stale"), 0, 9, BrainMapEdge::EdgeType::sameTag}};
        spring = BrainMapLayoutEngine::runChunk(spring, 1);
        QVERIFY(qFuzzyCompare(spring.positions[0].x, 0.5 * alpha));
        QVERIFY(qFuzzyCompare(spring.positions[1].x, 100 - 0.5 * alpha));
    }

    void coincidentNodesExertNothing()
    {
        // Without a distance there is no direction to push in, so the force has to come out as
        // zero and not as a division by zero.
        BrainMapLayoutState state = BrainMapLayoutEngine::runChunk(stateOf({{7, 7}, {7, 7}}), 5);
        QCOMPARE(state.positions[0].x, 7.0);
        QCOMPARE(state.positions[1].y, 7.0);
        QCOMPARE(state.averageVelocity, 0.0);
    }

    void pinnedNodeStaysAndStillPushes()
    {
        BrainMapLayoutState state = stateOf({{0, 0}, {5, 0}});
        state.pinned = {true, false};
        state = BrainMapLayoutEngine::runChunk(state, 20);
        QCOMPARE(state.positions[0].x, 0.0);
        QCOMPARE(state.positions[0].y, 0.0);
        QVERIFY(state.positions[1].x > 5);
    }

    void loneNodeIsDrawnToTheOrigin()
    {
        BrainMapLayoutState state = stateOf({{300, -200}});
        state.gravity = 0.01;
        state.damping = 0.87;
        // A damped swing about the origin.
        const double start = std::hypot(300.0, 200.0);
        // Splitting the 200 ticks into ten chunks also checks that the state carries over between
        // them. The start is about 360.6 from the origin, so the node must end within about 36.
        for (int chunk = 0; chunk < 10; ++chunk)
            state = BrainMapLayoutEngine::runChunk(state, 20);
        QCOMPARE(state.tickCount, 200);
        const double distance = std::hypot(state.positions[0].x, state.positions[0].y);
        QVERIFY2(distance < start / 10, qPrintable(QString::number(distance)));
    }

    void divergingTicksStopAtTheLastFiniteState()
    {
        BrainMapLayoutState state = stateOf({{0, 0}, {1, 0}, {0, 1}});
        // Such a factor drives the values beyond the range of a double within the 50 ticks. The
        // tick that overflows must not reach the returned positions and velocities.
        state.damping = 1e200;
        state = BrainMapLayoutEngine::runChunk(state, 50);
        QVERIFY(state.diverged);
        QVERIFY(state.tickCount < 50);
        for (size_t i = 0; i < state.positions.size(); ++i) {
            QVERIFY(std::isfinite(state.positions[i].x) && std::isfinite(state.positions[i].y));
            QVERIFY(std::isfinite(state.velocities[i].x) && std::isfinite(state.velocities[i].y));
        }
    }

    void cancelledChunkStopsBetweenTicks()
    {
        const std::atomic<bool> cancelled{true};
        QCOMPARE(BrainMapLayoutEngine::runChunk(stateOf({{0, 0}, {1, 1}}), 100, &cancelled).tickCount, 0);
    }

    void approximateRepulsionStaysCloseToEveryPair()
    {
        QRandomGenerator random(42);
        std::vector<BrainMapLayoutPoint> positions;
        for (int i = 0; i < 1500; ++i)
            positions.push_back({random.bounded(2000.0) - 1000, random.bounded(2000.0) - 1000});
        positions.push_back(positions[3]); // coincident pair
        std::vector<BrainMapLayoutPoint> exact(positions.size());
        for (size_t i = 0; i < positions.size(); ++i) {
            for (size_t j = 0; j < positions.size(); ++j) {
                const double dx = positions[i].x - positions[j].x, dy = positions[i].y - positions[j].y;
                // The floor of 0.01 on the squared distance avoids a division by zero. A node
                // paired with itself has dx and dy of 0 and adds nothing, so it needs no skip. At
                // dx = 10, dy = 0 the push is 10·50/(100·10) = 0.5, that is 50/d².
                const double d2 = std::max(dx * dx + dy * dy, 0.01);
                exact[i].x += dx * 50 / (d2 * std::sqrt(d2));
                exact[i].y += dy * 50 / (d2 * std::sqrt(d2));
            }
        }
        std::vector<BrainMapLayoutPoint> approximate(positions.size());
        BrainMapRepulsionField field;
        for (int round = 0; round < 2; ++round) { // the second reuses the arrays
            std::fill(approximate.begin(), approximate.end(), BrainMapLayoutPoint{});
            field.apply(positions, approximate, 50);
        }
        double errorSum = 0, magnitudeSum = 0;
        for (size_t i = 0; i < positions.size(); ++i) {
            // The error is weighed over all nodes together, so a single node may be off by more
            // than 3 percent.
            errorSum += std::hypot(exact[i].x - approximate[i].x, exact[i].y - approximate[i].y);
            magnitudeSum += std::hypot(exact[i].x, exact[i].y);
        }
        QVERIFY2(errorSum / magnitudeSum < 0.03, qPrintable(QString::number(errorSum / magnitudeSum)));
    }

    // --- Runs of the store -----------------------------------------------------

    void emptyGraphStartsNoRun()
    {
        BrainMapViewModel vm;
        const quint64 generation = vm.layoutGeneration();
        vm.runLayout(320, 320, false);
        QVERIFY(!vm.isSimulating());
        QCOMPARE(vm.layoutGeneration(), generation);
    }

    void runWithoutIterationsFinishesAtOnce()
    {
        BrainMapViewModel vm;
        vm.rebuild(taggedNotes(3, 2, 2), grey);
        const QPointF before = vm.nodes()[0].position;
        vm.runLayout(0, 8, true);
        QVERIFY(!vm.isSimulating());
        QCOMPARE(vm.nodes()[0].position, before);
    }

    void fastRunWritesOnceAnimatedOncePerChunk()
    {
        BrainMapViewModel vm;
        vm.rebuild(taggedNotes(40, 3, 10), grey);
        QSignalSpy nodesChanged(&vm, &BrainMapViewModel::nodesChanged);
        QSignalSpy simulating(&vm, &BrainMapViewModel::isSimulatingChanged);
        vm.runLayout(320, 320, false);
        QVERIFY(vm.isSimulating());
        // The store is already simulating, so the next change to wait for is the end of the run.
        QVERIFY(simulating.wait(20000));
        QVERIFY(!vm.isSimulating());
        QCOMPARE(nodesChanged.count(), 1);
        QCOMPARE(vm.tickCount(), 320);
        QVERIFY(allFinite(vm));

        // The tick count carries over; a rebuild resets it.
        nodesChanged.clear();
        vm.runLayout(560, 8, true);
        QVERIFY(simulating.wait(20000));
        QTRY_VERIFY(!vm.isSimulating());
        // The count goes on from 320. An animated run may end before 560 ticks, but only after a
        // whole chunk: 80 ticks, for example, mean 10 chunks and 10 changes.
        const int ticks = vm.tickCount() - 320;
        QVERIFY(ticks > 0 && ticks <= 560 && ticks % 8 == 0);
        QCOMPARE(nodesChanged.count(), ticks / 8);
        vm.rebuild(taggedNotes(40, 3, 10), grey);
        QCOMPARE(vm.tickCount(), 0);
    }

    void supersededOrCancelledRunsNeverWrite()
    {
        BrainMapViewModel vm;
        vm.rebuild(taggedNotes(400, 2, 30), grey);
        QSignalSpy nodesChanged(&vm, &BrainMapViewModel::nodesChanged);
        QSignalSpy simulating(&vm, &BrainMapViewModel::isSimulatingChanged);

        vm.runLayout(320, 320, false);
        // The second run replaces the first before any event can deliver its chunk. One change and
        // a count of 16, not 336, show that the first never wrote.
        vm.runLayout(16, 16, false);
        QVERIFY(vm.isSimulating());
        QTRY_VERIFY_WITH_TIMEOUT(!vm.isSimulating(), 20000);
        drainWorkers();
        QCOMPARE(nodesChanged.count(), 1);
        QCOMPARE(vm.tickCount(), 16);

        const QPointF before = vm.nodes()[0].position;
        nodesChanged.clear();
        vm.runLayout(320, 8, true);
        // No event is processed between start and cancel, so a late result could only arrive in
        // the drain below, where it must be dropped.
        vm.cancelLayout();
        QVERIFY(!vm.isSimulating());
        drainWorkers();
        QCOMPARE(nodesChanged.count(), 0);
        QCOMPARE(vm.nodes()[0].position, before);
    }

    void rebuildDuringARunDropsItsState()
    {
        BrainMapViewModel vm;
        vm.rebuild(taggedNotes(400, 2, 30), grey);
        vm.runLayout(320, 320, false);
        // The chunk in flight was built for the larger graph and must not be written onto the 5
        // new nodes.
        vm.rebuild(taggedNotes(5, 1, 5), grey);
        QCOMPARE(vm.nodes().size(), 5);
        QVERIFY(!vm.isSimulating());
        const QPointF before = vm.nodes()[4].position;
        drainWorkers();
        QCOMPARE(vm.nodes()[4].position, before);

        // A state of another size is ignored.
        BrainMapLayoutState stale;
        stale.positions.resize(400);
        stale.velocities.resize(400);
        vm.applyLayoutState(stale);
        QCOMPARE(vm.nodes()[4].position, before);
    }

    void layoutSpeedStartsAndStopsRuns()
    {
        BrainMapViewModel vm;
        vm.rebuild(taggedNotes(20, 2, 5), grey);
        QVERIFY(!vm.isSimulating());
        // Changing to fast begins a run without a call to runLayout; going back to static cancels
        // it before any tick is counted.
        vm.setLayoutSpeed(BrainMapLayoutSpeed::fast);
        QVERIFY(vm.isSimulating());
        vm.setLayoutSpeed(BrainMapLayoutSpeed::staticLayout);
        QVERIFY(!vm.isSimulating());
        drainWorkers();
        QCOMPARE(vm.tickCount(), 0);
        vm.setLayoutSpeed(BrainMapLayoutSpeed::fast);
        QTRY_VERIFY_WITH_TIMEOUT(!vm.isSimulating(), 20000);
        QCOMPARE(vm.tickCount(), 320);
        // The same speed again only writes it.
        vm.setLayoutSpeed(BrainMapLayoutSpeed::fast);
        QVERIFY(!vm.isSimulating());
    }

    void runTakesAtMostTwelveThousandSprings()
    {
        BrainMapViewModel vm;
        QList<NoteRecord> notes = taggedNotes(1, 174, 174);
        // One note with 174 tags links each pair of them: 174·173/2 = 15051 edges, more than the
        // cap. All stay active for rendering, while the layout takes only as many as the cap
        // allows, beginning with the same first edge.
        vm.rebuild(notes, grey);
        QCOMPARE(vm.activeRenderEdges().size(), 174 * 173 / 2);
        QCOMPARE(vm.layoutState().edges.size(), size_t(BrainMapViewModel::maximumLayoutEdges));
        QCOMPARE(vm.layoutState().edges.front().id, vm.activeRenderEdges().first().id);
    }

    void divergingRunKeepsFinitePositions()
    {
        BrainMapViewModel vm;
        vm.rebuild(taggedNotes(10, 2, 3), grey);
        // The run overflows as in the engine test; here it must also end by itself and leave the
        // store with finite numbers.
        vm.setDamping(1e200);
        vm.runLayout(560, 8, true);
        QTRY_VERIFY_WITH_TIMEOUT(!vm.isSimulating(), 20000);
        QVERIFY(allFinite(vm));
    }

    // A store released while its layout runs: the run goes with it, the
    // worker ends, and nothing reaches the released store.
    void releasingTheStoreMidRunCancelsTheRun()
    {
        auto *vm = new BrainMapViewModel;
        vm->rebuild(taggedNotes(1500, 2, 40), grey);
        QPointer<BrainMapViewModel> watched = vm;
        vm->runLayout(320, 320, false);
        QVERIFY(vm->isSimulating());
        delete vm;
        // The large graph makes it likely that the chunk was still computing at the delete. A
        // result meant for the deleted store would be delivered here.
        drainWorkers();
        QVERIFY(watched.isNull());
        QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
    }
};

QUILLSTEAD_TEST_MAIN(BrainMapLayoutTest)
#include "tst_BrainMapLayout.moc"
