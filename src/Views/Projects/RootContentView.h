#pragma once

#include "Views/Window/MainWindowStores.h"

#include <QPointer>
#include <QWidget>

class ContentView;
class ProjectsBrowserView;
class QuillsteadUpdateBadge;
class QuillsteadUpdateChecker;

// The root of every main document window: the projects browser or the
// workspace of the open project, after the workspace store's presentation
// mode. Each time it comes on screen it asks for the once-per-run update
// check (just after the window's next paint), and shows the update badge while a newer build is offered; the
// first time it reopens the floating editors of the last session (once per
// run). It opens floating editors on
// the command bus, letting only one main window act on each post, goes back
// to the projects browser on request, and shows the load-protection alert
// when opening a project was stopped and the alert of a failed save.
class RootContentView final : public QWidget {
    Q_OBJECT
public:
    explicit RootContentView(MainWindowStores stores, QWidget *parent = nullptr);

    // The view shown now: a ContentView or a ProjectsBrowserView.
    QWidget *currentContent() const { return m_content; }
    ContentView *workspace() const;
    ProjectsBrowserView *projectsBrowser() const;
    // Present while the update manager has an offer.
    QuillsteadUpdateBadge *updateBadge() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void checkForUpdates();
    void reopenFloatingEditors();
    void showContentForMode();
    void installCommandHandlers();
    void presentLoadProtectionAlertIfNeeded();
    void presentDataRepairedAlertIfNeeded();
    void presentUnreadableRowsAlertIfNeeded();
    void presentSaveFailureAlertIfNeeded();
    void showUpdateBadgeIfNeeded();
    void placeUpdateBadge();

    MainWindowStores m_stores;
    QPointer<QWidget> m_content;
    QPointer<QuillsteadUpdateBadge> m_updateBadge;
    QPointer<QuillsteadUpdateChecker> m_updateChecker;
    bool m_appeared = false;
};
