#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

// The surface of a side pane: the pane surface with its top corners rounded,
// glass at the pane's stored strength while glass is on for it, else a solid
// fill of its background colour (or the window material when that is off).
class SidePaneSurface : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 14;

    // `pane` names the preference keys: "binder" or "inspector".
    SidePaneSurface(const QString &pane, QWidget *parent = nullptr);

    // The solid look's colour: the pane's background, clamped, while it is on.
    std::optional<QColor> solidFallbackColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_pane;
};
