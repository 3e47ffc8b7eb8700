#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QListView>
#include <QString>

#include <optional>

// One clickable row of an inspector list (an annotation, a linked note):
// a dot or a symbol, a semibold title, a secondary detail and an optional
// "link" line, each cut to its number of lines.
struct InspectorListRow {
    QString id;
    // A filled 8 × 8 circle; the secondary colour when the colour is absent.
    bool showsDot = false;
    std::optional<QColor> dotColor;
    // A system symbol in place of the dot.
    QString leadingSymbol;
    QString title;
    int titleLines = 1;
    QString detail;
    int detailLines = 1;
    // Shown after the "link" symbol, on one line.
    QString linkTitle;

    bool operator==(const InspectorListRow &) const = default;
};

class InspectorRowListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { rowIDRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    // Resets the model only when the rows differ; true when it did.
    bool setRows(QList<InspectorListRow> rows);
    const QList<InspectorListRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<InspectorListRow> m_rows;
};

// The rows painted by one delegate, without a scroll bar of its own: the
// view is as tall as its rows at its width, so the inspector's scroll area
// scrolls it with the cards. Thousands of rows cost one model reset.
class InspectorRowListView final : public QListView {
    Q_OBJECT
public:
    explicit InspectorRowListView(const QString &accessibleName, QWidget *parent = nullptr);

    InspectorRowListModel *rowModel() const { return m_model; }
    void setRows(QList<InspectorListRow> rows);
    // The row's rectangle in viewport coordinates, for tests and menus.
    QRect rowRect(int row) const;

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static int rowHeight(const InspectorListRow &row, int width);
    // The height of one row at the view's width, measured once per rows and width.
    int cachedRowHeight(int row) const;

signals:
    void rowActivated(const QString &id);
    void rowContextMenuRequested(const QString &id, const QPoint &globalPos);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    InspectorRowListModel *m_model;
    // Row heights at m_cachedWidth; wrapping text is the costly part of a rebuild.
    void measure(int width) const;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
    mutable QList<int> m_rowHeights;
};
