#pragma once

#include "State/Rings/ColorRingPalette.h"

#include <QWidget>

class QVBoxLayout;
class SettingsColorWell;

// Edits the colour ring's palette: a preview laid out as the ring shows it,
// one colour well per swatch under "Row 1" and "Row 2", and "Reset to
// Defaults". The stored palette is read each time the section is shown; every
// change writes the whole palette and posts the palette-change notification.
class ColorRingPaletteSettingsSection final : public QWidget {
    Q_OBJECT
public:
    ColorRingPaletteSettingsSection(int perRow, ColorRingPalette initial, QWidget *parent = nullptr);

    const ColorRingPalette &palette() const { return m_palette; }

    // The stored palette, filled up to twelve and written back when short;
    // the default palette, with nothing written, when none is readable.
    void loadPalette();
    void savePalette();
    // Replaces swatch `index` with a picked colour and saves; an index outside
    // the palette changes nothing.
    void setSwatch(int index, const QColor &color);
    void resetToDefaults();

    // Whether a swatch's number is drawn in black (else white).
    static bool numberIsDark(const CodableRGBAColor &swatch);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    QWidget *colorPickerRow(int index, const QString &label);

    const int m_perRow;
    ColorRingPalette m_palette;
    QWidget *m_preview = nullptr;
    QList<SettingsColorWell *> m_wells;
    QVBoxLayout *m_firstRow = nullptr;
    QVBoxLayout *m_secondRow = nullptr;
};
