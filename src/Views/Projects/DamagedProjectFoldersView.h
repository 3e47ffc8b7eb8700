#pragma once

#include <QPointer>
#include <QWidget>

class AppState;
class QScrollArea;
class QVBoxLayout;

// Under the project tiles: each folder of the library whose manifest does not
// read, with what is wrong and a button that shows it in the file manager.
// Hidden while there is none.
class DamagedProjectFoldersView final : public QWidget {
    Q_OBJECT
public:
    explicit DamagedProjectFoldersView(AppState *appState, QWidget *parent = nullptr);

private:
    void rebuild();

    QPointer<AppState> m_appState;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
};
