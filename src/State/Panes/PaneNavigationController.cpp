/*
 * Moves an index through a list of pane entries and signals the list and the index separately.
 * push, goBack and goForward go through setCurrentIndex, which stays silent when the index is
 * unchanged; reset writes both fields itself.
 */
#include "PaneNavigationController.h"

#include "Platform/MainThread.h"

QString paneHostName(PaneHostKind kind)
{
    switch (kind) {
    case PaneHostKind::binder:
        return QStringLiteral("Binder");
    case PaneHostKind::inspector:
        return QStringLiteral("Inspector");
    case PaneHostKind::editor:
        break;
    }
    return QStringLiteral("Editor");
}

PaneNavigationController::PaneNavigationController(QObject *parent) : QObject(parent) {}

void PaneNavigationController::push(const PaneNavigationEntry &entry)
{
    assertMainThread();
    // With four entries and index 1, entries 2 and 3 go and the new one becomes entry 2.
    m_history.erase(m_history.begin() + m_currentIndex + 1, m_history.end());
    m_history.append(entry);
    // Observers of this signal still see the old index, which is valid because its entry was kept.
    emit historyChanged();
    setCurrentIndex(m_history.size() - 1);
}

void PaneNavigationController::goBack()
{
    if (canGoBack())
        setCurrentIndex(m_currentIndex - 1);
}

void PaneNavigationController::goForward()
{
    if (canGoForward())
        setCurrentIndex(m_currentIndex + 1);
}

void PaneNavigationController::reset()
{
    assertMainThread();
    const bool historyChanges = m_history.size() != 1 || !m_history.first().isBase();
    const bool indexChanges = m_currentIndex != 0;
    m_history = {PaneNavigationEntry::base()};
    m_currentIndex = 0;
    // Both are in place before either signal, so no observer sees the old
    // index against the one-entry list.
    if (historyChanges)
        emit historyChanged();
    if (indexChanges)
        emit currentIndexChanged();
}

void PaneNavigationController::setCurrentIndex(qint64 index)
{
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    emit currentIndexChanged();
}
