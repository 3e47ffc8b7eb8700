#pragma once

#include <QString>
#include <QWidget>

// The surface of a side pane: the glass at the pane's stored strength while
// the glass is on for it, else its background colour when that is on.
class SidePaneSurface : public QWidget {
    Q_OBJECT
public:
    // `pane` names the preference keys: "binder" or "inspector".
    SidePaneSurface(const QString &pane, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_pane;
};
