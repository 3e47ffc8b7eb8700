#pragma once

#include <QObject>

class MainWindowCommandBridge;

// Answers the user reopening the running application (here: launching it a
// second time) by bringing the main window back or opening it.
class QuillsteadAppDelegate final : public QObject {
    Q_OBJECT
public:
    explicit QuillsteadAppDelegate(QObject *parent = nullptr);
    // Tests hand in their own bridge.
    QuillsteadAppDelegate(MainWindowCommandBridge &bridge, QObject *parent = nullptr);

    // Prefers a main window on screen, then any main window; opens one through
    // the bridge when there is none. Always true: the request is handled.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

private:
    MainWindowCommandBridge &m_bridge;
};
