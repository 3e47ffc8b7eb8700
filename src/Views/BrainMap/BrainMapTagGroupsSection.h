#pragma once

#include <QWidget>

#include <optional>

class AppState;
class BrainMapViewModel;
class QLabel;
class QVBoxLayout;

// The Groups section of the brain map's settings: a hint, then one row per
// tag of the graph with a colour well (the workspace's colour for the tag), the
// name or an inline rename editor, a rename button and a highlight button.
// Rows are remade on a graph rebuild and restyled on a highlight change,
// never per layout frame. At most one row edits its name at a time.
//
// The row widgets carry the object names "colorWell", "nameLabel",
// "renameField", "renameButton", "highlightButton", "saveButton" and
// "cancelButton".
class BrainMapTagGroupsSection final : public QWidget {
    Q_OBJECT
public:
    BrainMapTagGroupsSection(BrainMapViewModel *vm, AppState *appState, QWidget *parent = nullptr);

    QLabel *hintLabel() const { return m_hint; }
    QStringList rowNames() const;
    // The row of exactly this tag name, or none.
    QWidget *row(const QString &name) const;

    const std::optional<QString> &renameTag() const { return m_renameTag; }
    const QString &renameDraft() const { return m_renameDraft; }
    // Closes any rename and forgets its text: how a freshly shown panel starts.
    void reset();
    // Ends the rename of the tag `from`: renames it to the trimmed draft when
    // that is not empty and differs from `from` exactly, then closes the editor.
    void commitBMRename(const QString &from);

private:
    void rebuildRows();
    void refreshRows();
    void toggleRename(const QString &name);
    void setDraft(const QString &draft);
    void chooseColor(const QString &name);

    BrainMapViewModel *m_vm;
    AppState *m_appState;
    QLabel *m_hint;
    QVBoxLayout *m_column;
    QList<QWidget *> m_rows;
    std::optional<QString> m_renameTag;
    QString m_renameDraft;
};
