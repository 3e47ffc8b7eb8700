#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QUuid>

#include <optional>

class AppState;
class BinderListView;

// The line in which a folder just made is named, laid over the folder's
// binder row with its name selected, so typing replaces it. Return, or the
// keyboard moving elsewhere, stores the trimmed name the user typed (a blank
// one keeps the old); Escape keeps the old name. The line then goes, and the
// binder list keeps the keyboard it had. A click on it selects the folder, as
// a click on the row does. It follows its row through the list's rebuilds,
// and goes without storing when the folder goes or is named elsewhere.
class BinderRowNameEditor final : public QLineEdit {
    Q_OBJECT
public:
    BinderRowNameEditor(AppState *appState, BinderListView *list, const QUuid &folderID);

    QUuid folderID() const { return m_folderID; }
    // Stores the name (when `store`) and removes the line; once only.
    void finish(bool store);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Over the title of the folder's row; false when the row is gone.
    bool place();
    std::optional<QString> storedName() const;

    QPointer<AppState> m_appState;
    BinderListView *m_list = nullptr;
    QUuid m_folderID;
    QString m_shownName;
    bool m_finished = false;
};
