#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QVBoxLayout;

// One section of a settings pane: a heading (none for an empty title), its rows in a rounded group and
// an optional wrapped caption below. The section's object name is its search
// anchor ("settings-row-<pane>-<section>"), which the window scrolls to.
class SettingsSection final : public QWidget {
    Q_OBJECT
public:
    SettingsSection(const QString &title, const QString &anchor, QWidget *parent = nullptr);

    void addRow(QWidget *row);
    // The rows' group is announced by the heading; a section without one names it here.
    void setGroupName(const QString &name);
    void setFooter(const QString &text);
    QLabel *footer() const { return m_footer; }

private:
    QFrame *m_group = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_footer = nullptr;
};
