#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in order, wrapped into rows that fit the width, with
// columnSpacing between neighbours and rowSpacing between rows.
class TagFlowLayout final : public QLayout {
public:
    explicit TagFlowLayout(QWidget *parent = nullptr, int rowSpacing = 6, int columnSpacing = 6);
    ~TagFlowLayout() override;

    int rowSpacing() const { return m_rowSpacing; }
    int columnSpacing() const { return m_columnSpacing; }

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // The height the items take in `rect`; places them unless `measureOnly`.
    int arrange(const QRect &rect, bool measureOnly) const;

    QList<QLayoutItem *> m_items;
    int m_rowSpacing;
    int m_columnSpacing;
};
