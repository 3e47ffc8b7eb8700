// The brain map's layout tick and canvas paint on a generated graph of 2,000
// nodes and 6,000 edges (1,000 notes of two tags; each of 333 tags on about
// six nodes), spread by a few warm-up ticks; and a frame of its window, glass
// cards and all. Run with QT_QPA_PLATFORM=offscreen.
#include "Models/Records/NoteRecord.h"
#include "Platform/UserDefaults.h"
#include "State/BrainMap/BrainMapLayoutEngine.h"
#include "State/BrainMap/BrainMapLayoutState.h"
#include "State/BrainMap/BrainMapViewModel.h"
#include "Views/BrainMap/BrainMapCanvasGeometry.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Painting/BackdropBlur.h"
#include "Views/BrainMap/BrainMapGraphView.h"
#include "Views/BrainMap/BrainMapNodeChip.h"
#include "Views/BrainMap/BrainMapWindowView.h"
#include "Views/Window/QuillGlassCardView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

QList<NoteRecord> generatedNotes()
{
    QList<NoteRecord> notes;
    for (int k = 0; k < 1000; ++k) {
        NoteRecord note;
        note.id = QUuid(static_cast<uint>(k + 1), 1, 0x4001, 0x81, 1, 1, 1, 1, 1, 1, 1);
        note.folderID = QUuid(0xF00, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 1);
        note.title = QStringLiteral("Generated note %1").arg(k);
        note.tags = {QStringLiteral("tag%1").arg((2 * k) % 333), QStringLiteral("tag%1").arg((2 * k + 1) % 333)};
        notes.append(note);
    }
    return notes;
}

QColor tagColor(const QString &tag)
{
    return QColor::fromHsv(static_cast<int>(qHash(tag) % 360), 170, 230);
}

// The graph, laid out by a few ticks from its spiral.
struct Graph {
    QTemporaryDir home;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<BrainMapViewModel> vm;

    Graph()
    {
        defaults = std::make_unique<UserDefaults>(home.filePath(QStringLiteral("defaults.json")));
        defaults->setString(BrainMapViewModel::layoutSpeedKey, QStringLiteral("static"));
        UserDefaults::setStandard(defaults.get());
        vm = std::make_unique<BrainMapViewModel>();
        vm->rebuild(generatedNotes(), tagColor);
        vm->applyLayoutState(BrainMapLayoutEngine::runChunk(vm->layoutState(), 40));
    }

    static Graph &instance()
    {
        static Graph graph;
        return graph;
    }
};

// The tick exactly as first written: every pair of nodes repels.
void naiveTick(BrainMapLayoutState &state)
{
    auto &p = state.positions;
    auto &v = state.velocities;
    const size_t n = p.size();
    state.tickCount += 1;
    const double alpha = std::max(1.0 - state.tickCount / 620.0, 0.015);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            const double dx = p[i].x - p[j].x, dy = p[i].y - p[j].y;
            const double d2 = std::max(dx * dx + dy * dy, 0.01);
            const double f = state.repulsion * alpha / d2;
            const double root = std::sqrt(d2);
            v[i].x += dx / root * f;
            v[i].y += dy / root * f;
            v[j].x -= dx / root * f;
            v[j].y -= dy / root * f;
        }
    }
    for (const BrainMapRenderEdge &edge : state.edges) {
        const size_t s = size_t(edge.sourceIndex), t = size_t(edge.targetIndex);
        const double dx = p[t].x - p[s].x, dy = p[t].y - p[s].y;
        const double dist = std::max(std::sqrt(dx * dx + dy * dy), 0.01);
        const double k = edge.edgeType == BrainMapEdge::EdgeType::sameNote ? state.sameNoteSpringStrength
                                                                           : state.sameTagSpringStrength;
        const double f = alpha * k * (dist - state.springLength);
        v[s].x += dx / dist * f;
        v[s].y += dy / dist * f;
        v[t].x -= dx / dist * f;
        v[t].y -= dy / dist * f;
    }
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        if (state.pinned[i])
            continue;
        v[i].x = (v[i].x - p[i].x * state.gravity * alpha) * state.damping;
        v[i].y = (v[i].y - p[i].y * state.gravity * alpha) * state.damping;
        p[i].x += v[i].x;
        p[i].y += v[i].y;
        sum += std::hypot(v[i].x, v[i].y);
    }
    state.averageVelocity = sum / double(n);
}

void BM_LayoutTick(benchmark::State &bench)
{
    BrainMapLayoutState state = Graph::instance().vm->layoutState();
    for (auto _ : bench) {
        state = BrainMapLayoutEngine::runChunk(std::move(state), 1);
        benchmark::DoNotOptimize(state.averageVelocity);
    }
    bench.counters["nodes"] = double(state.positions.size());
    bench.counters["edges"] = double(state.edges.size());
}

void BM_LayoutTickNaive(benchmark::State &bench)
{
    BrainMapLayoutState state = Graph::instance().vm->layoutState();
    for (auto _ : bench) {
        naiveTick(state);
        benchmark::DoNotOptimize(state.averageVelocity);
    }
}

void BM_CanvasPaint(benchmark::State &bench)
{
    BrainMapViewModel &vm = *Graph::instance().vm;
    vm.zoomToFit(QSizeF(1400, 900));
    BrainMapGraphView view(&vm);
    view.resize(1400, 900);
    QCoreApplication::processEvents(); // lets the fit's easing start and settle below
    QImage image(1400, 900, QImage::Format_ARGB32_Premultiplied);
    const double zoom = vm.zoom();
    int frame = 0;
    for (auto _ : bench) {
        // A zoom changed by a hair: every edge and chip is drawn afresh, as
        // after a layout tick.
        vm.setZoom(zoom * (1 + (frame++ % 2) * 1e-6));
        image.fill(Qt::transparent);
        view.render(&image);
    }
    bench.counters["edges"] = double(vm.activeRenderEdges().size());
}

// What a chip can cover, asked by every chip layer draw and each chip
// invalidated.
void BM_ChipPaintExtent(benchmark::State &bench)
{
    const BrainMapViewModel &vm = *Graph::instance().vm;
    BrainMapNodeChip chip;
    for (auto _ : bench)
        benchmark::DoNotOptimize(chip.paintExtent(vm));
}

// The same edges as opaque straight lines and the same dots, nothing else.
void BM_CanvasPaintRaw(benchmark::State &bench)
{
    BrainMapViewModel &vm = *Graph::instance().vm;
    vm.zoomToFit(QSizeF(1400, 900));
    QImage image(1400, 900, QImage::Format_ARGB32_Premultiplied);
    const QSizeF size(1400, 900);
    const double radius = vm.nodeRadius();
    for (auto _ : bench) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 1));
        for (const BrainMapRenderEdge &edge : vm.activeRenderEdges()) {
            painter.drawLine(
                BrainMapCanvasGeometry::screenPoint(vm.nodes()[edge.sourceIndex].position, size, vm.zoom(), vm.panOffset()),
                BrainMapCanvasGeometry::screenPoint(vm.nodes()[edge.targetIndex].position, size, vm.zoom(), vm.panOffset()));
        }
        painter.setPen(Qt::NoPen);
        for (const BrainMapNode &node : vm.nodes()) {
            painter.setBrush(node.color);
            painter.drawEllipse(BrainMapCanvasGeometry::screenPoint(node.position, size, vm.zoom(), vm.panOffset()), radius,
                                radius);
        }
    }
}

// The window at 1320 × 820 over the same notes, with every card that shows at
// once: the toolbar, the tag index, the settings and a selected node's info
// bar (the fifth, the show-toolbar button, stands in for the toolbar when it
// is hidden). One frame is the whole window rendered into an image.
struct MapWindow {
    AppState state;
    std::unique_ptr<BrainMapWindowView> view;

    MapWindow()
    {
        Graph::instance();
        state.setNotes(generatedNotes());
        view = std::make_unique<BrainMapWindowView>(&state);
        view->resize(1320, 820);
        view->show();
        BrainMapViewModel &vm = *view->viewModel();
        vm.setShowTagIndex(true);
        vm.setShowSettings(true);
        vm.setSelectedNodeID(vm.nodes().first().id);
        vm.zoomToFit(QSizeF(1320, 820));
        QCoreApplication::processEvents();
        view->finishPanelTransitions();
    }

    int blurs() const
    {
        int count = 0;
        for (const QuillGlassCardView *card : view->findChildren<QuillGlassCardView *>())
            count += card->backdropBlur().blurCount();
        return count;
    }
};

std::unique_ptr<MapWindow> mapWindow;

MapWindow &openMapWindow()
{
    if (!mapWindow)
        mapWindow = std::make_unique<MapWindow>();
    return *mapWindow;
}

// The graph is dragged 4 points a frame, to 200 points either side and back:
// everything under the cards changes and each card blurs it afresh.
void BM_WindowFrameGraphMoving(benchmark::State &bench)
{
    MapWindow &window = openMapWindow();
    QImage image(window.view->size(), QImage::Format_ARGB32_Premultiplied);
    BrainMapViewModel &vm = *window.view->viewModel();
    const QPointF pan = vm.panOffset();
    int frame = 0;
    const int blursBefore = window.blurs();
    for (auto _ : bench) {
        const int step = frame++ % 200;
        vm.setPanOffset(pan + QPointF(4.0 * (step < 100 ? step - 50 : 150 - step), 0));
        image.fill(Qt::transparent);
        window.view->render(&image);
    }
    vm.setPanOffset(pan);
    bench.counters["blurs/frame"] = double(window.blurs() - blursBefore) / double(std::max(frame, 1));
}

// The graph changes every frame (a zoom changed by a hair, as a layout tick
// moves every node): every edge and chip drawn afresh, and the cards blur.
void BM_WindowFrameGraphChanged(benchmark::State &bench)
{
    MapWindow &window = openMapWindow();
    QImage image(window.view->size(), QImage::Format_ARGB32_Premultiplied);
    BrainMapViewModel &vm = *window.view->viewModel();
    const double zoom = vm.zoom();
    int frame = 0;
    for (auto _ : bench) {
        vm.setZoom(zoom * (1 + (frame++ % 2) * 1e-6));
        image.fill(Qt::transparent);
        window.view->render(&image);
    }
    vm.setZoom(zoom);
}

// One card's blur on its own: a 360 × 560 card over a changing backdrop.
void BM_CardBlur(benchmark::State &bench)
{
    QImage image(1320, 820, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkBlue);
    BackdropBlur blur;
    QPainterPath card;
    card.addRoundedRect(QRectF(40, 60, 360, 560), 16, 16);
    int frame = 0;
    for (auto _ : bench) {
        QPainter painter(&image);
        const int at = frame++;
        painter.fillRect(QRect(40 + at % 300, 60, 2, 560), at % 2 ? Qt::white : Qt::black);
        blur.paint(painter, card);
    }
    bench.counters["blurs"] = double(blur.blurCount());
}

// Nothing under the cards changes: no blur work, only the graph drawn again.
void BM_WindowFrameStill(benchmark::State &bench)
{
    MapWindow &window = openMapWindow();
    QImage image(window.view->size(), QImage::Format_ARGB32_Premultiplied);
    // One frame first: the canvas keeps what it drew there.
    image.fill(Qt::transparent);
    window.view->render(&image);
    const int blursBefore = window.blurs();
    for (auto _ : bench) {
        image.fill(Qt::transparent);
        window.view->render(&image);
    }
    if (window.blurs() != blursBefore)
        bench.SkipWithError("the cards blurred an unchanged backdrop");
}

// 10,000 notes of three tags each, as an autosave publishes them.
QList<NoteRecord> autosavedNotes()
{
    QList<NoteRecord> notes;
    notes.reserve(10000);
    for (int k = 0; k < 10000; ++k) {
        NoteRecord note;
        note.id = QUuid(static_cast<uint>(k + 1), 2, 0x4002, 0x82, 2, 2, 2, 2, 2, 2, 2);
        note.folderID = QUuid(0xF00, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 1);
        note.tags = {QStringLiteral("tag%1").arg(k % 97), QStringLiteral("topic%1").arg(k % 31),
                     QStringLiteral("area%1").arg(k % 7)};
        notes.append(note);
    }
    return notes;
}

// The window's check on every notes publication: would-be node ids against
// the store's, with no (note, tag) pair changed.
void BM_NotesChangedCheck(benchmark::State &bench)
{
    Graph::instance();
    const QList<NoteRecord> notes = autosavedNotes();
    BrainMapViewModel vm;
    vm.rebuild(notes, tagColor);
    for (auto _ : bench) {
        const bool same = vm.hasNodesFor(notes);
        benchmark::DoNotOptimize(same);
    }
}

// The same check on notes read afresh (a reload): equal tag lists that
// share no data, so every tag is compared as text.
void BM_NotesChangedCheckReloaded(benchmark::State &bench)
{
    Graph::instance();
    const QList<NoteRecord> notes = autosavedNotes();
    BrainMapViewModel vm;
    vm.rebuild(notes, tagColor);
    const QList<NoteRecord> reloaded = autosavedNotes();
    for (auto _ : bench) {
        const bool same = vm.hasNodesFor(reloaded);
        benchmark::DoNotOptimize(same);
    }
}

// The floor: the same id strings built into a set, nothing compared.
void BM_NotesChangedRaw(benchmark::State &bench)
{
    const QList<NoteRecord> notes = autosavedNotes();
    for (auto _ : bench) {
        QSet<QString> ids;
        for (const NoteRecord &note : notes) {
            for (const QString &tag : note.tags)
                ids.insert(BrainMapViewModel::nodeID(note.id, tag));
        }
        benchmark::DoNotOptimize(ids);
    }
}

} // namespace

BENCHMARK(BM_NotesChangedCheck)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_NotesChangedCheckReloaded)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_NotesChangedRaw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LayoutTick)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LayoutTickNaive)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CanvasPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ChipPaintExtent)->MinTime(0.5);
BENCHMARK(BM_CanvasPaintRaw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WindowFrameGraphMoving)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WindowFrameStill)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WindowFrameGraphChanged)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CardBlur)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    mapWindow.reset();
    return 0;
}
