#pragma once

#include "QuickSettingsBinding.h"

#include "State/Appearance/CodableRGBAColor.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QSlider;
class QuickSettingsSwitch;
class SettingsColorWell;

// The material section of a pane's quick settings: the glass switch and
// strength, the background well, quick swatches and opacity, and the cursor
// colour. It reads and writes only through the bindings it is given, so its
// owner decides whether they reach the pane or a preset draft. Glass on
// disables the background controls; glass off disables the strength slider.
class PaneAppearanceControls final : public QWidget {
    Q_OBJECT
public:
    struct Bindings {
        QuickSettingsBinding<bool> quillEnabled;
        QuickSettingsBinding<double> quillStrength;
        QuickSettingsBinding<CodableRGBAColor> backgroundColor;
        // Absent: no cursor row.
        std::optional<QuickSettingsBinding<QColor>> cursorColor;
    };

    PaneAppearanceControls(Bindings bindings, QList<CodableRGBAColor> swatches, QWidget *parent = nullptr);

    // "Black", "White", "Neutral Gray", "Warm Tan", "Amber", then "Cool Blue".
    static QString swatchToolTip(qsizetype position);

    // Re-reads the bindings; the cursor row shows only when asked and bound.
    void refresh(const QString &title, bool showCursorRow);

    QLabel *titleLabel() const { return m_title; }
    QuickSettingsSwitch *glassSwitch() const { return m_glass; }
    QSlider *strengthSlider() const { return m_strength; }
    QLabel *strengthLabel() const { return m_strengthPercent; }
    SettingsColorWell *backgroundWell() const { return m_backgroundWell; }
    QWidget *swatchRow() const { return m_swatchRow; }
    QList<QAbstractButton *> swatchButtons() const { return m_swatches; }
    QSlider *opacitySlider() const { return m_opacity; }
    QLabel *opacityLabel() const { return m_opacityPercent; }
    // Null when no cursor binding was given.
    QWidget *cursorRow() const { return m_cursorRow; }
    SettingsColorWell *cursorWell() const { return m_cursorWell; }

signals:
    // After every write the user made.
    void edited();

private:
    void writeBackground(const CodableRGBAColor &color);

    Bindings m_bindings;
    QList<CodableRGBAColor> m_swatchColors;
    QLabel *m_title;
    QuickSettingsSwitch *m_glass;
    QSlider *m_strength;
    QLabel *m_strengthPercent;
    SettingsColorWell *m_backgroundWell;
    QWidget *m_swatchRow;
    QList<QAbstractButton *> m_swatches;
    QSlider *m_opacity;
    QLabel *m_opacityPercent;
    QWidget *m_cursorRow = nullptr;
    SettingsColorWell *m_cursorWell = nullptr;
};
