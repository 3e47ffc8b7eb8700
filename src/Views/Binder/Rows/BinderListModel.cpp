#include "BinderListModel.h"

#include "Models/Binder/BinderSortOrder.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "State/Binder/BinderRowOrdering.h"
#include "Utilities/Painting/ColorExtensions.h"
#include "Utilities/Painting/TagColorPalette.h"

#include "Views/Binder/BinderAppearance.h"

#include <QTimer>

namespace {

BinderListRow rowOfKind(BinderListRow::Kind kind, bool expanded = false)
{
    BinderListRow row;
    row.kind = kind;
    row.isExpanded = expanded;
    // The texts the painted rows show, which name them for assistive technology too.
    if (kind == BinderListRow::Kind::filterEmpty)
        row.title = BinderListModel::tr("No notes match the selected tags.");
    else if (kind == BinderListRow::Kind::trashEmpty)
        row.title = BinderListModel::tr("Trash is empty");
    return row;
}

} // namespace

BinderListModel::BinderListModel(AppState *appState, QObject *parent) : QAbstractListModel(parent), m_appState(appState)
{
    const auto signalsToFollow = {
        &AppState::foldersChanged,          &AppState::notesChanged,           &AppState::currentProjectChanged,
        &AppState::selectedProjectIDChanged, &AppState::selectedFolderIDChanged, &AppState::selectedNoteIDChanged,
        &AppState::rootFolderOrderChanged,  &AppState::childFolderOrderChanged, &AppState::noteOrderByFolderChanged,
        &AppState::expandedFolderIDsChanged, &AppState::activeTagFilterChanged, &AppState::tagColorHexesChanged,
    };
    for (auto signal : signalsToFollow)
        connect(appState, signal, this, &BinderListModel::scheduleRebuild);
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (BinderAppearance::affectsBinder(key))
            scheduleRebuild();
    });
    m_rows = buildRows();
}

AppState *BinderListModel::appState() const
{
    return m_appState.data();
}

int BinderListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant BinderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const BinderListRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case Qt::AccessibleTextRole:
        if (row.kind == BinderListRow::Kind::tag)
            return tr("%1, %n note(s)", nullptr, row.noteCount).arg(row.title);
        return row.title;
    case Qt::AccessibleDescriptionRole:
        if (row.kind == BinderListRow::Kind::folder && row.hasChevron)
            return row.isExpanded ? tr("Expanded folder") : tr("Collapsed folder");
        if (row.isPinned)
            return tr("Pinned");
        return {};
    default:
        return {};
    }
}

void BinderListModel::setTrashExpanded(bool expanded)
{
    if (m_trashExpanded == expanded)
        return;
    m_trashExpanded = expanded;
    scheduleRebuild();
    ensureCurrent();
}

void BinderListModel::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, &BinderListModel::ensureCurrent);
}

void BinderListModel::ensureCurrent()
{
    if (m_rebuildPending)
        rebuild();
}

void BinderListModel::rebuild()
{
    m_rebuildPending = false;
    QList<BinderListRow> rows = buildRows();
    const bool sameShape = rows.size() == m_rows.size()
                           && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(),
                                         [](const BinderListRow &a, const BinderListRow &b) { return a.sameRowAs(b); });
    if (!sameShape) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    if (rows == m_rows)
        return;
    m_rows = std::move(rows);
    emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

QList<BinderListRow> BinderListModel::buildRows()
{
    QList<BinderListRow> rows;
    if (!m_appState)
        return rows;
    const AppState &state = *m_appState;
    using Kind = BinderListRow::Kind;

    const std::optional<QuillProjectRecord> &project = state.currentProject();
    const int depthOffset = project ? 1 : 0;
    const std::optional<BinderRowID> selected = state.selectedBinderRowID();

    QSet<QUuid> parentsWithChildren;
    QHash<QUuid, int> noteCounts;
    for (const FolderRecord &folder : state.folders()) {
        if (folder.parentFolderID)
            parentsWithChildren.insert(*folder.parentFolderID);
    }
    // While a large project's notes arrive, a folder's count is not known:
    // it shows none, and a chevron.
    const bool complete = state.isNotebookComplete();
    if (complete) {
        for (const NoteRecord &note : state.notes())
            ++noteCounts[note.folderID];
    }

    const auto noteRow = [&](const NoteRecord &note, int depth, Kind kind) {
        BinderListRow row;
        row.kind = kind;
        row.id = note.id;
        row.depth = depth;
        row.depthOffset = depthOffset;
        const BinderTitleCache::TitleInfo &title = m_titleCache.titleInfo(note.titleRTF);
        row.title = title.plain.value_or(QString());
        if (!title.plain)
            row.title = note.titleForList();
        row.titleColor = title.color;
        row.iconName = note.iconName;
        row.fallbackSymbol = QStringLiteral("doc.text");
        row.isPinned = note.isPinned;
        row.isSelected = kind == Kind::note && selected == BinderRowID::note(note.id);
        return row;
    };
    const auto folderRow = [&](const FolderRecord &folder, int depth) {
        BinderListRow row;
        row.kind = Kind::folder;
        row.id = folder.id;
        row.depth = depth;
        row.depthOffset = depthOffset;
        const BinderTitleCache::TitleInfo &title = m_titleCache.titleInfo(folder.titleRTF);
        row.title = title.plain.value_or(folder.name);
        row.titleColor = title.color;
        row.iconName = folder.iconName;
        row.fallbackSymbol = QStringLiteral("folder");
        row.isPinned = folder.isPinned;
        row.noteCount = noteCounts.value(folder.id);
        row.hasChevron = parentsWithChildren.contains(folder.id) || row.noteCount > 0 || !complete;
        row.isExpanded = state.expandedFolderIDs().contains(folder.id);
        row.isSelected = selected == BinderRowID::folder(folder.id);
        return row;
    };
    const auto displayRow = [&](const BinderDisplayRow &entry) {
        if (const FolderRecord *folder = entry.folderRecord())
            rows.append(folderRow(*folder, entry.depth()));
        else
            rows.append(noteRow(*entry.noteRecord(), entry.depth(), Kind::note));
    };

    if (state.activeTagFilter().isEmpty()) {
        if (project) {
            BinderListRow row;
            row.kind = Kind::projectRoot;
            row.id = project->id;
            const BinderTitleCache::TitleInfo &title = m_titleCache.titleInfo(project->titleRTF);
            row.title = title.plain.value_or(project->titleForDisplay());
            row.titleColor = title.color;
            row.iconName = project->iconName;
            row.fallbackSymbol = QStringLiteral("archivebox.fill");
            row.isSelected = state.selectedProjectID() == std::optional<QUuid>(project->id) && !state.selectedNoteID()
                             && !state.selectedFolderID();
            rows.append(row);
        }
        const BinderSortOrder order = BinderSortOrders::fromStoredValue(
            UserDefaults::standard().stringValue(BinderSortOrders::preferenceKey, QStringLiteral("Custom")));
        for (const BinderDisplayRow &entry : BinderRowOrdering::sortedBinderRows(state.visibleBinderRows(), order))
            displayRow(entry);
    } else {
        rows.append(rowOfKind(Kind::filterHeader));
        const QList<BinderDisplayRow> filtered = state.tagFilteredBinderRows();
        if (filtered.isEmpty())
            rows.append(rowOfKind(Kind::filterEmpty));
        for (const BinderDisplayRow &entry : filtered) {
            if (const NoteRecord *note = entry.noteRecord())
                rows.append(noteRow(*note, entry.depth(), Kind::note));
        }
    }

    // The tags and their counts come with every note.
    const QList<TagRecord> tags = complete ? state.tagLibrary() : QList<TagRecord>();
    if (!tags.isEmpty()) {
        const bool tagsVisible = UserDefaults::standard().boolValue(BinderAppearance::tagsVisibleKey, true);
        rows.append(rowOfKind(Kind::tagsHeader, tagsVisible));
        if (tagsVisible) {
            QStringList names;
            names.reserve(tags.size());
            for (const TagRecord &tag : tags)
                names.append(tag.name);
            const QList<int> counts = state.tagCounts(names);
            for (qsizetype i = 0; i < tags.size(); ++i) {
                const TagRecord &tag = tags.at(i);
                BinderListRow row;
                row.kind = Kind::tag;
                row.title = tag.name;
                row.noteCount = counts.at(i);
                row.tagColor = ColorExtensions::colorFromHex(state.tagColorHexes().value(tag.name.toLower()))
                                   .value_or(TagColorPalette::autoColor(tag.name));
                for (const QString &active : state.activeTagFilter()) {
                    if (active.compare(tag.name, Qt::CaseInsensitive) == 0)
                        row.isActiveTag = true;
                }
                rows.append(row);
            }
        }
    }

    const QList<NoteRecord> trashed = state.notesInTrash();
    BinderListRow trashHeader;
    trashHeader.kind = Kind::trashHeader;
    trashHeader.title = tr("Trash");
    trashHeader.iconName = QStringLiteral("sf:trash");
    trashHeader.fallbackSymbol = QStringLiteral("trash");
    trashHeader.noteCount = state.trashedNoteCount();
    trashHeader.isExpanded = m_trashExpanded;
    rows.append(trashHeader);
    if (m_trashExpanded) {
        if (trashed.isEmpty())
            rows.append(rowOfKind(Kind::trashEmpty));
        for (const NoteRecord &note : trashed) {
            BinderListRow row = noteRow(note, 0, Kind::trashedNote);
            // The Trash lists notes by their list title, not the rich title.
            row.title = note.titleForList();
            row.depthOffset = 0;
            rows.append(row);
        }
        if (!trashed.isEmpty())
            rows.append(rowOfKind(Kind::emptyTrash));
    }
    return rows;
}
