/*
 * Turns the stored appearance settings and the caller's palette into the colours the pane paints
 * with. Nothing is cached, so a changed setting shows at the next repaint. The functions build on
 * one another: the desk falls back to the canvas outside page view, and the text colour is tested
 * against the surface composited from paper or canvas, so changing one background can also change
 * the text and caret.
 */
#include "EditorPaneCanvas.h"

#include "EditorPaneSettings.h"

#include "Utilities/Painting/ColorContrast.h"

#include <algorithm>

using namespace EditorPaneSettings;

namespace EditorPaneCanvas {

namespace {

bool editorGlassOn()
{
    return boolValue(quillEnabled) && boolValue(quillEditor);
}

} // namespace

QColor fallbackEditorCanvasColor(const QPalette &palette)
{
    // Rescales the opacity from 0.05–1 to 0–1. A setting of 0.07 gives about 0.02 and keeps the
    // opaque base; 0.10 gives about 0.05 and turns the canvas clear.
    const double t = std::clamp((doubleValue(quillOpacity) - 0.05) / 0.95, 0.0, 1.0);
    if (editorGlassOn() && t >= 0.03)
        return Qt::transparent;
    return palette.color(QPalette::Base);
}

QColor editorCanvasBackground(bool teleprompterMode, const QPalette &palette)
{
    // Teleprompter dimming comes first, overriding even a custom background.
    if (teleprompterMode)
        return QColor::fromRgbF(0, 0, 0, 0.4f);
    if (colorEnabled(editorBackground))
        return clampedColor(editorBackground);
    return fallbackEditorCanvasColor(palette);
}

QColor textSurfaceColor(const QPalette &palette)
{
    const QColor window = ColorContrast::composited(glassColor(palette, 1.0), palette.color(QPalette::Window));
    if (boolValue(pageViewEnabled))
        return ColorContrast::composited(pagePaperBackground(), window);
    return ColorContrast::composited(editorCanvasBackground(false, palette), window);
}

QColor typingColor(const QPalette &palette)
{
    // A theme's colour meant for another surface (light text on a white page) gives way.
    const QColor own = palette.color(QPalette::Text);
    // With no custom colour both candidates are the palette's.
    return ColorContrast::firstReadable({colorEnabled(editorText) ? clampedColor(editorText) : own, own},
                                        textSurfaceColor(palette));
}

QColor cursorColor(const QPalette &palette)
{
    if (colorEnabled(editorCursor))
        return clampedColor(editorCursor);
    return typingColor(palette);
}

QColor deskBackgroundColor(bool teleprompterMode, const QPalette &palette)
{
    // In page view the teleprompter flag has no effect on the desk.
    if (!boolValue(pageViewEnabled))
        return editorCanvasBackground(teleprompterMode, palette);
    if (colorEnabled(pageBorderBackground))
        return clampedColor(pageBorderBackground);
    if (editorGlassOn())
        return QColor::fromRgbF(0.15f, 0.15f, 0.17f, 0.4f);
    return QColor::fromRgbF(0.22f, 0.22f, 0.24f, 1.0f);
}

double deskGlassOpacity()
{
    // Zero is a valid opacity, so -1 marks no glass; EditorNoteSurface paints the layer for values
    // from 0 up.
    if (!boolValue(pageViewEnabled) || !boolValue(pageBorderQuillEnabled) || !editorGlassOn())
        return -1.0;
    return glassOpacity(doubleValue(pageBorderQuillStrength));
}

QColor pagePaperBackground()
{
    // Qualified because the bare name here means this function, not the setting.
    const bool enabled = colorEnabled(EditorPaneSettings::pagePaperBackground);
    QColor base = Qt::white;
    if (enabled) {
        const QColor stored = clampedColor(EditorPaneSettings::pagePaperBackground);
        base = QColor::fromRgbF(stored.redF(), stored.greenF(), stored.blueF(), 1.0f);
    }
    const double storedAlpha = doubleValue(EditorPaneSettings::pagePaperBackground + QStringLiteral(".alpha"));
    double alpha = enabled ? storedAlpha : 1.0;
    // Without a custom paper colour, glass at opacity 0.6 gives white at 0.6; without glass the
    // white stays opaque.
    if (editorGlassOn() && boolValue(pagePaperQuillEnabled))
        alpha = enabled ? storedAlpha : doubleValue(quillOpacity);
    base.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return base;
}

bool hasPagePaperGlass()
{
    return boolValue(pageViewEnabled) && editorGlassOn() && boolValue(pagePaperQuillEnabled);
}

QColor glassColor(const QPalette &palette, double opacity)
{
    QColor glass = palette.color(QPalette::Window).lighter(104);
    glass.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return glass;
}

} // namespace EditorPaneCanvas
