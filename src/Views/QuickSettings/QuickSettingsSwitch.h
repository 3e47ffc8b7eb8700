#pragma once

#include <QAbstractButton>

// A labelled switch: the title at the leading edge, a small capsule switch
// at the trailing edge. Checkable; `clicked(bool)` carries a user's change,
// setChecked() only shows a value.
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
