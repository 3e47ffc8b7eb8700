#pragma once

#include "Views/Window/MainWindowStores.h"

#include <QPointer>
#include <QWidget>

class ContentView;
class ProjectsBrowserView;

// The root of every main document window: the projects browser or the
// workspace of the open project, after the workspace store's presentation
// mode. When the window first comes on screen it reopens the floating
// editors of the last session (once per run). It opens floating editors on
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

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showContentForMode();
    void installCommandHandlers();
    void presentLoadProtectionAlertIfNeeded();
    void presentSaveFailureAlertIfNeeded();

    MainWindowStores m_stores;
    QPointer<QWidget> m_content;
    bool m_appeared = false;
};
