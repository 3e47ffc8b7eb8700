#pragma once

#include <QObject>
#include <QString>

class QMainWindow;
class QToolBar;
class ToolbarQuickSettingsBubble;

// The toolbar of a secondary window that holds one centred quick-settings
// bubble and nothing else, which the user cannot customise. The owner tells
// it whether the overlay is open; a click on the bubble emits toggled().
class QuickSettingsToolbarConfigurator final : public QObject {
    Q_OBJECT
public:
    struct Identifiers {
        QString toolbar;
        QString quickSettingsItem;
    };

    QuickSettingsToolbarConfigurator(Identifiers identifiers, QObject *parent = nullptr);

    // Installs the toolbar the first time it is given a window; later calls
    // do nothing. Without a window nothing happens yet.
    void attachToolbarIfNeeded(QMainWindow *window);
    bool didAttachToolbar() const { return m_toolbar != nullptr; }

    void setOpen(bool open);
    QToolBar *toolbar() const { return m_toolbar; }
    ToolbarQuickSettingsBubble *bubble() const { return m_bubble; }

signals:
    void toggled();

private:
    Identifiers m_identifiers;
    bool m_open = false;
    // Owned by the window, which outlives the view that owns this.
    QToolBar *m_toolbar = nullptr;
    ToolbarQuickSettingsBubble *m_bubble = nullptr;
};
