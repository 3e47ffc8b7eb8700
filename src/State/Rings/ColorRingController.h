#pragma once

#include "ColorRingPalette.h"
#include "PickerRingController.h"

#include <QColor>

#include <functional>
#include <optional>

// The colour ring's state: the palette it shows and the keyboard picking of a
// swatch (digits choose a column, arrows move, Return applies, 0 and
// Backspace reset, Escape or Ctrl+Shift+K close). It never touches text: its
// host turns the callbacks into editor commands.
class ColorRingController final : public PickerRingController {
    Q_OBJECT
public:
    static inline const QString openSettingsNotification = QStringLiteral("Quillstead.ColorRing.OpenSettings");
    static inline const QString paletteDidChangeNotification = ColorRingPalette::didChangeNotification;
    static inline const QString closeOnSelectionKey = QStringLiteral("colorRing.closeOnSelection");

    // Starts with the default palette, then takes the stored one if it reads.
    explicit ColorRingController(QObject *parent = nullptr);

    const ColorRingPalette &palette() const { return m_palette; }
    void setPalette(const ColorRingPalette &palette);

    // The colour of a swatch as the editor takes it: its four components as read.
    static QColor colorOf(const CodableRGBAColor &swatch);

    std::function<void(const QColor &)> onApplyColor;
    std::function<void()> onResetDefault;

    // Decoded and filled up to twelve swatches; absent when it does not decode.
    static std::optional<ColorRingPalette> normalizedPalette(const QByteArray &data);
    // True when the preference holds a palette that decodes, now shown.
    bool loadPalette();
    void savePalette();
    // The preference's palette, else the project's palette file (which then
    // goes into the preference), else the default palette, left unsaved.
    void reloadPalette(const std::optional<QString> &projectRootURL);

protected:
    int slotCount() const override { return int(m_palette.swatches.size()); }
    void applySlot(int index) override;
    void requestReset() override;

private:
    ColorRingPalette m_palette = ColorRingPalette::defaultPalette();
};
