#pragma once

#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class SceneWindow;

// One window scene: how its windows are named, sized and built.
struct SceneDefinition {
    enum class Kind {
        SingleWindow, // at most one window
        WindowGroup,  // one window per distinct string value
    };

    QString id;
    QString title;
    Kind kind = Kind::SingleWindow;
    // Window groups: the value of a window opened without one. Without a
    // default, such a window gets a new UUID string.
    std::optional<QString> defaultValue;
    // The window's object name.
    QString windowIdentifier;
    // None: the window takes the size of its content.
    std::optional<QSize> defaultSize;
    // Builds the window for a value (empty for a single window).
    std::function<SceneWindow *(const QString &value)> makeWindow;
    // The window acts as a dialog: Escape closes it, as its Done button or
    // the close button does, and a Return no control takes presses its
    // default button. A document window's prominent buttons each belong to
    // one part of it and answer no Return from elsewhere.
    bool actsAsDialog = false;
};
