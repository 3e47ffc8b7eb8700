#pragma once

#include "Models/Records/NoteVersionSnapshot.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QWidget;

// The version history sheet of a note: newest first, each row with its
// time, label, title, word count and day; the selected snapshot's preview
// with Delete and Restore. Delete keeps the sheet open; Restore's owner
// closes it. Rows are made a screenful at a time, more as the list scrolls
// near its end, so a history of thousands opens at once.
class VersionHistoryTimeline final : public QDialog {
    Q_OBJECT
public:
    using Action = std::function<void(const NoteVersionSnapshot &)>;

    VersionHistoryTimeline(QList<NoteVersionSnapshot> snapshots, Action onRestore, Action onDelete, QWidget *parent = nullptr);

    // The list the sheet shows, in file order (oldest first).
    void setSnapshots(QList<NoteVersionSnapshot> snapshots);
    std::optional<QUuid> selectedID() const { return m_selectedID; }
    void select(const QUuid &id);
    std::optional<NoteVersionSnapshot> selectedSnapshot() const;

    QListWidget *list() const { return m_list; }
    QPushButton *restoreButton() const { return m_restore; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *doneButton() const { return m_done; }

    // Rows made at once, and added each time the list nears its last row.
    static constexpr int rowBatch = 60;

    // The first 120 characters as the user sees them, then "..." always.
    static QString preview(const QString &bodyPlain);
    // What a row is called: the snapshot's title, or for a note that had
    // none the first words of its text, so such rows are told apart.
    static QString rowTitle(const NoteVersionSnapshot &snapshot);

private:
    void render();
    // Makes the next rows, newest first, up to `count` rows in all.
    void showRows(qsizetype count);
    void renderFooter();
    // Styles a row's texts for the selection, or as they stand unselected.
    void markRow(QWidget *row, bool isSelected);
    QWidget *makeRow(const NoteVersionSnapshot &snapshot);

    QList<NoteVersionSnapshot> m_snapshots;
    Action m_onRestore;
    Action m_onDelete;
    std::optional<QUuid> m_selectedID;
    QLabel *m_count;
    QPushButton *m_done;
    QStackedWidget *m_middle;
    QListWidget *m_list;
    QStackedWidget *m_footer;
    QLabel *m_previewTitle;
    QLabel *m_previewBody;
    QPushButton *m_delete;
    QPushButton *m_restore;
    // The row drawn as selected; gone with its item when the rows are made again.
    QPointer<QWidget> m_markedRow;
    bool m_rendering = false;
};
