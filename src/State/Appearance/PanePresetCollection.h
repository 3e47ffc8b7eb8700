#pragma once

#include "PaneAppearancePreset.h"

#include "Platform/Result.h"

#include <QJsonObject>
#include <QList>

#include <optional>

// One pane's presets in display order, with the one applied last. The
// record itself does not tie `activeIndex` to the list's length: a workspace
// state read from a file drops one past the end (ProjectWorkspaceState), and
// readers check the bounds.
struct PanePresetCollection {
    std::optional<qint64> activeIndex;
    QList<PaneAppearancePreset> presets;

    bool operator==(const PanePresetCollection &other) const = default;

    // "activeIndex" is left out when absent; "presets" is required.
    QJsonObject toJson() const;
    static Result<PanePresetCollection> fromJson(const QJsonObject &object);
};
