#pragma once

#include <QAbstractButton>

// A labelled switch: the title at the leading edge, a small capsule switch
// at the trailing edge. Checkable; owners write on `toggled(bool)`, which a
// click, a key and the accessibility interface's toggle all send, and show a
// stored value with setChecked() under a signal blocker.
class QuickSettingsSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit QuickSettingsSwitch(const QString &title, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool hitButton(const QPoint &position) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF switchRect() const;
};
