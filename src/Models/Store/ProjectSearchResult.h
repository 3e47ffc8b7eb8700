#pragma once

#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteRecord.h"

#include <QString>

#include <variant>

// One hit of the project search: a note, or a folder with the number of notes
// held directly in it as the search counted them.
struct ProjectSearchResult {
    struct FolderHit {
        FolderRecord folder;
        int noteCount = 0;
        bool operator==(const FolderHit &other) const = default;
    };

    std::variant<NoteRecord, FolderHit> hit;

    static ProjectSearchResult note(NoteRecord record) { return {std::move(record)}; }
    static ProjectSearchResult folder(FolderRecord record, int noteCount) { return {FolderHit{std::move(record), noteCount}}; }

    const NoteRecord *noteRecord() const { return std::get_if<NoteRecord>(&hit); }
    const FolderHit *folderHit() const { return std::get_if<FolderHit>(&hit); }

    // "note-<UUID>" or "folder-<UUID>", upper-case.
    QString id() const;

    bool operator==(const ProjectSearchResult &other) const = default;
};

size_t qHash(const ProjectSearchResult &result, size_t seed = 0);
