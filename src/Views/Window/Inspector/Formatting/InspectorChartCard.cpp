/*
 * Shows the selected chart's type, texts, background, item colours and size, and turns each
 * control into a posted format command. Data comes in through refresh(), which stores the info in
 * m_info and fills the controls from it. Changes go out through postChartUpdate(), carrying the
 * chart's id and one changed value; the card never alters m_info itself, so a new value is kept
 * there only once refresh() brings it back. Item rows are created on demand and reused from chart
 * to chart.
 */
#include "InspectorChartCard.h"

#include "InspectorCommandPosts.h"
#include "InspectorControls.h"

#include "Platform/SemanticFont.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Window/Inspector/InspectorCards.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

namespace Key = EditorFormatNotifications::UserInfoKey;
using namespace InspectorControls;

QString pixels(double value)
{
    return wholeNumberString(value, QStringLiteral(" px"));
}

} // namespace

QString InspectorChartCard::kindDisplayName(QXChartKind kind)
{
    // There is no default case, so a compiler can warn when a new kind isn't handled here. A value
    // outside the enum gives an empty string.
    switch (kind) {
    case QXChartKind::bar:
        return QStringLiteral("Bar");
    case QXChartKind::line:
        return QStringLiteral("Line");
    case QXChartKind::pie:
        return QStringLiteral("Pie");
    case QXChartKind::donut:
        return QStringLiteral("Donut");
    }
    return {};
}

QColor InspectorChartCard::displayColor(const QXChartRGBAColor &color)
{
    const QXChartRGBAColor shown = color.normalized();
    return QColor::fromRgbF(float(shown.red), float(shown.green), float(shown.blue), float(shown.alpha));
}

InspectorChartCard::InspectorChartCard(const AppState *appState, QWidget *parent) : QWidget(parent), m_appState(appState)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    InspectorSectionCard *chart = InspectorCards::sectionCard(QStringLiteral("Chart"));
    QWidget *type = InspectorCards::metadataRow(QStringLiteral("Type"), QString());
    // Found by object name inside the row. The name must stay in step with the one metadataRow()
    // gives its label, as refresh() uses this pointer without a null check.
    m_kind = type->findChild<QLabel *>(QStringLiteral("metadataValue"));
    chart->addBlock(type);
    // Builds a label and a field, and ties the field to one key. It listens to textEdited, which
    // fires for the user's typing but not for setText(), so filling the field from refresh() posts
    // nothing back.
    const auto textField = [this, chart](const QString &title, const QString &key) {
        chart->addBlock(rowLabel(title));
        auto *field = new QLineEdit;
        field->setPlaceholderText(title);
        // The chart dialog has fields of the same titles: these say they are the card's.
        field->setAccessibleName(QStringLiteral("Chart ") + title.toLower());
        field->installEventFilter(this);
        // Every change posts the whole text; the chart id is the one shown while typing.
        connect(field, &QLineEdit::textEdited, this,
                [this, key](const QString &text) { postChartUpdate(m_info.chartID, std::nullopt, key, text); });
        chart->addBlock(field);
        return field;
    };
    m_title = textField(QStringLiteral("Title"), Key::chartTitle);
    m_caption = textField(QStringLiteral("Caption"), Key::chartCaption);
    layout->addWidget(chart);

    InspectorSectionCard *appearance = InspectorCards::sectionCard(QStringLiteral("Appearance"));
    appearance->addBlock(rowLabel(QStringLiteral("Background")));
    auto *backgroundRow = new QWidget;
    QHBoxLayout *backgroundLayout = controlRow(backgroundRow);
    m_background = new ColorWellButton(QStringLiteral("Background Color"), backgroundRow);
    connect(m_background, &QAbstractButton::clicked, this, [this] {
        // The id is fixed when the panel opens, so a colour picked after another chart has been
        // selected still goes to the chart it was opened for.
        const QUuid chartID = m_info.chartID;
        presentColorPanel(this, displayColor(m_info.backgroundColor), [this, chartID](const QColor &color) {
            postChartUpdate(chartID, std::nullopt, Key::chartBackgroundColor, color);
        });
    });
    QAbstractButton *clear = textButton(QStringLiteral("Clear"));
    clear->setAccessibleName(QStringLiteral("Clear Background"));
    // Clearing posts a colour with alpha 0 instead of a separate command; refresh() recognises it
    // by its alpha.
    connect(clear, &QAbstractButton::clicked, this, [this] {
        postChartUpdate(m_info.chartID, std::nullopt, Key::chartBackgroundColor, QColor(Qt::transparent));
    });
    backgroundLayout->addWidget(m_background);
    backgroundLayout->addWidget(clear);
    appearance->addBlock(backgroundRow);
    layout->addWidget(appearance);

    InspectorSectionCard *items = InspectorCards::sectionCard(QStringLiteral("Item Colors"));
    // Starts without item rows; itemRow() adds them as charts with data points are shown.
    m_itemCard = items;
    layout->addWidget(items);

    InspectorSectionCard *size = InspectorCards::sectionCard(QStringLiteral("Size"));
    m_width = new StepperRow(QStringLiteral("Width"), 220, 760, 8, pixels);
    m_height = new StepperRow(QStringLiteral("Height"), 180, 560, 8, pixels);
    connect(m_width, &StepperRow::valueRequested, this,
            [this](double width) { postChartUpdate(m_info.chartID, std::nullopt, Key::chartWidth, width); });
    connect(m_height, &StepperRow::valueRequested, this,
            [this](double height) { postChartUpdate(m_info.chartID, std::nullopt, Key::chartHeight, height); });
    size->addBlock(m_width);
    size->addBlock(m_height);
    layout->addWidget(size);
    layout->addStretch(1);
}

// Creates rows until the index exists: with 3 rows, asking for index 4 adds rows 3 and 4. Rows are
// never removed. The returned reference is good only until the next call, since appending can move
// the list's storage.
InspectorChartCard::ItemRow &InspectorChartCard::itemRow(int index)
{
    while (m_items.size() <= index) {
        ItemRow item;
        item.row = new QWidget;
        item.row->setObjectName(QStringLiteral("chartItemRow"));
        auto *layout = new QHBoxLayout(item.row);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->setSpacing(10);
        item.label = InspectorCards::label(QString(), SemanticFont::Role::caption);
        item.value = InspectorCards::label(QString(), SemanticFont::Role::caption2, InspectorCards::Tone::secondary);
        // A value the chart accepts can print longer than the card is wide.
        item.value->setMaximumWidth(120);
        item.well = new ColorWellButton(QString(), item.row);
        layout->addWidget(item.label);
        layout->addStretch(1);
        layout->addSpacing(8);
        layout->addWidget(item.value);
        layout->addWidget(item.well);
        // The list's size before the append is this row's own index. The handler keeps the index
        // and not a data point, because the same row serves other points after each refresh.
        const int position = int(m_items.size());
        connect(item.well, &QAbstractButton::clicked, this, [this, position] {
            // Rows can outnumber the points of the current chart, so the index is checked before
            // it is used.
            if (position >= m_info.dataPoints.size())
                return;
            // Copied, because refresh() may replace m_info while the colour panel is still open;
            // the colour then still goes to the point that was clicked.
            const SelectedChartDataPointInfo point = m_info.dataPoints.at(position);
            const QUuid chartID = m_info.chartID;
            presentColorPanel(this, displayColor(point.color), [this, chartID, point](const QColor &color) {
                postChartUpdate(chartID, point.id, Key::chartPointColor, color);
            });
        });
        m_itemCard->addBlock(item.row);
        m_items.append(item);
    }
    return m_items[index];
}

// Leaves out the spare rows: after a chart with 5 points, one with 3 returns only the first 3.
QList<QWidget *> InspectorChartCard::itemRows() const
{
    QList<QWidget *> rows;
    for (int i = 0; i < m_info.dataPoints.size() && i < m_items.size(); ++i)
        rows.append(m_items.at(i).row);
    return rows;
}

void InspectorChartCard::refresh(const SelectedChartInfo &info)
{
    // Must be worked out before m_info is overwritten below, or the ids would always match. The
    // first refresh counts as a change whatever the id.
    const bool chartChanged = !m_shown || info.chartID != m_info.chartID;
    m_shown = true;
    m_info = info;
    m_kind->setText(kindDisplayName(info.kind));
    showFieldText(m_title, info.title, chartChanged);
    showFieldText(m_caption, info.caption, chartChanged);
    // An alpha of 0.001 or less counts as no background, which covers the transparent colour
    // posted by the Clear button.
    m_background->setFill(displayColor(info.backgroundColor), info.backgroundColor.alpha <= 0.001);
    for (int i = 0; i < info.dataPoints.size(); ++i) {
        const SelectedChartDataPointInfo &point = info.dataPoints.at(i);
        ItemRow &item = itemRow(i);
        const QString label = point.label.isEmpty() ? QStringLiteral("Item %1").arg(i + 1) : point.label;
        item.label->setText(label);
        item.value->setText(fontSizeString(point.value));
        item.value->setToolTip(item.value->text());
        item.well->setFill(displayColor(point.color), false);
        item.well->setAccessibleName(label + QStringLiteral(" Color"));
        // The row may have been hidden while a chart with fewer points was shown.
        item.row->show();
    }
    // Going from 5 points to 3 hides rows 3 and 4 and keeps them for a later, larger chart.
    for (qsizetype i = info.dataPoints.size(); i < m_items.size(); ++i)
        m_items.at(i).row->hide();
    m_width->setValue(info.width);
    m_height->setValue(info.height);
}

// With chartChanged true the text is replaced even in a focused field; otherwise text typed for
// the previous chart would stay on show for the new one.
void InspectorChartCard::showFieldText(QLineEdit *field, const QString &text, bool chartChanged)
{
    // Refilling a focused field from the editor's trimmed value would eat a
    // space typed at the end, so the field keeps what is being typed.
    if (field->hasFocus() && !chartChanged)
        return;
    // setText() moves the cursor to the end and clears the undo history, so it is skipped when the
    // text is already right.
    if (field->text() != text)
        field->setText(text);
}

// Makes up for the refills skipped while a field had the focus: on leaving, it takes the last text
// refresh() received. Passing true bypasses the focus check. The event is then handed on, so the
// field still handles its own loss of focus.
bool InspectorChartCard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && m_shown) {
        if (watched == m_title)
            showFieldText(m_title, m_info.title, true);
        else if (watched == m_caption)
            showFieldText(m_caption, m_info.caption, true);
    }
    return QWidget::eventFilter(watched, event);
}

// Sends the chart id and exactly one changed value under its key. A point id is added only for an
// item's colour; without one the change concerns the chart as a whole.
void InspectorChartCard::postChartUpdate(const QUuid &chartID, const std::optional<QUuid> &pointID, const QString &key,
                                         const QVariant &value)
{
    QVariantMap userInfo{{Key::chartID, QVariant::fromValue(chartID)}};
    if (pointID)
        userInfo.insert(Key::chartPointID, QVariant::fromValue(*pointID));
    userInfo.insert(key, value);
    InspectorCommandPosts::postFormat(m_appState, EditorFormatNotifications::updateSelectedChart, userInfo);
}
