#pragma once

#include "State/Binder/BinderRowID.h"

#include <QLineEdit>
#include <QPointer>

#include <optional>

class AppState;
class BinderListView;

// The line in which a folder or note row is named in place (a folder just
// made, or F2 on the selected row), laid over the row's title with the name
// it shows selected, so typing replaces it. Return, or the keyboard moving
// elsewhere, stores the trimmed name the user typed (a blank one keeps the
// old), in the rich title's own font and colour when it has one; Escape keeps
// the old name. The line then goes, and the binder list keeps the keyboard it
// had. A click on it selects the row, as a click on the row does. It follows
// its row through the list's rebuilds, and goes without storing when the row
// goes or is named elsewhere.
class BinderRowNameEditor final : public QLineEdit {
    Q_OBJECT
public:
    BinderRowNameEditor(AppState *appState, BinderListView *list, const BinderRowID &row);

    BinderRowID row() const { return m_row; }
    // Stores the name (when `store`) and removes the line; once only.
    void finish(bool store);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Over the title of the row; false when the row is gone.
    bool place();
    // The name the row shows now; absent once the record is gone.
    std::optional<QString> shownName() const;
    void store(const QString &name);
    void select();

    QPointer<AppState> m_appState;
    BinderListView *m_list = nullptr;
    BinderRowID m_row;
    QString m_shownName;
    bool m_finished = false;
};
