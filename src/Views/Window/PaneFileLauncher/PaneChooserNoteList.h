#pragma once

#include <QListWidget>

// The plain list of a pane chooser: one row per note, its list title in
// semibold with, below it, an optional caption (the note's project), or a
// leading symbol. A click on a row asks to open it.
class PaneChooserNoteList final : public QListWidget {
    Q_OBJECT
public:
    static constexpr int captionRole = Qt::UserRole + 1;
    static constexpr int symbolRole = Qt::UserRole + 2;
    static constexpr int entryIndexRole = Qt::UserRole + 3;

    explicit PaneChooserNoteList(QWidget *parent = nullptr);

    // Adds a row standing for entry `entryIndex` of the chooser's listing.
    void addRow(int entryIndex, const QString &title, const QString &caption, const QString &symbolName);

signals:
    void entryChosen(int entryIndex);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
