/*
 * Builds sample shapes for tests: a single one with fixed colours, or a varied set laid out on a
 * grid. The set derives rotation, text and stacking from each type's index, so its layout is
 * repeatable.
 */
#include "ShapeFixtures.h"

#include "Models/ShapeEngine/ShapeConnectors.h"

#include <QRectF>

namespace ShapeFixtures {

QuillNoteShape shape(QuillNoteShapeType type, const QRectF &frame)
{
    QuillNoteShape result = QuillNoteShape::make(type, frame.topLeft(), frame.size(),
                                                 CodableColor{0.55, 0.75, 0.95, 1}, CodableColor{0.1, 0.25, 0.5, 1}, 2);
    result.textColor = CodableColor{0.05, 0.05, 0.1, 1};
    return result;
}

QList<QuillNoteShape> allTypes(QList<QUuid> *selected)
{
    QList<QuillNoteShape> shapes;
    const QList<QuillNoteShapeType> &types = QuillNoteShapeTypes::allCases();
    for (qsizetype index = 0; index < types.size(); ++index) {
        // Index 7 falls in column 1, row 1, so its frame starts at (160, 130).
        const QRectF frame(20 + (index % 6) * 140, 20 + (index / 6) * 110, 120, 80);
        QuillNoteShape next = shape(types[index], frame);
        // Connectors become flat strips, 4 high, in the same cell.
        if (QuillNoteShapeTypes::isConnector(types[index]))
            next.size = QSizeF(120, 4);
        if (index % 4 == 3)
            next.rotation = 15;
        if (index % 3 == 0 || next.isTextCapable())
            next.text = QuillNoteShapeTypes::displayName(types[index]) + QStringLiteral(" with a longer caption");
        // Values repeat from 0 to 4, so stacking order differs from list order and has ties.
        next.zIndex = index % 5;
        shapes.append(next);
    }
    const auto connect = [&shapes](qsizetype from, qsizetype to, bool arrow) {
        std::optional<QuillNoteShape> connector =
            ShapeConnectors::makeConnector(shapes, {shapes[from].id, shapes[to].id}, arrow);
        // Appended after the grid, so the grid indices used below stay valid.
        shapes.append(*connector);
    };
    connect(0, 7, true);
    connect(2, 14, false);
    if (selected)
        *selected = {shapes[8].id, shapes[19].id, shapes[32].id};
    return shapes;
}

} // namespace ShapeFixtures
