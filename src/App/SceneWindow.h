#pragma once

#include <QMainWindow>
#include <QString>

// A window of one of the application's scenes. Its scene id and value say
// which window it is: the value tells apart the windows of a scene that keeps
// one window per value, and is empty for a scene with a single window.
class SceneWindow : public QMainWindow {
    Q_OBJECT
public:
    SceneWindow(const QString &sceneID, const QString &value, QWidget *parent = nullptr);

    QString sceneID() const { return m_sceneID; }
    QString sceneValue() const { return m_value; }

private:
    QString m_sceneID;
    QString m_value;
};
