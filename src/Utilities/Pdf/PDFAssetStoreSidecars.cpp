#include "PDFAssetStore.h"

#include "PDFAssetPaths.h"

#include "Platform/AtomicFile.h"
#include "Platform/BoundedFileRead.h"
#include "Platform/Diagnostics.h"
#include "Platform/MainThread.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace PDFAssetStore {

namespace {

// A thousand summaries take about 150 KB; anything this large is not ours.
constexpr qint64 maxSidecarBytes = 8 * 1024 * 1024;

enum class SidecarFile { missing, unreadable, readable };

SidecarFile readSidecarFile(const QString &path, std::optional<PDFDocumentSidecar> *sidecar = nullptr)
{
    const Result<QByteArray, BoundedFileRead::ReadError> bytes = BoundedFileRead::read(path, maxSidecarBytes);
    if (!bytes)
        return bytes.error().failure == BoundedFileRead::Failure::Missing ? SidecarFile::missing : SidecarFile::unreadable;
    std::optional<PDFDocumentSidecar> decoded = PDFDocumentSidecar::decoded(*bytes);
    if (!decoded)
        return SidecarFile::unreadable;
    if (sidecar)
        *sidecar = std::move(decoded);
    return SidecarFile::readable;
}

// The inspector reads the sidecar on every redraw: one line per file is enough.
QSet<QString> &reportedUnreadableSidecars()
{
    static QSet<QString> paths;
    return paths;
}

bool failSave(const QString &reason)
{
    Diagnostics::printLine(QStringLiteral("[PDFAssetStore] Failed to save PDF sidecar: ") + reason);
    return false;
}

} // namespace

bool saveSidecar(const PDFDocumentSidecar &sidecar, const QString &projectRootURL)
{
    assertMainThread();
    const std::optional<QString> path = PDFAssetPaths::file(projectRootURL, sidecar.assetID,
                                                            PDFAssetPaths::sidecarExtension);
    if (!path)
        return failSave(QStringLiteral("“%1” does not name a PDF asset of this project.").arg(sidecar.assetID));
    const Result<QByteArray> bytes = sidecar.encoded();
    if (!bytes)
        return failSave(bytes.errorMessage());
    if (readSidecarFile(*path) == SidecarFile::unreadable) {
        if (!AtomicFile::setAside(*path))
            return failSave(QStringLiteral("The unreadable sidecar “%1” could not be set aside.").arg(*path));
        reportedUnreadableSidecars().remove(*path);
    }
    if (const Status written = AtomicFile::write(*path, *bytes, projectRootURL); !written)
        return failSave(written.errorMessage());
    return true;
}

std::optional<PDFDocumentSidecar> loadSidecar(const QString &assetID, const QString &projectRootURL)
{
    assertMainThread();
    const std::optional<QString> path = PDFAssetPaths::file(projectRootURL, assetID, PDFAssetPaths::sidecarExtension);
    if (!path)
        return std::nullopt;
    std::optional<PDFDocumentSidecar> sidecar;
    if (readSidecarFile(*path, &sidecar) == SidecarFile::unreadable && !reportedUnreadableSidecars().contains(*path)) {
        reportedUnreadableSidecars().insert(*path);
        Diagnostics::printLine(QStringLiteral("[PDFAssetStore] Ignored an unreadable PDF sidecar: ") + *path);
    }
    return sidecar;
}

std::optional<QString> colorHex(const QColor &color)
{
    if (!color.isValid())
        return std::nullopt;
    // An extended-range colour keeps components outside 0…1: clamp them.
    const QColor rgb = color.toExtendedRgb();
    const auto channel = [](float value) {
        return std::isfinite(value) ? int(std::clamp(std::lround(double(value) * 255.0), 0L, 255L)) : 0;
    };
    return QString::asprintf("#%02X%02X%02X", channel(rgb.redF()), channel(rgb.greenF()), channel(rgb.blueF()));
}

} // namespace PDFAssetStore
