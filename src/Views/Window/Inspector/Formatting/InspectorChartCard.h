#pragma once

#include "Models/Records/SelectedAttachmentInfo.h"

#include <QList>
#include <QWidget>

class AppState;
class InspectorSectionCard;
class QLabel;
class QLineEdit;

namespace InspectorControls {
class ColorWellButton;
class StepperRow;
} // namespace InspectorControls

// The cards of a selected chart: "Chart" (read-only type, title, caption),
// "Appearance" (background), "Item Colors" (one well per data point) and
// "Size". Each edit is one chart update post naming the chart by its id.
class InspectorChartCard final : public QWidget {
    Q_OBJECT
public:
    static QString kindDisplayName(QXChartKind kind);
    static QColor displayColor(const QXChartRGBAColor &color);

    explicit InspectorChartCard(const AppState *appState, QWidget *parent = nullptr);

    // A field being typed in keeps its text (the editor reports it trimmed);
    // it catches up when it loses the focus or another chart is shown.
    void refresh(const SelectedChartInfo &info);

    void postChartUpdate(const QUuid &chartID, const std::optional<QUuid> &pointID, const QString &key, const QVariant &value);

    QLineEdit *titleField() const { return m_title; }
    QLineEdit *captionField() const { return m_caption; }
    InspectorControls::ColorWellButton *backgroundWell() const { return m_background; }
    InspectorControls::StepperRow *widthRow() const { return m_width; }
    InspectorControls::StepperRow *heightRow() const { return m_height; }
    // The rows shown for the data points, in order.
    QList<QWidget *> itemRows() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct ItemRow {
        QWidget *row;
        QLabel *label;
        QLabel *value;
        InspectorControls::ColorWellButton *well;
    };
    ItemRow &itemRow(int index);
    void showFieldText(QLineEdit *field, const QString &text, bool chartChanged);

    const AppState *m_appState;
    SelectedChartInfo m_info;
    bool m_shown = false;
    QLabel *m_kind;
    QLineEdit *m_title;
    QLineEdit *m_caption;
    InspectorControls::ColorWellButton *m_background;
    InspectorSectionCard *m_itemCard;
    QList<ItemRow> m_items;
    InspectorControls::StepperRow *m_width;
    InspectorControls::StepperRow *m_height;
};
