#pragma once

#include "BinderRowID.h"

#include "Models/FolderRecord.h"
#include "Models/NoteRecord.h"

#include <variant>

// One visible binder row: a folder or a note with its nesting depth (0 at the top).
class BinderDisplayRow {
public:
    static BinderDisplayRow folder(FolderRecord folder, int depth) { return BinderDisplayRow(std::move(folder), depth); }
    static BinderDisplayRow note(NoteRecord note, int depth) { return BinderDisplayRow(std::move(note), depth); }

    bool isFolder() const { return std::holds_alternative<FolderRecord>(m_record); }
    bool isNote() const { return std::holds_alternative<NoteRecord>(m_record); }
    // Null for a row of the other kind.
    const FolderRecord *folderRecord() const { return std::get_if<FolderRecord>(&m_record); }
    const NoteRecord *noteRecord() const { return std::get_if<NoteRecord>(&m_record); }
    int depth() const { return m_depth; }

    // The depth plays no part in the identity.
    BinderRowID id() const
    {
        if (const FolderRecord *record = folderRecord())
            return BinderRowID::folder(record->id);
        return BinderRowID::note(std::get<NoteRecord>(m_record).id);
    }

    bool operator==(const BinderDisplayRow &other) const = default;

private:
    BinderDisplayRow(std::variant<FolderRecord, NoteRecord> record, int depth)
        : m_record(std::move(record)), m_depth(depth) {}

    std::variant<FolderRecord, NoteRecord> m_record;
    int m_depth = 0;
};
