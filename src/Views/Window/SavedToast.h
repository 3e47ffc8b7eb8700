#pragma once

#include <QWidget>

// The "Saved" pill shown in the workspace's top-trailing corner after a
// manual save. It takes no clicks: they reach the panes below.
class SavedToast final : public QWidget {
    Q_OBJECT
public:
    explicit SavedToast(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont captionFont() const;
};
