#pragma once

#include <QObject>

// The application's one will-terminate step. Quit runs it before it closes
// any window, and the session manager's save request and the toolkit's
// aboutToQuit run it too; only the first run of a quit announces it. When a
// window refuses to close and the quit is abandoned, the step is undone and
// announced as abandoned. Main thread only.
class ApplicationTermination final : public QObject {
    Q_OBJECT
public:
    static ApplicationTermination &shared();

    bool isTerminating() const { return m_terminating; }

    // Announces willTerminate() unless this quit already did.
    void run();
    // The quit did not happen: the next run announces again.
    void abandon();

    // Work left running on another thread that nothing waits for (a render
    // poppler does not stop). Any thread.
    static void detachedWorkStarted();
    static void detachedWorkEnded();
    static int detachedWork();
    // Last in main: while detached work runs, ends the process with the code
    // at once, as static destructors would free what that work still uses.
    static void exitIfWorkRemains(int code);

signals:
    // Everything that must be on disk before the windows close saves now.
    void willTerminate();
    void abandoned();

private:
    explicit ApplicationTermination(QObject *parent = nullptr);

    bool m_terminating = false;
};
