#pragma once

#include <QRectF>

class QPainter;
class QTextDocument;

// Paints the grid lines of the tables a note view holds in the drawn-grid
// form (Models/Tables/TableGridForm.h), where Qt would have drawn their collapsed
// borders: each cell's edges as its stored format resolves them against its
// neighbours', half on either side of the line between two cells.
namespace TableGridPainter {

// `exposed` is in document coordinates, as is the painter.
void paint(QPainter *painter, QTextDocument *document, const QRectF &exposed);

} // namespace TableGridPainter
