#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// A PDF's changes appended as a new revision, the way PDF writers save
// edits: earlier bytes stay as they are and a cross-reference section of the
// same kind as the last one points at the new versions of changed objects.
namespace PDFIncrementalUpdate {

struct ObjectID {
    int number = 0;
    int generation = 0;
    bool operator==(const ObjectID &other) const = default;
};

struct Revision {
    // Each object's new body as PDF source, without "obj" and "endobj".
    QList<std::pair<ObjectID, QByteArray>> objects;
    // The trailer's /Size before the revision.
    qint64 size = 0;
    // Trailer entries carried over (/Root, /Info, /ID) as PDF source.
    QByteArray trailerEntries;
};

// The objects that the file's last cross-reference section places at or
// after `from`; none when that section is no plain table or does not read.
std::optional<QList<ObjectID>> objectsWrittenAfter(const QByteArray &bytes, qsizetype from);

// The bytes with the revision appended; none when the file's last
// cross-reference section cannot be found.
std::optional<QByteArray> appended(const QByteArray &bytes, const Revision &revision);

} // namespace PDFIncrementalUpdate
