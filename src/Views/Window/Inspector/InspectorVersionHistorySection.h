#pragma once

#include "InspectorCards.h"

#include "Models/Records/NoteRecord.h"
#include "Models/Records/NoteVersionSnapshot.h"

#include <QPointer>

#include <optional>

class InspectorView;
class QPushButton;
class VersionHistoryTimeline;

// The "Version History" card of a note: how many snapshots its history
// holds and the latest one's time; Browse opens the timeline sheet, Save
// Point records the note, Open Folder shows the history folder.
class InspectorVersionHistorySection final : public InspectorSectionCard {
    Q_OBJECT
public:
    explicit InspectorVersionHistorySection(InspectorView *view, QWidget *parent = nullptr);

    // Loads the list when the card comes on screen or its note changes.
    void update(const NoteRecord &note);
    void leftScreen() { m_onScreen = false; }
    void render();

    void savePoint();
    void openFolder();
    void browse();
    void restore(const NoteVersionSnapshot &snapshot);
    void deleteSnapshot(const NoteVersionSnapshot &snapshot);

    QPushButton *browseButton() const { return m_browse; }
    QPushButton *savePointButton() const { return m_savePoint; }
    QPushButton *openFolderButton() const { return m_openFolder; }
    // The open sheet, if any.
    VersionHistoryTimeline *timeline() const;

private:
    // The note as stored once its editors have written their drafts.
    std::optional<NoteRecord> flushedNote() const;

    InspectorView *m_view;
    std::optional<NoteRecord> m_note;
    bool m_onScreen = false;
    QWidget *m_snapshotsRow = nullptr;
    QWidget *m_latestRow = nullptr;
    QPushButton *m_browse;
    QPushButton *m_savePoint;
    QPushButton *m_openFolder;
    QPointer<VersionHistoryTimeline> m_timeline;
};
