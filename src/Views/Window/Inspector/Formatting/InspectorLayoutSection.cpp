/*
 * Builds a column of paragraph controls and keeps it in step with the editor's selection. Changes
 * flow outward: a stepper, preset or colour control calls postMetric or
 * postParagraphBackgroundColor, which hand a key and a value to InspectorCommandPosts and do not
 * touch the controls themselves. Values flow back through refresh, which reads the shared
 * InspectorViewState snapshot and rewrites the controls. The stepper rows are filled by position,
 * so the order in which the constructor adds them and the order of values in refresh belong
 * together.
 */
#include "InspectorLayoutSection.h"

#include "InspectorCommandPosts.h"
#include "InspectorControls.h"
#include "InspectorImageCards.h"

#include "Platform/SemanticFont.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Window/Inspector/InspectorCards.h"
#include "Views/Window/Inspector/InspectorViewState.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace {

namespace Key = EditorFormatNotifications::UserInfoKey;
using namespace InspectorControls;

QString points(double value)
{
    return wholeNumberString(value, QStringLiteral(" pt"));
}

} // namespace

LineSpacingPresetButton::LineSpacingPresetButton(const QString &label, double value, QWidget *parent)
    : QAbstractButton(parent), m_value(value)
{
    setText(label);
    setAccessibleName(QStringLiteral("Line Spacing ") + label);
    setToolTip(accessibleName());
    setFixedHeight(22);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

// Returns early when nothing changes, because refresh calls this on all the presets whenever it
// runs and a repaint is only needed on a switch.
void LineSpacingPresetButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

// Measured in the widget's own font, although paintEvent draws the text at 10/13 of that size.
QSize LineSpacingPresetButton::sizeHint() const
{
    return {QFontMetrics(font()).horizontalAdvance(text()) + 12, 22};
}

void LineSpacingPresetButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 5, 5);
    painter.fillPath(shape, InspectorCards::paneOverlay(palette(), m_selected ? 0.1 : 0.04));
    QFont label = font();
    // With a 13 point widget font the label is drawn at 10 points. The scaling is done on a copy,
    // so the widget's font, and with it sizeHint, stays as it was.
    label.setPointSizeF(label.pointSizeF() * 10.0 / 13.0);
    label.setBold(m_selected);
    painter.setFont(label);
    painter.setPen(InspectorCards::toneColor(palette(), m_selected ? InspectorCards::Tone::primary : InspectorCards::Tone::secondary));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

const QList<InspectorLayoutSection::Preset> &InspectorLayoutSection::lineSpacingPresets()
{
    // The values are not multiples of the label: "1.0" posts 0 and "1.5" posts 8. The list is a
    // function static, so the returned reference stays valid.
    static const QList<Preset> presets{{QStringLiteral("1.0"), 0}, {QStringLiteral("1.15"), 2.4},
                                       {QStringLiteral("1.5"), 8}, {QStringLiteral("2.0"), 16}};
    return presets;
}

// A spacing of 2.0 is 0.4 away from 2.4 and so marks "1.15". The bound is strict: 8.5 is exactly
// 0.5 from 8 and marks nothing. The presets lie at least 2.4 apart, so no spacing can mark two of
// them.
bool InspectorLayoutSection::presetSelected(double lineSpacing, double presetValue)
{
    return std::abs(lineSpacing - presetValue) < 0.5;
}

// Zero or a negative interval counts as "none set": 36 is shown as 36, while 0 gives Qt's own tab
// stop distance, read from a temporary document on the first call and kept.
double InspectorLayoutSection::shownTabWidth(double defaultTabInterval)
{
    // A paragraph without its own interval gets the text layout's tab stops.
    static const double layoutTabStops = QTextDocument().defaultTextOption().tabStopDistance();
    return defaultTabInterval > 0 ? defaultTabInterval : layoutTabStops;
}

InspectorLayoutSection::InspectorLayoutSection(const AppState *appState, InspectorViewState *state,
                                               InspectorImageCards *imageCards, QWidget *parent)
    : QWidget(parent), m_appState(appState), m_state(state), m_imageCards(imageCards)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // The picture's card goes in first so that it stands above the paragraph cards; whether it is
    // visible is decided by the update call in refresh.
    layout->addWidget(imageCards->layoutCard());

    // Title, range, step, key; "Right" shows the tail indent's magnitude and posts it negated.
    struct Metric {
        QString title;
        double lower;
        double upper;
        double step;
        QString key;
    };
    // Appends to m_rows in call order, which refresh relies on to match rows with values. A new
    // metric needs its value at the same position there.
    const auto addRows = [this](InspectorSectionCard *card, const QList<Metric> &metrics) {
        for (const Metric &metric : metrics) {
            auto *row = new StepperRow(metric.title, metric.lower, metric.upper, metric.step, points);
            // Key and sign are copied for the handler, since the metric list is gone by the time a
            // signal arrives.
            const QString key = metric.key;
            const bool negate = metric.title == u"Right";
            connect(row, &StepperRow::valueRequested, this,
                    [this, key, negate](double value) { postMetric(key, negate ? -value : value); });
            m_rows.append(row);
            card->addBlock(row);
        }
    };

    InspectorSectionCard *line = InspectorCards::sectionCard(QStringLiteral("Line Spacing"));
    addRows(line, {{QStringLiteral("Spacing"), 0, 40, 1, Key::lineSpacing}});
    auto *presetRow = new QWidget;
    QHBoxLayout *presetLayout = controlRow(presetRow, 4);
    // Clears the row's alignment, so that the layout may take the full width and the equal stretch
    // factors share it among the presets.
    presetLayout->setAlignment(Qt::Alignment());
    for (const Preset &preset : lineSpacingPresets()) {
        auto *button = new LineSpacingPresetButton(preset.label, preset.value, presetRow);
        const double value = preset.value;
        connect(button, &QAbstractButton::clicked, this, [this, value] { postMetric(Key::lineSpacing, value); });
        presetLayout->addWidget(button, 1);
        m_presets.append(button);
    }
    line->addBlock(presetRow);
    layout->addWidget(line);

    InspectorSectionCard *spacing = InspectorCards::sectionCard(QStringLiteral("Paragraph Spacing"));
    addRows(spacing, {{QStringLiteral("Before"), 0, 60, 2, Key::paragraphSpacingBefore},
                      {QStringLiteral("After"), 0, 60, 2, Key::paragraphSpacingAfter}});
    layout->addWidget(spacing);

    InspectorSectionCard *indents = InspectorCards::sectionCard(QStringLiteral("Indents"));
    // The first line is the one indent that may go below zero, which lets it start left of the
    // rest of the paragraph.
    addRows(indents, {{QStringLiteral("First Line"), -120, 240, 4, Key::firstLineHeadIndent},
                      {QStringLiteral("Left"), 0, 240, 4, Key::headIndent},
                      {QStringLiteral("Right"), 0, 240, 4, Key::tailIndent},
                      {QStringLiteral("Tab Width"), 12, 96, 2, Key::defaultTabInterval}});
    layout->addWidget(indents);

    InspectorSectionCard *background = InspectorCards::sectionCard(QStringLiteral("Paragraph Background"));
    auto *backgroundRow = new QWidget;
    QHBoxLayout *backgroundLayout = controlRow(backgroundRow);
    m_background = new ColorWellButton(QStringLiteral("Paragraph Background Color"), backgroundRow);
    connect(m_background, &QAbstractButton::clicked, this, [this] {
        // Read when clicked, not when built, so the panel opens on the current paragraph's colour,
        // or on the window colour where there is none.
        const QColor start = m_state->snapshot.paragraphBackgroundColor.value_or(QApplication::palette().color(QPalette::Window));
        presentColorPanel(this, start, [this](const QColor &color) { postParagraphBackgroundColor(color); });
    });
    QAbstractButton *clear = textButton(QStringLiteral("Clear"));
    clear->setAccessibleName(QStringLiteral("Clear Paragraph Background"));
    connect(clear, &QAbstractButton::clicked, this, [this] { postParagraphBackgroundColor(std::nullopt); });
    backgroundLayout->addWidget(m_background);
    backgroundLayout->addWidget(clear);
    background->addBlock(backgroundRow);
    layout->addWidget(background);
}

// Compares accessible names, so the title must match exactly, as in "Tab Width". An unknown title
// gives nullptr.
InspectorControls::StepperRow *InspectorLayoutSection::row(const QString &title) const
{
    for (StepperRow *candidate : m_rows) {
        if (candidate->accessibleName() == title)
            return candidate;
    }
    return nullptr;
}

void InspectorLayoutSection::refresh()
{
    const EditorSelectionSnapshot &snapshot = m_state->snapshot;
    m_imageCards->update(snapshot.selectedImage);
    // Seven values for the seven rows, in the order the constructor added them: one for line
    // spacing, two for paragraph spacing, four for indents. The tail indent loses its sign here:
    // -24 in the snapshot shows as 24 under "Right", and posting 24 from that row sends -24 again.
    const double shown[] = {snapshot.lineSpacing,         snapshot.paragraphSpacingBefore, snapshot.paragraphSpacingAfter,
                            snapshot.firstLineHeadIndent, snapshot.headIndent,             std::abs(snapshot.tailIndent),
                            shownTabWidth(snapshot.defaultTabInterval)};
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows.at(i)->setValue(shown[i]);
    for (LineSpacingPresetButton *button : m_presets)
        button->setSelected(presetSelected(snapshot.lineSpacing, button->value()));
    const std::optional<QColor> &background = snapshot.paragraphBackgroundColor;
    m_background->setFill(background.value_or(QColor(Qt::transparent)), !background.has_value());
}

// Sends the value as given. The sign change for "Right" happens in that row's handler, so a direct
// caller must pass a tail indent already negated.
void InspectorLayoutSection::postMetric(const QString &key, double value)
{
    InspectorCommandPosts::postFormat(m_appState, EditorFormatNotifications::setParagraphMetrics, {{key, value}});
}

void InspectorLayoutSection::postParagraphBackgroundColor(const std::optional<QColor> &color)
{
    // Clearing is a null value under the key, never a missing key.
    InspectorCommandPosts::postFormat(m_appState, EditorFormatNotifications::setParagraphBackgroundColor,
                                      {{Key::paragraphBackgroundColor, color ? QVariant(*color) : EditorFormatNotifications::nullValue()}});
}
