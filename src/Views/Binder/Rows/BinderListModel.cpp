#include "BinderListModel.h"

#include "Models/Binder/BinderSortOrder.h"
#include "Platform/UserDefaults.h"
#include "Platform/UuidKey.h"
#include "State/Workspace/AppState.h"
#include "State/Binder/BinderRowOrdering.h"
#include "State/Binder/BinderTagsAndTrash.h"
#include "State/Binder/VisibleBinderRowWalk.h"
#include "Utilities/Painting/ColorExtensions.h"
#include "Utilities/Painting/TagColorPalette.h"

#include "Views/Binder/BinderAppearance.h"

#include <QTimer>

#include <limits>
#include <memory>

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

// The rows the selection marks: the selected note or folder, or the project
// root while neither is selected.
class SelectionMarks {
public:
    explicit SelectionMarks(const AppState &state)
        : m_selected(state.selectedBinderRowID())
        , m_project(m_selected ? std::nullopt : state.selectedProjectID())
    {
    }

    bool marks(const BinderListRow &row) const
    {
        switch (row.kind) {
        case BinderListRow::Kind::projectRoot:
            return m_project == row.id;
        case BinderListRow::Kind::folder:
            return m_selected == BinderRowID::folder(row.id);
        case BinderListRow::Kind::note:
            return m_selected == BinderRowID::note(row.id);
        default:
            return false;
        }
    }

private:
    std::optional<BinderRowID> m_selected;
    std::optional<QUuid> m_project;
};

} // namespace

BinderListModel::BinderListModel(AppState *appState, QObject *parent) : StreamedListModel(parent), m_appState(appState)
{
    const auto signalsToFollow = {
        &AppState::foldersChanged,          &AppState::notesChanged,           &AppState::currentProjectChanged,
        &AppState::rootFolderOrderChanged,  &AppState::childFolderOrderChanged, &AppState::noteOrderByFolderChanged,
        &AppState::expandedFolderIDsChanged, &AppState::activeTagFilterChanged, &AppState::tagColorHexesChanged,
    };
    for (auto signal : signalsToFollow)
        connect(appState, signal, this, &BinderListModel::scheduleWholeRebuild);
    // Selecting alters no row but the marked ones (a folder opened for the
    // selection comes as an expansion): a walk over a million notes for
    // every arrow key held the window. A rebuild already due stays whole.
    for (auto signal : {&AppState::selectedProjectIDChanged, &AppState::selectedFolderIDChanged, &AppState::selectedNoteIDChanged})
        connect(appState, signal, this, [this] {
            if (!rebuildPending())
                m_onlySelectionMoved = true;
            scheduleRebuild();
        });
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (BinderAppearance::affectsBinder(key))
            scheduleWholeRebuild();
    });
    m_rows = buildRows();
}

QModelIndex BinderListModel::indexOfSameRow(const BinderListRow &row) const
{
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(), [&row](const BinderListRow &other) { return other.sameRowAs(row); });
    return found == m_rows.cend() ? QModelIndex() : index(int(found - m_rows.cbegin()));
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
            return tr("%1, %Ln note(s)", nullptr, row.noteCount).arg(row.title);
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
    scheduleWholeRebuild();
    ensureCurrent();
}

void BinderListModel::scheduleWholeRebuild()
{
    m_onlySelectionMoved = false;
    scheduleRebuild();
}

void BinderListModel::markSelection()
{
    const SelectionMarks marks(*m_appState);
    QList<int> changed;
    for (int at = 0; at < m_rows.size(); ++at) {
        const bool selected = marks.marks(m_rows.at(at));
        if (m_rows.at(at).isSelected != selected) {
            m_rows[at].isSelected = selected;
            changed.append(at);
        }
    }
    // Told once every row is marked: the view follows the selected row.
    for (int at : changed)
        emit dataChanged(index(at), index(at));
}

void BinderListModel::rebuild(bool whole)
{
    // Rows still on their way were made for the old selection: they are made again.
    if (std::exchange(m_onlySelectionMoved, false) && m_appState && !rowsArriving()) {
        markSelection();
        return;
    }
    stopStream();
    QList<BinderListRow> rows;
    if (whole || !m_appState) {
        rows = buildRows();
    } else {
        // Rows whole within a slice are taken at once, as below.
        std::optional<QList<BinderListRow>> built = startStream(rowStream());
        if (!built)
            return;
        rows = std::move(*built);
    }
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

// The binder's rows a part at a time: the head (the project root, or the
// tag filter's header), the outline's rows, then the Tags section and the
// Trash group. What the rows are made from is gathered when it starts;
// the display rows hold the records they name, so they last across turns.
class BinderListModel::RowWalk {
public:
    RowWalk(const AppState &state, BinderTitleCache &titles, bool trashExpanded)
        : m_state(state)
        , m_titles(titles)
        , m_trashExpanded(trashExpanded)
        , m_depthOffset(state.currentProject() ? 1 : 0)
        , m_selection(state)
        // While a large project's notes arrive, a folder's count is not
        // known: it shows none, and a chevron.
        , m_complete(state.isNotebookComplete())
    {
        for (const FolderRecord &folder : state.folders()) {
            if (folder.parentFolderID)
                m_parentsWithChildren.insert(*folder.parentFolderID);
        }
        if (!state.activeTagFilter().isEmpty()) {
            m_entries = state.tagFilteredBinderRows();
            m_visibleDone = true;
            return;
        }
        m_visible.emplace(state);
        m_sortOrder = BinderSortOrders::fromStoredValue(
            UserDefaults::standard().stringValue(BinderSortOrders::preferenceKey, QStringLiteral("Custom")));
    }

    // Appends about `count` more rows; true once every row is out.
    bool next(QList<BinderListRow> &rows, qsizetype count)
    {
        if (!m_headDone) {
            appendHead(rows);
            m_headDone = true;
        }
        const bool sorted = m_sortOrder != BinderSortOrder::custom;
        if (!m_visibleDone) {
            // In their own order the rows go out as they come; sorted, once
            // they are all in and sorted, a part at a time too.
            m_visibleDone = m_visible->next(m_entries, count);
            if (!sorted) {
                appendEntries(rows, m_entries.size());
                m_entries.clear();
                m_nextEntry = 0;
            }
            if (!m_visibleDone)
                return false;
            if (sorted)
                m_sorter.emplace(std::exchange(m_entries, {}), m_sortOrder);
        }
        if (m_sorter && !m_sorter->step(count))
            return false;
        appendEntries(rows, std::min(entryCount(), m_nextEntry + count));
        if (m_nextEntry < entryCount())
            return false;
        // The Tags section and the Trash come from the notes the state
        // keeps by container, or from a pass over every note, which starts
        // a slice of its own and takes a part of the notes a slice: 64 for
        // every row the slice may make.
        if (!m_tail) {
            m_tail.emplace(m_state, m_trashExpanded);
            if (!m_tail->step(0)) {
                m_endsSlice = true;
                return false;
            }
        }
        if (!m_tail->step(std::max(count, qsizetype(1)) * 64)) {
            m_endsSlice = true;
            return false;
        }
        appendTags(rows);
        appendTrash(rows);
        return true;
    }

    // Whether the last step asked for the slice to end after it.
    bool endsSlice() { return std::exchange(m_endsSlice, false); }

private:
    using Kind = BinderListRow::Kind;

    qsizetype entryCount() const { return m_sorter ? m_sorter->size() : m_entries.size(); }
    const BinderDisplayRow &entry(qsizetype index) const { return m_sorter ? m_sorter->row(index) : m_entries.at(index); }

    void appendEntries(QList<BinderListRow> &rows, qsizetype end)
    {
        const bool filtered = !m_state.activeTagFilter().isEmpty();
        for (; m_nextEntry < end; ++m_nextEntry) {
            const BinderDisplayRow &entry = this->entry(m_nextEntry);
            if (const FolderRecord *folder = entry.folderRecord(); folder && !filtered)
                rows.append(folderRow(*folder, entry.depth()));
            else if (const NoteRecord *note = entry.noteRecord())
                rows.append(noteRow(*note, entry.depth(), BinderListRow::Kind::note));
        }
    }

    BinderListRow noteRow(const NoteRecord &note, int depth, Kind kind) const
    {
        BinderListRow row;
        row.kind = kind;
        row.id = note.id;
        row.depth = depth;
        row.depthOffset = m_depthOffset;
        const BinderTitleCache::TitleInfo &title = m_titles.titleInfo(note.titleRTF);
        row.title = title.plain.value_or(QString());
        if (!title.plain)
            row.title = note.titleForList();
        row.titleColor = title.color;
        row.iconName = note.iconName;
        row.fallbackSymbol = QStringLiteral("doc.text");
        row.isPinned = note.isPinned;
        row.isSelected = m_selection.marks(row);
        return row;
    }

    BinderListRow folderRow(const FolderRecord &folder, int depth) const
    {
        BinderListRow row;
        row.kind = Kind::folder;
        row.id = folder.id;
        row.depth = depth;
        row.depthOffset = m_depthOffset;
        const BinderTitleCache::TitleInfo &title = m_titles.titleInfo(folder.titleRTF);
        row.title = title.plain.value_or(folder.name);
        row.titleColor = title.color;
        row.iconName = folder.iconName;
        row.fallbackSymbol = QStringLiteral("folder");
        row.isPinned = folder.isPinned;
        row.noteCount = m_complete ? m_visible->noteCount(folder.id) : 0;
        row.hasChevron = m_parentsWithChildren.contains(folder.id) || row.noteCount > 0 || !m_complete;
        row.isExpanded = m_state.expandedFolderIDs().contains(folder.id);
        row.isSelected = m_selection.marks(row);
        return row;
    }

    void appendHead(QList<BinderListRow> &rows) const
    {
        if (!m_state.activeTagFilter().isEmpty()) {
            rows.append(rowOfKind(Kind::filterHeader));
            if (m_entries.isEmpty())
                rows.append(rowOfKind(Kind::filterEmpty));
            return;
        }
        const std::optional<QuillProjectRecord> &project = m_state.currentProject();
        if (!project)
            return;
        BinderListRow row;
        row.kind = Kind::projectRoot;
        row.id = project->id;
        const BinderTitleCache::TitleInfo &title = m_titles.titleInfo(project->titleRTF);
        row.title = title.plain.value_or(project->titleForDisplay());
        row.titleColor = title.color;
        row.iconName = project->iconName;
        row.fallbackSymbol = QStringLiteral("archivebox.fill");
        row.isSelected = m_selection.marks(row);
        rows.append(row);
    }

    // The tags and their counts come with every note.
    void appendTags(QList<BinderListRow> &rows) const
    {
        const QStringList tags = m_complete ? m_tail->tags().names() : QStringList();
        if (tags.isEmpty())
            return;
        const bool tagsVisible = UserDefaults::standard().boolValue(BinderAppearance::tagsVisibleKey, true);
        rows.append(rowOfKind(Kind::tagsHeader, tagsVisible));
        if (!tagsVisible)
            return;
        for (const QString &tag : tags) {
            BinderListRow row;
            row.kind = Kind::tag;
            row.title = tag;
            row.noteCount = m_tail->tags().count(tag);
            row.tagColor = ColorExtensions::colorFromHex(m_state.tagColorHexes().value(tag.toLower()))
                               .value_or(TagColorPalette::autoColor(tag));
            for (const QString &active : m_state.activeTagFilter()) {
                if (active.compare(tag, Qt::CaseInsensitive) == 0)
                    row.isActiveTag = true;
            }
            rows.append(row);
        }
    }

    void appendTrash(QList<BinderListRow> &rows) const
    {
        BinderListRow trashHeader;
        trashHeader.kind = Kind::trashHeader;
        trashHeader.title = BinderListModel::tr("Trash");
        trashHeader.iconName = QStringLiteral("sf:trash");
        trashHeader.fallbackSymbol = QStringLiteral("trash");
        // While notes arrive, the store counts those not here.
        trashHeader.noteCount = m_complete ? m_tail->trashedCount() : m_state.trashedNoteCount();
        trashHeader.isExpanded = m_trashExpanded;
        rows.append(trashHeader);
        if (!m_trashExpanded)
            return;
        const QList<NoteRecord> &trashed = m_tail->trashedNotes();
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

    const AppState &m_state;
    BinderTitleCache &m_titles;
    const bool m_trashExpanded;
    const int m_depthOffset;
    const SelectionMarks m_selection;
    const bool m_complete;
    QSet<UuidKey> m_parentsWithChildren;
    // The visible rows as they come; without a tag filter, also the folders' counts.
    std::optional<VisibleBinderRowWalk> m_visible;
    BinderSortOrder m_sortOrder = BinderSortOrder::custom;
    bool m_visibleDone = false;
    // The visible rows put in the sort order, once they are all in.
    std::optional<BinderRowOrdering::Sorter> m_sorter;
    // Rows to turn into the list's, from the next one.
    QList<BinderDisplayRow> m_entries;
    bool m_headDone = false;
    qsizetype m_nextEntry = 0;
    // Once the outline's rows are out: the pass for the Tags section and the Trash.
    std::optional<BinderTagsAndTrash> m_tail;
    bool m_endsSlice = false;
};

QList<BinderListRow> BinderListModel::buildRows()
{
    QList<BinderListRow> rows;
    if (!m_appState)
        return rows;
    RowWalk walk(*m_appState, m_titleCache, m_trashExpanded);
    while (!walk.next(rows, std::numeric_limits<int>::max()))
        ;
    return rows;
}

BinderListModel::RowStream BinderListModel::rowStream()
{
    return [this, walk = std::make_shared<RowWalk>(*m_appState, m_titleCache, m_trashExpanded)](QList<BinderListRow> &rows,
                                                                                                 qsizetype count) {
        const bool whole = walk->next(rows, count);
        if (walk->endsSlice())
            endSliceHere();
        return whole;
    };
}
