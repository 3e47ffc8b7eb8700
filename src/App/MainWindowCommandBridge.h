#pragma once

#include "Views/Window/OpenWindowAction.h"

#include <QObject>

class QWidget;

// Brings the main document window forward, or opens it, for code that has no
// window-opening action of its own (the reopen request, shortcuts, menus).
// It remembers the last action a window handed over and opens with that.
class MainWindowCommandBridge final : public QObject {
    Q_OBJECT
public:
    static MainWindowCommandBridge &shared();

    explicit MainWindowCommandBridge(QObject *parent = nullptr);

    // The main test: the main window's identifier, or failing that its title.
    static bool isMainDocumentWindow(const QWidget *window);

    // Raises every main window. Without one, opens it once with the given or
    // remembered action; requests made while that opening is in flight only
    // wait for it. Without any action and without a window, does nothing.
    void openMainDocumentWindow(const OpenWindowAction &environmentOpen = {});
    void registerOpenWindowAction(const OpenWindowAction &action);

    bool isOpeningMainWindow() const { return m_isOpeningMainWindow; }

    // How long the bridge waits for a requested window before it gives up.
    static constexpr int retryDelayMs = 350;

private:
    bool orderMainDocumentWindowsFront();

    OpenWindowAction m_lastOpenWindow;
    bool m_isOpeningMainWindow = false;
};
