#include "WindowRegistry.h"

#include "App/SceneWindow.h"
#include "Platform/MainThread.h"
#include "Platform/Widgets/ScreenFit.h"
#include "Platform/Widgets/WindowOrdering.h"
#include "Platform/Widgets/WindowPlacement.h"

#include <QUuid>

#include <utility>

WindowRegistry::WindowRegistry(std::vector<SceneDefinition> scenes, QObject *parent)
    : QObject(parent), m_scenes(std::move(scenes))
{
}

WindowRegistry::~WindowRegistry()
{
    // A window holds the stores its scene was made with, which go with the
    // registry's owner: left open, it would reach them once they are gone.
    const auto windows = std::exchange(m_windows, {});
    for (const auto &scene : windows) {
        for (const QPointer<SceneWindow> &window : scene)
            delete window.data();
    }
}

const SceneDefinition *WindowRegistry::scene(const QString &sceneID) const
{
    for (const SceneDefinition &definition : m_scenes) {
        if (definition.id == sceneID)
            return &definition;
    }
    return nullptr;
}

SceneWindow *WindowRegistry::open(const QString &sceneID, const std::optional<QString> &value)
{
    assertMainThread();
    const SceneDefinition *definition = scene(sceneID);
    if (!definition)
        return nullptr;

    QString key;
    if (definition->kind == SceneDefinition::Kind::WindowGroup) {
        if (value)
            key = *value;
        else if (definition->defaultValue)
            key = *definition->defaultValue;
        else
            key = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    }

    if (SceneWindow *existing = window(sceneID, key)) {
        WindowOrdering::makeKeyAndOrderFront(existing);
        return existing;
    }

    SceneWindow *created = definition->makeWindow(key);
    created->setAttribute(Qt::WA_DeleteOnClose);
    created->setObjectName(definition->windowIdentifier);
    created->setWindowTitle(definition->title);
    created->setActsAsDialog(definition->actsAsDialog);
    // A default meant for a desktop at 100 % can exceed a small or scaled
    // screen; the window then opens filling the room there is.
    if (definition->defaultSize)
        created->resize(ScreenFit::withinAvailableScreen(created, *definition->defaultSize));
    else
        created->adjustSize();
    WindowPlacement::placeAndKeepOnScreen(created);
    m_windows[sceneID].insert(key, created);
    connect(created, &QObject::destroyed, this, [this, sceneID, key] {
        auto scenes = m_windows.find(sceneID);
        if (scenes == m_windows.end())
            return;
        auto slot = scenes->find(key);
        if (slot != scenes->end() && slot->isNull())
            scenes->erase(slot);
    });
    WindowOrdering::makeKeyAndOrderFront(created);
    return created;
}

SceneWindow *WindowRegistry::window(const QString &sceneID, const QString &value) const
{
    const auto scenes = m_windows.constFind(sceneID);
    if (scenes == m_windows.constEnd())
        return nullptr;
    return scenes->value(value).data();
}
