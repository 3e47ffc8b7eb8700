#pragma once

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

// A row of equal tab buttons on a faint rounded track; the chosen one sits
// on a tinted rounded rectangle. Used for the primary tabs and any sub-tabs.
class InspectorTabPicker final : public QWidget {
    Q_OBJECT
public:
    InspectorTabPicker(const QStringList &labels, const QString &accessibleName, QWidget *parent = nullptr);

    int currentIndex() const;
    void setCurrentIndex(int index);
    QAbstractButton *button(int index) const;

signals:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QButtonGroup *m_group;
};

// The title row above the inspector: "Inspector" centred, with a divider
// along its bottom edge.
class InspectorChromeTitle final : public QWidget {
    Q_OBJECT
public:
    explicit InspectorChromeTitle(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
