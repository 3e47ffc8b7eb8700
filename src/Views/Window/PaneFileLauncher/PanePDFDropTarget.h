#pragma once

#include "Utilities/Pdf/PDFAssetPaths.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QMimeData;
class QWidget;

// Takes PDFs dropped on a pane: the first local file a drag carries when it
// is a PDF (links resolved, folders and remote addresses ignored), else PDF
// data from another application, written to a private temporary file for
// the import and removed after it. Tells while a drag that would be taken
// hovers over the widget.
class PanePDFDropTarget final : public QObject {
    Q_OBJECT
public:
    // Larger PDF data is not taken.
    static constexpr qint64 maximumDroppedPDFBytes = PDFAssetPaths::maxPDFBytes;

    using ImportAction = std::function<void(const QString &pdfPath)>;

    PanePDFDropTarget(QWidget *target, ImportAction importDroppedPDF);

    bool isTargeted() const { return m_targeted; }

    // The first local file of the drag when it is a PDF; absent when the
    // first local file is something else, or there is none.
    static std::optional<QString> droppedPDFFile(const QMimeData *data);
    // The drag's PDF data, when it has no local file and the data fits.
    static std::optional<QByteArray> droppedPDFData(const QMimeData *data);
    // Whether a drop of this data would import something.
    static bool carriesPDF(const QMimeData *data);

    // Imports what the drop carries; false when it carries nothing to take.
    bool handlePDFDrop(const QMimeData *data);

signals:
    void targetedChanged(bool targeted);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setTargeted(bool targeted);

    ImportAction m_import;
    bool m_targeted = false;
};
