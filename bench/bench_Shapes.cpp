// Painting a note's shapes layer against bare QPainter calls drawing the same
// outlines, and one commit's payload encode and decode.
// Run with QT_QPA_PLATFORM=offscreen.

#include "Models/ShapeEngine/ShapeStore.h"
#include "Models/ShapeEngine/ShapeConnectors.h"
#include "Views/Editor/Objects/NoteShapesLayer.h"
#include "Views/Editor/Objects/ShapeMouseTracker.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// Shared by the views, the images and the painted rectangle, so the layer and the bare painter
// cover the same number of pixels.
const QSize viewport(900, 700);

// 200 shapes over the viewport: every type, a quarter rotated, a quarter
// with three lines of text, ten selected.
QList<QuillNoteShape> benchShapes(QList<QUuid> *selected)
{
    QList<QuillNoteShape> shapes;
    const QList<QuillNoteShapeType> &types = QuillNoteShapeTypes::allCases();
    for (int index = 0; index < 200; ++index) {
        // Twenty columns by ten rows, with steps of 44 × 68 under frames of 110 × 80, so
        // neighbours overlap. The last one, index 199, starts at (846, 622) and ends at (956,
        // 702), a little past the viewport.
        const QRectF frame(10 + (index % 20) * 44, 10 + (index / 20) * 68, 110, 80);
        QuillNoteShape shape = QuillNoteShape::make(types[index % types.size()], frame.topLeft(), frame.size(),
                                                    CodableColor{0.55, 0.75, 0.95, 0.8},
                                                    CodableColor{0.1, 0.25, 0.5, 1}, 2);
        shape.textColor = CodableColor{0.05, 0.05, 0.1, 1};
        // Indices 1, 5, 9 and so on: angles run from 11 to 67 degrees in steps of 4, then start
        // over at index 61. Text goes to remainder 2, so no shape has both.
        if (index % 4 == 1)
            shape.rotation = 10 + index % 60;
        if (index % 4 == 2)
            shape.text = QStringLiteral("First line\nSecond line\nThird line");
        shape.zIndex = index % 7;
        // Indices 3, 23, up to 183. Their remainder by 4 is 3, so the selected shapes are neither
        // rotated nor given text.
        if (index % 20 == 3)
            selected->append(shape.id);
        shapes.append(shape);
    }
    return shapes;
}

QTransform shapeTransform(const QuillNoteShape &shape)
{
    // QTransform applies the last call to a point first: the shape's centre is moved to zero,
    // turned there, then moved to its place. For a 110 × 80 shape at (10, 10), the local centre
    // (55, 40) lands on (65, 50) at any angle.
    QTransform transform;
    const double w = shape.size.width(), h = shape.size.height();
    transform.translate(shape.origin.x() + w / 2, shape.origin.y() + h / 2);
    transform.rotate(shape.rotation);
    transform.translate(-w / 2, -h / 2);
    return transform;
}

void BM_ShapesLayerPaint_200(benchmark::State &state)
{
    QuillsteadTextView view;
    view.resize(viewport);
    QList<QUuid> selectedIDs;
    NoteShapesLayer *layer = view.shapesLayer();
    // shapes() gives access to the layer's own list, so this assignment fills the layer. The
    // selection below is then collected from that list by ID.
    layer->shapes() = benchShapes(&selectedIDs);
    QList<QuillNoteShape> selection;
    for (const QuillNoteShape &shape : layer->shapes()) {
        if (selectedIDs.contains(shape.id))
            selection.append(shape);
    }
    layer->applyShapeSelection(selection, selectedIDs.first());
    QImage image(viewport, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Clears the last pass; without it the translucent fills would build up. The bare
        // painter's loop does the same, so both pay for it.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        layer->drawShapes(&painter, QRectF(QPointF(), viewport));
    }
}

void BM_ShapesBareQPainter_200(benchmark::State &state)
{
    QList<QUuid> selectedIDs;
    const QList<QuillNoteShape> shapes = benchShapes(&selectedIDs);
    // Everything a shape needs, worked out before the timed loop, so that loop holds little but
    // QPainter calls. The append below fills the fields by position, so their order must match it.
    struct Prepared {
        QPainterPath path;
        QTransform transform;
        QBrush brush;
        QPen pen;
        QString text;
        QRectF textBox;
        QFont font;
        QPen textPen;
        bool fill;
    };
    QList<Prepared> prepared;
    for (const QuillNoteShape &shape : shapes) {
        const QRectF rect(0, 0, shape.size.width(), shape.size.height());
        QFont font = QGuiApplication::font();
        // Pixels at 96 per inch to points at 72 per inch: a size of 16 becomes 12.
        font.setPointSizeF(shape.textFontSize * 72.0 / 96.0);
        QColor fill = shape.fillColor.toColor();
        // The fill's own alpha times the shape's opacity: 0.8 at an opacity of 0.5 gives 0.4. The
        // text takes the opacity alone.
        fill.setAlphaF(float(shape.fillColor.alpha * shape.opacity));
        QPen pen(shape.strokeColor.toColor(), shape.strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        QColor textColor = shape.textColor.toColor();
        textColor.setAlphaF(float(shape.opacity));
        // The text box is inset by 8 at the sides and 6 above and below, so 110 × 80 leaves 94 ×
        // 68. Connectors are lines and get no fill.
        prepared.append({shape.bezierPath(rect), shapeTransform(shape), QBrush(fill), pen, shape.text,
                         rect.adjusted(8, 6, -8, -6), font, QPen(textColor), !shape.isConnector()});
    }
    QImage image(viewport, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (qsizetype index = 0; index < prepared.size(); ++index) {
            const Prepared &shape = prepared[index];
            painter.save();
            painter.setTransform(shape.transform);
            if (shape.fill)
                painter.fillPath(shape.path, shape.brush);
            // strokePath uses the pen it is given, not the painter's, so the setPen below serves
            // the text alone.
            painter.strokePath(shape.path, shape.pen);
            if (!shape.text.isEmpty()) {
                painter.setFont(shape.font);
                painter.setPen(shape.textPen);
                painter.drawText(shape.textBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, shape.text);
            }
            painter.restore();
        }
    }
}

void BM_ShapesPayloadEncode_200(benchmark::State &state)
{
    QList<QUuid> selected;
    const QList<QuillNoteShape> shapes = benchShapes(&selected);
    for (auto _ : state)
        benchmark::DoNotOptimize(ShapeStore::encode(shapes));
}

void BM_ShapesPayloadDecode_200(benchmark::State &state)
{
    QList<QUuid> selected;
    // value() is applied first and the star then unwraps what it holds. Encoding happens once,
    // outside the timed loop.
    const QByteArray payload = *ShapeStore::encode(benchShapes(&selected)).value();
    state.counters["bytes"] = double(payload.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(ShapeStore::decode(payload));
}

} // namespace

// One move event of a drag: a group of three among the 200 shapes, with two
// connectors attached to it, is moved, its connectors re-placed, and the
// layer painted again.
void BM_ShapeDragStep_200(benchmark::State &state)
{
    QuillsteadTextView view;
    view.resize(viewport);
    QList<QUuid> selectedIDs;
    NoteShapesLayer *layer = view.shapesLayer();
    QList<QuillNoteShape> shapes = benchShapes(&selectedIDs);
    const QUuid group = QUuid::createUuid();
    for (int index : {40, 41, 42}) {
        shapes[index].groupID = group;
        shapes[index].isLocked = false;
    }
    // Lines cannot be connector ends: take the next solid shape.
    const auto solid = [&shapes](int index) {
        // Walks forward to the first shape at or after the index that is not a connector; there
        // must be one, as the walk has no end check.
        while (shapes[index].isConnector())
            ++index;
        return index;
    };
    // One connector with an arrow and one without. They are appended, so the indices of the first
    // 200 shapes stay as they were.
    for (auto [from, to, arrow] : {std::tuple{40, 90, true}, std::tuple{42, 95, false}}) {
        const std::optional<QuillNoteShape> connector =
            ShapeConnectors::makeConnector(shapes, {shapes[solid(from)].id, shapes[solid(to)].id}, arrow);
        if (!connector) {
            state.SkipWithError("no connector between the shapes");
            return;
        }
        shapes.append(*connector);
    }
    layer->shapes() = shapes;
    // The top of the group's first shape, clear of its handles.
    const QuillNoteShape &grabbed = layer->shapes()[40];
    // Copied as a point before the drag starts, so the moves below count from a fixed place while
    // the shape itself travels.
    const QPointF start = grabbed.frame().center() + QPointF(0, 5);
    ShapeMouseTracker *tracker = view.shapeMouseTracker();
    // A move needs a press that took hold. After SkipWithError the loop below runs no pass, so no
    // return is needed.
    if (!tracker->press(start, Qt::NoModifier, 1))
        state.SkipWithError("the press missed the shape");
    QImage image(viewport, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        // The pointer sweeps 40 positions across, then goes one down: step 85 is at (5, 2). It
        // repeats after 800 steps, so the group stays near its start however long the run, and
        // each move differs from the one before.
        tracker->move(start + QPointF(step % 40, (step / 40) % 20), Qt::LeftButton);
        ++step;
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        layer->drawShapes(&painter, QRectF(QPointF(), viewport));
    }
}

BENCHMARK(BM_ShapesLayerPaint_200)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ShapeDragStep_200)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ShapesBareQPainter_200)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ShapesPayloadEncode_200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapesPayloadDecode_200)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Keeps a platform the caller chose. It has to be settled before the application is
    // constructed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
