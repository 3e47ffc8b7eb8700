/*
 * Relays each PDF write to the other views: a writer announces its bytes under a key built here,
 * and a signal carries both to whoever is connected.
 */
#include "PdfDocumentWrites.h"

#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

PdfDocumentWrites &PdfDocumentWrites::shared()
{
    assertMainThread();
    static QPointer<PdfDocumentWrites> instance;
    // Parented to the application and deleted with it; the QPointer then reads null.
    if (!instance)
        instance = new PdfDocumentWrites(QCoreApplication::instance());
    return *instance;
}

QString PdfDocumentWrites::fileKey(const QString &assetPath)
{
    return QStringLiteral("file:") + QFileInfo(assetPath).absoluteFilePath();
}

QString PdfDocumentWrites::noteKey(const QUuid &noteID)
{
    return QStringLiteral("note:") + JsonCodec::uuidString(noteID);
}

void PdfDocumentWrites::announce(const QString &key, const QObject *writer, const QByteArray &bytes)
{
    emit written(key, writer, bytes);
}
