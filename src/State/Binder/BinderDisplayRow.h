#pragma once

#include "BinderRowID.h"

#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteRecord.h"

#include <QList>

// One visible binder row: a folder or a note with its nesting depth (0 at the top).
// A row names its record inside a list it shares with the store: a project's
// rows then cost a reference each instead of a copy of every record, and the
// shared list stays as it was for as long as the row lives.
class BinderDisplayRow {
public:
    static BinderDisplayRow folder(FolderRecord record, int depth) { return folder(QList<FolderRecord>{std::move(record)}, 0, depth); }
    static BinderDisplayRow note(NoteRecord record, int depth) { return note(QList<NoteRecord>{std::move(record)}, 0, depth); }
    // The record at `index` of `folders` / `notes`.
    static BinderDisplayRow folder(const QList<FolderRecord> &folders, qsizetype index, int depth)
    {
        BinderDisplayRow row(index, depth);
        row.m_folders = folders;
        return row;
    }
    static BinderDisplayRow note(const QList<NoteRecord> &notes, qsizetype index, int depth)
    {
        BinderDisplayRow row(index, depth);
        row.m_notes = notes;
        return row;
    }

    bool isFolder() const { return !m_folders.isEmpty(); }
    bool isNote() const { return !m_notes.isEmpty(); }
    // Null for a row of the other kind.
    const FolderRecord *folderRecord() const { return isFolder() ? &m_folders.at(m_index) : nullptr; }
    const NoteRecord *noteRecord() const { return isNote() ? &m_notes.at(m_index) : nullptr; }
    int depth() const { return m_depth; }

    // The depth plays no part in the identity.
    BinderRowID id() const
    {
        if (const FolderRecord *record = folderRecord())
            return BinderRowID::folder(record->id);
        return BinderRowID::note(noteRecord()->id);
    }

    bool operator==(const BinderDisplayRow &other) const
    {
        if (m_depth != other.m_depth || isFolder() != other.isFolder())
            return false;
        return isFolder() ? *folderRecord() == *other.folderRecord() : *noteRecord() == *other.noteRecord();
    }

private:
    BinderDisplayRow(qsizetype index, int depth) : m_index(index), m_depth(depth) {}

    QList<FolderRecord> m_folders;
    QList<NoteRecord> m_notes;
    qsizetype m_index = 0;
    int m_depth = 0;
};
