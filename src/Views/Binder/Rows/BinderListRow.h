#pragma once

#include <QColor>
#include <QString>
#include <QUuid>

#include <optional>

// One row of the binder list, with everything the delegate paints already
// worked out: the outline rows, the tag-filter banner, the Tags section and
// the Trash group all live in one flat list.
struct BinderListRow {
    enum class Kind {
        projectRoot,
        folder,
        note,
        filterHeader, // "Filtered by Tag" with its "Clear" button
        filterEmpty,  // "No notes match the selected tags."
        tagsHeader,   // "Tags" with the show/hide button
        tag,
        trashHeader,
        trashEmpty, // "Trash is empty"
        trashedNote,
        emptyTrash, // the "Empty Trash…" button
    };

    Kind kind = Kind::note;
    // The record's id: project, folder or note; null for headers and tags.
    QUuid id;
    int depth = 0;
    // Extra indentation levels: 1 while a project root row stands above the tree.
    int depthOffset = 0;
    QString title;
    std::optional<QString> iconName;
    QString fallbackSymbol;
    // The rich title's first colour; invalid means the label colour.
    QColor titleColor;
    bool isSelected = false;
    bool isPinned = false;
    // Folders: a chevron when the folder has subfolders or notes.
    bool hasChevron = false;
    bool isExpanded = false;
    // Notes filed directly in a folder; the number of trashed notes for the Trash.
    int noteCount = 0;
    // Tag rows.
    QColor tagColor;
    bool isActiveTag = false;

    bool isOutlineRow() const { return kind == Kind::folder || kind == Kind::note; }
    // Rows that carry real widgets (buttons) rather than painted content.
    bool hasRowWidget() const
    {
        return kind == Kind::filterHeader || kind == Kind::tagsHeader || kind == Kind::trashHeader
               || kind == Kind::trashedNote || kind == Kind::emptyTrash;
    }
    // Rows are the same row when this identity is; contents may differ.
    bool sameRowAs(const BinderListRow &other) const
    {
        return kind == other.kind && id == other.id && depth == other.depth && (kind != Kind::tag || title == other.title);
    }

    bool operator==(const BinderListRow &other) const = default;
};
