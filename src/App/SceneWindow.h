#pragma once

#include <QMainWindow>
#include <QString>

// A window of one of the application's scenes. Its scene id and value say
// which window it is: the value tells apart the windows of a scene that keeps
// one window per value, and is empty for a scene with a single window.
//
// The keys a control leaves unused act as in a dialog: Return or Enter
// presses the focused button, else the window's default button, and Escape
// closes a window whose scene says so, as its Done button does.
class SceneWindow : public QMainWindow {
    Q_OBJECT
public:
    SceneWindow(const QString &sceneID, const QString &value, QWidget *parent = nullptr);

    QString sceneID() const { return m_sceneID; }
    QString sceneValue() const { return m_value; }

    bool closesOnEscape() const { return m_closesOnEscape; }
    void setClosesOnEscape(bool closes) { m_closesOnEscape = closes; }

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString m_sceneID;
    QString m_value;
    bool m_closesOnEscape = false;
};
