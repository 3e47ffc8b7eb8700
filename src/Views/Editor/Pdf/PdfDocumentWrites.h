#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUuid>

// The pane and any floating windows may show one PDF note at once, each with
// a document of its own. Each writes the whole PDF after every annotation
// change; every other view of that PDF takes what was written before the
// user can edit there again. So the views take turns as the one writer, each
// starting from the other's last write, and none writes over annotations it
// has not seen.
class PdfDocumentWrites final : public QObject {
    Q_OBJECT
public:
    static PdfDocumentWrites &shared();

    // The key of a PDF: its file in the project, or, for a PDF kept inside
    // the note, the note's id.
    static QString fileKey(const QString &assetPath);
    static QString noteKey(const QUuid &noteID);

    void announce(const QString &key, const QObject *writer, const QByteArray &bytes);

signals:
    void written(const QString &key, const QObject *writer, const QByteArray &bytes);

private:
    using QObject::QObject;
};
