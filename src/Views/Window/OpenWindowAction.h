#pragma once

#include <QString>

#include <functional>
#include <optional>

// Opens the window scene `sceneID`. A scene that keeps one window per value
// brings forward the window already showing `value` instead of opening another.
using OpenWindowAction = std::function<void(const QString &sceneID, const std::optional<QString> &value)>;
