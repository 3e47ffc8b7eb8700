#pragma once

#include "PaneNavigationEntry.h"

#include <QList>
#include <QObject>

// The in-memory back/forward history of one side pane, oldest first, like a
// browser tab's. It always holds at least the base entry, and the current
// index always names one of its entries. Nothing of it is saved.
class PaneNavigationController final : public QObject {
    Q_OBJECT
public:
    explicit PaneNavigationController(QObject *parent = nullptr);

    const QList<PaneNavigationEntry> &history() const { return m_history; }
    qint64 currentIndex() const { return m_currentIndex; }
    const PaneNavigationEntry &currentEntry() const { return m_history.at(m_currentIndex); }
    bool canGoBack() const { return m_currentIndex >= 1; }
    bool canGoForward() const { return m_currentIndex + 1 < m_history.size(); }

    // Drops every entry after the current one, appends the entry (even one
    // equal to the current entry) and makes it current.
    void push(const PaneNavigationEntry &entry);
    // One step back or forward; nothing at either end.
    void goBack();
    void goForward();
    // Back to [base] at index 0, both written before anyone is told.
    void reset();

signals:
    void historyChanged();
    void currentIndexChanged();

private:
    void setCurrentIndex(qint64 index);

    QList<PaneNavigationEntry> m_history{PaneNavigationEntry::base()};
    qint64 m_currentIndex = 0;
};
