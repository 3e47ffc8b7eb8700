#pragma once

#include "App/SceneDefinition.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class SceneWindow;

// Opens the windows of the declared scenes: a single-window scene has at most
// one window, a window group one per value; asking again for an open window
// brings it forward. A closed window is destroyed and forgotten; the windows
// still open are destroyed with the registry.
class WindowRegistry final : public QObject {
    Q_OBJECT
public:
    explicit WindowRegistry(std::vector<SceneDefinition> scenes, QObject *parent = nullptr);
    ~WindowRegistry() override;

    // The window shown for the scene and value; none for an unknown scene id.
    SceneWindow *open(const QString &sceneID, const std::optional<QString> &value = std::nullopt);

    // The open window of a scene and value (empty for a single window), if any.
    SceneWindow *window(const QString &sceneID, const QString &value = {}) const;

private:
    const SceneDefinition *scene(const QString &sceneID) const;

    std::vector<SceneDefinition> m_scenes;
    // Scene id → value → window.
    QHash<QString, QHash<QString, QPointer<SceneWindow>>> m_windows;
};
