#pragma once

#include "SettingsPane.h"
#include "SettingsPaneRegistry.h"

#include <QWidget>

#include <map>

class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QStackedWidget;

// The settings window's root: a sidebar of the listed panes, the selected
// pane's page in a scrolling detail column under its title, and the search
// field in the toolbar. Each page is built once, on first display, and kept.
// Every change of selection after the restore at show is remembered under
// "settings.window.lastPane"; showing the window writes nothing.
class SettingsView final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(const SettingsPaneStores &stores, QWidget *parent = nullptr,
                          const SettingsPaneRegistry &registry = SettingsPaneRegistry::standard());

    SettingsPane selectedPane() const { return m_selectedPane; }
    // As the sidebar does: remembered when it changes the selection.
    void selectPane(SettingsPane pane);

    QLineEdit *searchField() const { return m_searchField; }
    QListWidget *sidebar() const { return m_sidebar; }
    QLabel *titleLabel() const { return m_title; }
    // The scroll area of the page shown now.
    QScrollArea *currentScrollArea() const;
    // The page of a pane, building it if it was never shown.
    QWidget *page(SettingsPane pane);

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The panes' symbols in the list's text colour, which reads on it in
    // every theme (the icon theme's own drawings are dark grey).
    void tintSidebarIcons();
    enum class Remember { no, yes };
    void select(SettingsPane pane, Remember remember);
    void restoreLastPane();
    void search(const QString &query);
    void scrollToAnchor(const QString &anchor);
    void observeCommands();
    QScrollArea *scrollArea(SettingsPane pane);

    SettingsPaneStores m_stores;
    const SettingsPaneRegistry &m_registry;
    SettingsPane m_selectedPane = SettingsPane::appearance;
    QLineEdit *m_searchField = nullptr;
    QListWidget *m_sidebar = nullptr;
    QLabel *m_title = nullptr;
    QStackedWidget *m_pages = nullptr;
    std::map<SettingsPane, QScrollArea *> m_scrollAreas;
};
