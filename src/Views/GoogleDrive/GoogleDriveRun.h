#pragma once

#include "Integrations/GoogleDrive/GoogleDriveError.h"
#include "Platform/UserInteraction.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AppState;
class ExportProgress;
class GoogleDriveAccount;
class GoogleDriveFiles;
class GoogleDriveProgressWindow;
class GoogleDriveTransfer;

// What every Drive workflow is handed.
struct GoogleDriveServices {
    QPointer<AppState> appState;
    QPointer<GoogleDriveAccount> oauth;
    QPointer<GoogleDriveFiles> client;
};

// One run of a Drive workflow on the main thread: it owns the progress window
// shown while it waits on the browser or the network, whose Cancel stops the
// current wait, and asks its questions application-modally. A run deletes
// itself when it finishes.
class GoogleDriveRun : public QObject {
    Q_OBJECT
public:
    GoogleDriveRun(GoogleDriveServices services, QObject *parent);
    ~GoogleDriveRun() override;

    // The information alert: the message, a blank line and the access sentence, with "OK".
    static void presentGoogleDriveShellAlert(const QString &title, const QString &message);

signals:
    void progressWindowShown(GoogleDriveProgressWindow *window);

protected:

    // A question run as every Drive alert is; the progress window steps aside first.
    UserInteraction::Answer ask(const UserInteraction::Question &question);
    void showShellAlert(const QString &title, const QString &message);

    // Progress while the user answers in the browser; Cancel ends that wait.
    void waitForBrowser(const QString &step);
    // Progress of one transfer; Cancel ends it.
    void follow(GoogleDriveTransfer *transfer, const QString &step, const QString &fileName);
    // Progress of work beside the main thread; Cancel cancels it.
    void follow(const std::shared_ptr<ExportProgress> &work, const QString &step, const QString &fileName);
    void hideProgress();
    // True once the user pressed Cancel in the progress window.
    bool cancelledByUser() const { return m_cancelledByUser; }

    // True when connected, signing in first when not. A failed sign-in is
    // reported here (silently when the user cancelled it).
    void ensureGoogleDriveConnection(std::function<void(bool connected)> done);

    void finish();

    // The handler, run only while this run still exists.
    template <typename Handler>
    auto guarded(Handler handler)
    {
        return [self = QPointer<GoogleDriveRun>(this), handler](auto &&...arguments) {
            if (self)
                handler(std::forward<decltype(arguments)>(arguments)...);
        };
    }

    GoogleDriveServices m_services;

private:
    void showProgress(const QString &step, const QString &fileName);

    QPointer<GoogleDriveProgressWindow> m_progress;
    std::function<void()> m_cancelCurrent;
    bool m_cancelledByUser = false;
};
