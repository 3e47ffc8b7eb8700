#include "RootContentView.h"

#include "ProjectsBrowserView.h"
#include "WindowCommandDeduplicator.h"

#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserInteraction.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "Integrations/NetworkServices.h"
#include "State/Updates/QuillsteadUpdateChecker.h"
#include "Views/Window/ContentView.h"
#include "Views/Window/QuillsteadUpdateBadge.h"
#include "Views/Window/SceneIdentifiers.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

RootContentView::RootContentView(MainWindowStores stores, QWidget *parent) : QWidget(parent), m_stores(std::move(stores))
{
    assertMainThread();
    setObjectName(QStringLiteral("RootContentView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    showContentForMode();
    connect(m_stores.appState, &AppState::rootPresentationModeChanged, this, &RootContentView::showContentForMode);
    connect(m_stores.appState, &AppState::projectLoadProtectionAlertChanged, this,
            &RootContentView::presentLoadProtectionAlertIfNeeded, Qt::QueuedConnection);
    connect(m_stores.appState, &AppState::storeSaveFailureAlertChanged, this,
            &RootContentView::presentSaveFailureAlertIfNeeded, Qt::QueuedConnection);
    connect(m_stores.appState, &AppState::projectDataRepairedAlertChanged, this,
            &RootContentView::presentDataRepairedAlertIfNeeded, Qt::QueuedConnection);
    connect(m_stores.appState, &AppState::unreadableRowsAlertChanged, this,
            &RootContentView::presentUnreadableRowsAlertIfNeeded, Qt::QueuedConnection);
    installCommandHandlers();
}

ContentView *RootContentView::workspace() const
{
    return qobject_cast<ContentView *>(m_content);
}

ProjectsBrowserView *RootContentView::projectsBrowser() const
{
    return qobject_cast<ProjectsBrowserView *>(m_content);
}

QuillsteadUpdateBadge *RootContentView::updateBadge() const
{
    return m_updateBadge;
}

void RootContentView::showContentForMode()
{
    const bool editor = m_stores.appState->rootPresentationMode() == RootPresentationMode::editor;
    if (m_content && (editor ? workspace() != nullptr : projectsBrowser() != nullptr))
        return;
    // The keyboard of this window, when the view going away held it or
    // nothing did, goes to the browser's tiles; a project's note takes it itself.
    const QWidget *focus = QApplication::focusWidget();
    const bool hadKeyboard = focus ? m_content && m_content->isAncestorOf(focus) : isActiveWindow();
    // The view going away may be inside one of its own handlers (a sheet that
    // created a project), so it is released once that has returned.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    if (editor)
        m_content = new ContentView(m_stores, this);
    else
        m_content = new ProjectsBrowserView(m_stores.appState, m_stores.openWindow, this);
    layout()->addWidget(m_content);
    m_content->show();
    if (hadKeyboard && !editor)
        projectsBrowser()->projectGrid()->setFocus(Qt::OtherFocusReason);
    if (m_updateBadge)
        m_updateBadge->raise();
}

void RootContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Every main window asks; the feed is read once per run all the same.
    // Asked once the window has painted: the check loads the network and TLS
    // libraries, which the first frame does not need. The
    // floating editors of the last session wait for that frame too, so a
    // long text in one of them never keeps the main window from appearing.
    if (window())
        window()->installEventFilter(this);
    if (m_appeared)
        return;
    m_appeared = true;
    presentLoadProtectionAlertIfNeeded();
    presentDataRepairedAlertIfNeeded();
    presentUnreadableRowsAlertIfNeeded();
    presentSaveFailureAlertIfNeeded();
}

bool RootContentView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, &RootContentView::checkForUpdates);
        QTimer::singleShot(0, this, &RootContentView::reopenFloatingEditors);
    }
    return QWidget::eventFilter(watched, event);
}

void RootContentView::checkForUpdates()
{
    // Asking for the checker loads the network library, after the first frame.
    QuillsteadUpdateChecker *checker = m_stores.network ? m_stores.network->updateChecker() : nullptr;
    if (!checker)
        return;
    if (!m_updateChecker) {
        m_updateChecker = checker;
        connect(checker, &QuillsteadUpdateChecker::availableUpdateChanged, this, &RootContentView::showUpdateBadgeIfNeeded);
        showUpdateBadgeIfNeeded();
    }
    checker->checkForUpdatesOnceNetworkIsReady();
}

void RootContentView::reopenFloatingEditors()
{
    // Once per run, with the first main window that paints.
    if (!m_stores.openWindow)
        return;
    for (const QString &windowID : m_stores.appState->consumeRogueEditorRestoreIDs())
        m_stores.openWindow(SceneIdentifiers::rogueEditor, windowID);
}

void RootContentView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeUpdateBadge();
}

void RootContentView::showUpdateBadgeIfNeeded()
{
    const std::optional<QuillsteadAvailableUpdate> &update = m_updateChecker->availableUpdate();
    if (!update) {
        if (m_updateBadge)
            m_updateBadge->present(false);
        return;
    }
    if (!m_updateBadge) {
        m_updateBadge = new QuillsteadUpdateBadge(*update, this);
        m_updateBadge->setObjectName(QStringLiteral("QuillsteadUpdateBadge"));
        m_updateBadge->hide();
        connect(m_updateBadge, &QAbstractButton::clicked, m_updateChecker.data(),
                &QuillsteadUpdateChecker::openDownloadPage);
    }
    m_updateBadge->setUpdate(*update);
    placeUpdateBadge();
    m_updateBadge->raise();
    m_updateBadge->present(true);
}

// Over the content's top-trailing corner: the capsule 8 points down and 74 in.
void RootContentView::placeUpdateBadge()
{
    if (!m_updateBadge)
        return;
    const QRect capsule = m_updateBadge->capsuleRect();
    m_updateBadge->move(width() - 74 - capsule.right() - 1, 8 - capsule.top());
}

void RootContentView::installCommandHandlers()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(AppCommandEvents::showProjects, this,
                       [this](const Notification &) { m_stores.appState->presentProjectsBrowser(); });
    center.addObserver(AppCommandEvents::newProject, this, [this](const Notification &) {
        // One window asks for the name, as the browser's own tile does.
        if (!WindowCommandDeduplicator::claim(QStringLiteral("newProject"), WindowCommandDeduplicator::now()))
            return;
        m_stores.appState->presentProjectsBrowser();
        // The browser replaces the workspace once the store has said so.
        QMetaObject::invokeMethod(this, [this] {
            if (ProjectsBrowserView *browser = projectsBrowser())
                browser->presentCreateSheet();
        }, Qt::QueuedConnection);
    });
    center.addObserver(AppCommandEvents::openRogueEditor, this, [this](const Notification &) {
        if (!WindowCommandDeduplicator::claim(QStringLiteral("openRogueEditor"), WindowCommandDeduplicator::now()))
            return;
        if (m_stores.openWindow)
            m_stores.openWindow(SceneIdentifiers::rogueEditor, m_stores.appState->createRogueEditorWindowID());
    });
    center.addObserver(AppCommandEvents::openRogueEditorWithNote, this, [this](const Notification &notification) {
        const QVariant value = notification.userInfo.value(AppCommandEvents::UserInfoKey::noteID);
        // Only a UUID value names a note; its string form does not.
        if (value.metaType() != QMetaType::fromType<QUuid>())
            return;
        const QUuid noteID = value.toUuid();
        if (!WindowCommandDeduplicator::claim(QStringLiteral("openRogueEditorWithNote:") + JsonCodec::uuidString(noteID),
                                              WindowCommandDeduplicator::now()))
            return;
        if (m_stores.openWindow)
            m_stores.openWindow(SceneIdentifiers::rogueEditor, m_stores.appState->createRogueEditorWindowID(noteID));
    });
}

void RootContentView::presentLoadProtectionAlertIfNeeded()
{
    const std::optional<ProjectLoadProtectionAlert> alert = m_stores.appState->projectLoadProtectionAlert();
    if (!alert || !isVisible())
        return;
    UserInteraction::current().showAlert({alert->alertTitle(), alert->message(), UserInteraction::AlertStyle::Warning});
    // Dismissing the alert clears it.
    m_stores.appState->setProjectLoadProtectionAlert(std::nullopt);
}

void RootContentView::presentDataRepairedAlertIfNeeded()
{
    const std::optional<ProjectDataRepairedAlert> alert = m_stores.appState->projectDataRepairedAlert();
    if (!alert || !isVisible())
        return;
    // Taken before it shows, so every main window shows it once between them.
    m_stores.appState->setProjectDataRepairedAlert(std::nullopt);
    UserInteraction::current().showAlert(
        {QString::fromLatin1(ProjectDataRepairedAlert::title), alert->message(), UserInteraction::AlertStyle::Warning});
}

void RootContentView::presentUnreadableRowsAlertIfNeeded()
{
    const std::optional<UnreadableRowsAlert> alert = m_stores.appState->unreadableRowsAlert();
    if (!alert || !isVisible())
        return;
    // Taken before it shows, so every main window shows it once between them.
    m_stores.appState->setUnreadableRowsAlert(std::nullopt);
    UserInteraction::current().showAlert({alert->title(), alert->message(), UserInteraction::AlertStyle::Warning});
}

void RootContentView::presentSaveFailureAlertIfNeeded()
{
    const std::optional<StoreSaveFailureAlert> alert = m_stores.appState->storeSaveFailureAlert();
    if (!alert || !isVisible())
        return;
    // Taken before it shows: the alert's own event loop runs the retried
    // saves, and every main window looks for it too.
    m_stores.appState->setStoreSaveFailureAlert(std::nullopt);
    static bool showing = false;
    if (showing)
        return;
    showing = true;
    if (alert->cause == StoreSaveFailureAlert::Cause::storeDamaged) {
        UserInteraction::Question question;
        question.title = QString::fromLatin1(StoreSaveFailureAlert::title);
        question.message = alert->message();
        question.style = UserInteraction::AlertStyle::Warning;
        question.buttons = {QString::fromLatin1(StoreSaveFailureAlert::repairButton), QStringLiteral("Not Now")};
        if (UserInteraction::current().ask(question).button == 0)
            m_stores.appState->repairDamagedStore();
    } else {
        UserInteraction::current().showAlert(
            {QString::fromLatin1(StoreSaveFailureAlert::title), alert->message(), UserInteraction::AlertStyle::Warning});
    }
    showing = false;
}
