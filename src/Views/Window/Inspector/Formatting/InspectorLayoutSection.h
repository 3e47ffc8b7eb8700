#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

class AppState;
class InspectorImageCards;
struct InspectorViewState;

namespace InspectorControls {
class ColorWellButton;
class StepperRow;
} // namespace InspectorControls

// One line spacing preset: its label on a faint tile, bold while the
// selection's spacing is within half a point of the preset.
class LineSpacingPresetButton final : public QAbstractButton {
    Q_OBJECT
public:
    LineSpacingPresetButton(const QString &label, double value, QWidget *parent = nullptr);

    double value() const { return m_value; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value;
    bool m_selected = false;
};

// The Layout sub-tab: the picture's "Text Wrap" card when one is selected,
// then line spacing with presets, paragraph spacing, indents with the tab
// width, and the paragraph background. One metric per post.
class InspectorLayoutSection final : public QWidget {
    Q_OBJECT
public:
    // Preset label and the extra points of line spacing it posts.
    struct Preset {
        QString label;
        double value;
    };
    static const QList<Preset> &lineSpacingPresets();
    // Whether a preset counts as chosen for the shown spacing.
    static bool presetSelected(double lineSpacing, double presetValue);
    // The tab width shown: the snapshot's, or the default interval where it has none.
    static double shownTabWidth(double defaultTabInterval);

    InspectorLayoutSection(const AppState *appState, InspectorViewState *state, InspectorImageCards *imageCards,
                           QWidget *parent = nullptr);

    void refresh();
    void postMetric(const QString &key, double value);
    void postParagraphBackgroundColor(const std::optional<QColor> &color);

    const QList<LineSpacingPresetButton *> &presetButtons() const { return m_presets; }
    InspectorControls::StepperRow *row(const QString &title) const;

private:
    const AppState *m_appState;
    InspectorViewState *m_state;
    InspectorImageCards *m_imageCards;
    QList<LineSpacingPresetButton *> m_presets;
    QList<InspectorControls::StepperRow *> m_rows;
    InspectorControls::ColorWellButton *m_background = nullptr;
};
