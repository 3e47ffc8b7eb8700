#pragma once

#include <QPointer>
#include <QWidget>

class AppState;
class BinderSearchControl;
class BinderSortPopoverContent;
class QToolButton;
class QuillsteadProjectSearchModel;

// The bar above the binder list: the search control at the leading side and
// a group of three buttons at the trailing side (sort menu, new folder, new
// note). It also answers the project-search command by opening the search
// field and focusing it.
class BinderChromeHeader final : public QWidget {
    Q_OBJECT
public:
    BinderChromeHeader(AppState *appState, QuillsteadProjectSearchModel *projectSearch, QWidget *parent = nullptr);

    BinderSearchControl *searchControl() const { return m_searchControl; }
    QToolButton *sortButton() const { return m_sortButton; }
    QToolButton *newFolderButton() const { return m_newFolderButton; }
    QToolButton *newNoteButton() const { return m_newNoteButton; }
    BinderSortPopoverContent *sortMenu() const { return m_sortMenu; }

private:
    QToolButton *binderGroupedChromeButton(const QString &symbol, const QString &label);
    void updateButtonTint();

    QPointer<AppState> m_appState;
    BinderSearchControl *m_searchControl = nullptr;
    BinderSortPopoverContent *m_sortMenu = nullptr;
    QToolButton *m_sortButton = nullptr;
    QToolButton *m_newFolderButton = nullptr;
    QToolButton *m_newNoteButton = nullptr;
};
