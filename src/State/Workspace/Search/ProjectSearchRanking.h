#pragma once

#include "Models/Store/ProjectSearchResult.h"

#include <QList>

// The project search: notes by title and folders by name (plain and rich),
// best first. With a `limit`, only that many of the best, found without
// ordering or copying the rest (a word in every title of a large project
// would otherwise copy every note for a panel that shows a few).
namespace ProjectSearchRanking {

QList<ProjectSearchResult> bestResults(const QList<NoteRecord> &notes, const QList<FolderRecord> &folders,
                                       const QString &query, qsizetype limit = -1);

} // namespace ProjectSearchRanking
