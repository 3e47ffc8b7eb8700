/*
 * Holds the palette the colour ring shows and moves it between the preference, a project's file
 * and the host's callbacks. Every palette change passes through setPalette, which signals only
 * real differences.
 */
#include "ColorRingController.h"

#include "Platform/UserDefaults.h"

ColorRingController::ColorRingController(QObject *parent)
    : PickerRingController(Qt::Key_K, closeOnSelectionKey, parent)
{
    // The result is not needed: on failure the member's initial default palette stays.
    loadPalette();
}

void ColorRingController::setPalette(const ColorRingPalette &palette)
{
    if (palette == m_palette)
        return;
    m_palette = palette;
    emit contentChanged();
}

QColor ColorRingController::colorOf(const CodableRGBAColor &swatch)
{
    return QColor::fromRgbF(float(swatch.red), float(swatch.green), float(swatch.blue), float(swatch.alpha));
}

std::optional<ColorRingPalette> ColorRingController::normalizedPalette(const QByteArray &data)
{
    return ColorRingPalette::normalizedPalette(data);
}

bool ColorRingController::loadPalette()
{
    const std::optional<QByteArray> stored = UserDefaults::standard().dataValue(ColorRingPalette::preferenceKey);
    if (!stored)
        return false;
    const std::optional<ColorRingPalette> palette = normalizedPalette(*stored);
    // An undecodable value leaves the shown palette untouched and lets reloadPalette try its next
    // source.
    if (!palette)
        return false;
    setPalette(*palette);
    return true;
}

void ColorRingController::savePalette()
{
    ColorRingPalette::storeInPreferences(m_palette.toJson());
}

void ColorRingController::reloadPalette(const std::optional<QString> &projectRootURL)
{
    // A readable preference wins, so the project file is not even opened.
    if (loadPalette())
        return;
    if (projectRootURL) {
        const std::optional<QByteArray> file = ColorRingPalette::readProjectFile(*projectRootURL);
        if (const std::optional<ColorRingPalette> palette = file ? normalizedPalette(*file) : std::nullopt) {
            setPalette(*palette);
            // From here on the preference holds this palette, so later reloads stop at the first
            // step, whichever project they name.
            savePalette();
            return;
        }
    }
    // Not saving keeps the preference free, so a later reload can still adopt a project's palette.
    setPalette(ColorRingPalette::defaultPalette());
}

void ColorRingController::applySlot(int index)
{
    if (onApplyColor)
        onApplyColor(colorOf(m_palette.swatches.at(index)));
}

void ColorRingController::requestReset()
{
    if (onResetDefault)
        onResetDefault();
}
