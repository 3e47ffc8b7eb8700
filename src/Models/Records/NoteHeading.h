#pragma once

#include <QString>
#include <QUuid>

// What names a note in a list of every note, without the rest of its record.
struct NoteHeading {
    QUuid id;
    QUuid folderID;
    // NoteRecord::titleForList().
    QString title;
};
