#pragma once

#include "Views/Window/SidePanes/PaneBubbleButton.h"

// A rail bubble that starts an action: open a chooser, import a PDF.
class PaneLauncherBubble final : public PaneBubbleButton {
    Q_OBJECT
public:
    PaneLauncherBubble(const QString &title, const QString &iconSystemName, QWidget *parent = nullptr);

    Look look(bool hovering) const override;

private:
    QString m_iconSystemName;
};
