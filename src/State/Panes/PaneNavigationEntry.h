#pragma once

#include "Models/Records/NoteRecord.h"

#include <QString>

#include <optional>

// One entry of a side pane's history: a note launched into the pane with the
// label saying where it came from, or the pane's own ("base") content.
// Entries are compared only for equality: two file entries are equal when
// their whole note records and their labels are.
class PaneNavigationEntry {
public:
    static PaneNavigationEntry base() { return PaneNavigationEntry(); }
    static PaneNavigationEntry file(NoteRecord note, QString sourceLabel)
    {
        PaneNavigationEntry entry;
        entry.m_note = std::move(note);
        entry.m_sourceLabel = std::move(sourceLabel);
        return entry;
    }

    bool isBase() const { return !m_note.has_value(); }
    bool isFile() const { return m_note.has_value(); }
    // The launched note; only for a file entry.
    const NoteRecord &note() const { return *m_note; }
    const QString &sourceLabel() const { return m_sourceLabel; }

    bool operator==(const PaneNavigationEntry &other) const = default;

private:
    PaneNavigationEntry() = default;

    std::optional<NoteRecord> m_note;
    QString m_sourceLabel;
};

// Which host a pane chooser serves; it names the pane in the chooser's title.
enum class PaneHostKind { binder, inspector, editor };

// "Binder", "Inspector" or "Editor".
QString paneHostName(PaneHostKind kind);
