#include "ProjectSearchRanking.h"

#include "State/Workspace/AppStateSupport.h"

#include "Platform/UuidKey.h"
#include "Utilities/RichText/BinderRTF.h"
#include "Utilities/Text/CaselessTextSearch.h"

#include <QHash>

#include <algorithm>

namespace ProjectSearchRanking {

namespace {

// A hit ranked by where it is in the notebook: the records are copied into
// results only once they are in order, since a note record is large to move.
struct ScoredHit {
    const NoteRecord *note = nullptr;
    const FolderRecord *folder = nullptr;
    int score = 0;
    qsizetype found = 0;
};

// Best first; equal notes newest first, equal folders by name; otherwise as
// found, so that the best few come out as a whole sort would order them.
bool rankedBefore(const ScoredHit &a, const ScoredHit &b)
{
    if (a.score != b.score)
        return a.score > b.score;
    if ((a.note != nullptr) != (b.note != nullptr))
        return a.note != nullptr;
    if (a.note) {
        if (a.note->updatedAt != b.note->updatedAt)
            return a.note->updatedAt > b.note->updatedAt;
    } else if (AppStateSupport::localizedCaseInsensitiveLess(a.folder->name, b.folder->name)) {
        return true;
    } else if (AppStateSupport::localizedCaseInsensitiveLess(b.folder->name, a.folder->name)) {
        return false;
    }
    return a.found < b.found;
}

QString richTitleText(const std::optional<QByteArray> &titleRTF)
{
    return BinderRTF::plainString(titleRTF).value_or(QString());
}

} // namespace

QList<ProjectSearchResult> bestResults(const QList<NoteRecord> &notes, const QList<FolderRecord> &folders,
                                       const QString &query, qsizetype limit)
{
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return {};
    const CaselessTextSearch::PreparedQuery prepared(needle, CaselessTextSearch::Folding::lowerCase);
    const auto matches = [&prepared](const QString &text) { return CaselessTextSearch::contains(text, prepared); };

    QList<ScoredHit> ranked;
    for (const NoteRecord &note : notes) {
        const QString richTitle = richTitleText(note.titleRTF);
        // A note without a title is listed by its first line: it is found by what the binder shows.
        const QString plainTitle = note.title.trimmed().isEmpty() && richTitle.isEmpty() ? note.titleForList() : note.title;
        const int score = (matches(plainTitle) ? 3 : 0) + (matches(richTitle) ? 2 : 0);
        if (score > 0)
            ranked.append({&note, nullptr, score, ranked.size()});
    }
    bool anyFolder = false;
    for (const FolderRecord &folder : folders) {
        if (folder.id == FolderRecord::trashFolderID)
            continue;
        const bool plain = matches(folder.name);
        const bool rich = matches(richTitleText(folder.titleRTF));
        if (!plain && !rich)
            continue;
        ranked.append({nullptr, &folder, (plain ? 4 : 1) + (rich ? 2 : 0), ranked.size()});
        anyFolder = true;
    }
    // Each found folder shows its number of notes: counted in one pass.
    QHash<UuidKey, int> notesInFolder;
    if (anyFolder) {
        for (const NoteRecord &note : notes)
            ++notesInFolder[note.folderID];
    }
    const qsizetype taken = limit < 0 ? ranked.size() : std::min(limit, ranked.size());
    if (taken == ranked.size())
        std::sort(ranked.begin(), ranked.end(), rankedBefore);
    else
        std::partial_sort(ranked.begin(), ranked.begin() + taken, ranked.end(), rankedBefore);
    QList<ProjectSearchResult> results;
    results.reserve(taken);
    for (qsizetype i = 0; i < taken; ++i) {
        const ScoredHit &hit = ranked.at(i);
        results.append(hit.note ? ProjectSearchResult::note(*hit.note)
                                : ProjectSearchResult::folder(*hit.folder, notesInFolder.value(hit.folder->id)));
    }
    return results;
}

} // namespace ProjectSearchRanking
