#pragma once

#include <QWidget>

// The binder icons section's content: a caption and the button that opens the
// icons-and-titles window over the command bus.
class BinderSettingsViews final : public QWidget {
    Q_OBJECT
public:
    explicit BinderSettingsViews(QWidget *parent = nullptr);
};
