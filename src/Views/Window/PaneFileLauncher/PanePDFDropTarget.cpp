/*
 * Turns drags over a widget into PDF imports by filtering that widget's events. While a drag
 * hovers, each enter or move is checked with carriesPDF and accepted as a copy, which raises the
 * targeted flag; a leave or a drop lowers it. The drop itself goes through handlePDFDrop, which
 * tries a local file first and raw PDF data second, and calls the import action before it returns.
 */
#include "PanePDFDropTarget.h"

#include "Platform/AtomicFile.h"
#include "Platform/FileLocations.h"
#include "Platform/JsonCodec.h"
#include "Platform/UserInteraction.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QUuid>
#include <QWidget>

namespace {

const QString pdfMimeType = QStringLiteral("application/pdf");

} // namespace

PanePDFDropTarget::PanePDFDropTarget(QWidget *target, ImportAction importDroppedPDF)
    : QObject(target), m_import(std::move(importDroppedPDF))
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

std::optional<QString> PanePDFDropTarget::droppedPDFFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        // Only the first local item counts, as the first item of a drag does.
        const QFileInfo file(url.toLocalFile());
        // The suffix tested is that of the dropped name, not of a link's target. A drag of
        // notes.txt followed by a.pdf ends here, without looking at the second item.
        if (file.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        // The canonical path follows links and is empty when nothing exists there, so a dangling
        // link is refused below along with folders.
        const QFileInfo resolved(file.canonicalFilePath());
        if (file.canonicalFilePath().isEmpty() || !resolved.isFile())
            return std::nullopt;
        return resolved.absoluteFilePath();
    }
    return std::nullopt;
}

std::optional<QByteArray> PanePDFDropTarget::droppedPDFData(const QMimeData *data)
{
    if (!data || !data->hasFormat(pdfMimeType))
        return std::nullopt;
    if (data->hasUrls()) {
        // A local file of whatever kind rules the data out, so a file that droppedPDFFile refused
        // does not come in by this second way.
        for (const QUrl &url : data->urls()) {
            if (url.isLocalFile())
                return std::nullopt;
        }
    }
    const QByteArray bytes = data->data(pdfMimeType);
    if (bytes.isEmpty() || bytes.size() > maximumDroppedPDFBytes)
        return std::nullopt;
    return bytes;
}

bool PanePDFDropTarget::carriesPDF(const QMimeData *data)
{
    return droppedPDFFile(data) || droppedPDFData(data);
}

bool PanePDFDropTarget::handlePDFDrop(const QMimeData *data)
{
    if (const std::optional<QString> file = droppedPDFFile(data)) {
        m_import(*file);
        return true;
    }
    const std::optional<QByteArray> bytes = droppedPDFData(data);
    if (!bytes)
        return false;
    const std::optional<QString> folder = FileLocations::privateTemporaryDirectory();
    const QString path = folder ? QDir(*folder).filePath(QStringLiteral("Quillstead-Dropped-%1.pdf")
                                                             .arg(JsonCodec::uuidString(QUuid::createUuid())))
                                : QString();
    // The folder is dereferenced only once path is known not to be empty, which means there is a
    // folder; the order of the two tests matters.
    if (path.isEmpty() || !AtomicFile::write(path, *bytes, *folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        UserInteraction::current().beep();
        // True although nothing was imported: the drop did carry a PDF and has been dealt with,
        // the beep telling of the failure.
        return true;
    }
    // The import copies the file into the project; the drop's copy goes.
    m_import(path);
    // The import action has to be done with the path by the time it returns, as the file goes at
    // once.
    QFile::remove(path);
    return true;
}

void PanePDFDropTarget::setTargeted(bool targeted)
{
    // Move events repeat during a drag; this lets the signal out only when the state changes.
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    emit targetedChanged(targeted);
}

bool PanePDFDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (!carriesPDF(drag->mimeData()))
            return false;
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        setTargeted(true);
        return true;
    }
    case QEvent::DragLeave:
        setTargeted(false);
        return false;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // Qt sends no leave event after a drop, so the flag is lowered here, before the import
        // runs.
        setTargeted(false);
        if (!handlePDFDrop(drop->mimeData()))
            return false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
