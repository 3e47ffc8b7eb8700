#pragma once

#include "Models/Binder/BinderLayoutSnapshot.h"
#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteRecord.h"

#include <QList>

#include <optional>

// All folders and notes of one project with its binder layout: the unit in
// which a project's store is loaded and saved. No layout means the project
// has no saved binder order.
struct NotebookSnapshot {
    QList<FolderRecord> folders;
    QList<NoteRecord> notes;
    std::optional<BinderLayoutSnapshot> binderLayout;

    QJsonObject toJson() const;
    // Fails as a whole when any record in it fails.
    static Result<NotebookSnapshot> fromJson(const QJsonObject &object);
};
