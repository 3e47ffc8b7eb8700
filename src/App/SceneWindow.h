#pragma once

#include <QMainWindow>
#include <QString>

// A window of one of the application's scenes. Its scene id and value say
// which window it is: the value tells apart the windows of a scene that keeps
// one window per value, and is empty for a scene with a single window.
//
// Return or Enter that a control leaves unused presses the focused button.
// In a window whose scene acts as a dialog, it otherwise presses the default
// button near the keyboard, and Escape closes the window, as its Done button
// does. A field's Return is the field's own either way.
class SceneWindow : public QMainWindow {
    Q_OBJECT
public:
    SceneWindow(const QString &sceneID, const QString &value, QWidget *parent = nullptr);

    QString sceneID() const { return m_sceneID; }
    QString sceneValue() const { return m_value; }

    bool actsAsDialog() const { return m_actsAsDialog; }
    void setActsAsDialog(bool acts) { m_actsAsDialog = acts; }

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString m_sceneID;
    QString m_value;
    bool m_actsAsDialog = false;
};
