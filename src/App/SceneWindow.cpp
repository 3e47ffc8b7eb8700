#include "SceneWindow.h"

SceneWindow::SceneWindow(const QString &sceneID, const QString &value, QWidget *parent)
    : QMainWindow(parent), m_sceneID(sceneID), m_value(value)
{
    setCentralWidget(new QWidget(this));
}
