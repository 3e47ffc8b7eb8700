/*
 * Takes a snapshot of the appearance preferences and works out from it what lies behind the
 * toolbar and which colour the editor chrome's text gets. current() reads the store once into
 * plain fields; surface() and editorChromeTextColor() look at those fields alone. A snapshot
 * therefore doesn't follow later changes: after one of preferenceKeys() changes, call current()
 * again.
 */
#include "FormattingToolbarAppearance.h"

#include "Platform/UserDefaults.h"

#include <algorithm>

FormattingToolbarAppearance FormattingToolbarAppearance::current()
{
    const UserDefaults &d = UserDefaults::standard();
    FormattingToolbarAppearance a;
    a.quillEnabled = d.boolValue(quillEnabledKey, a.quillEnabled);
    a.fmtToolbarQuillEnabled = d.boolValue(fmtToolbarQuillEnabledKey, a.fmtToolbarQuillEnabled);
    // Strengths and colour components are 0…1.
    const auto unit = [&d](const QString &key, double fallback) { return d.boundedDouble(key, fallback, 0, 1); };
    a.fmtToolbarQuillStrength = unit(fmtToolbarQuillStrengthKey, a.fmtToolbarQuillStrength);
    a.fmtToolbarBgEnabled = d.boolValue(fmtToolbarBgEnabledKey, a.fmtToolbarBgEnabled);
    a.fmtToolbarBgRed = unit(fmtToolbarBgRedKey, a.fmtToolbarBgRed);
    a.fmtToolbarBgGreen = unit(fmtToolbarBgGreenKey, a.fmtToolbarBgGreen);
    a.fmtToolbarBgBlue = unit(fmtToolbarBgBlueKey, a.fmtToolbarBgBlue);
    a.fmtToolbarBgAlpha = unit(fmtToolbarBgAlphaKey, a.fmtToolbarBgAlpha);
    a.editorChromeTextEnabled = d.boolValue(editorChromeTextEnabledKey, a.editorChromeTextEnabled);
    a.editorChromeTextRed = unit(editorChromeTextRedKey, a.editorChromeTextRed);
    a.editorChromeTextGreen = unit(editorChromeTextGreenKey, a.editorChromeTextGreen);
    a.editorChromeTextBlue = unit(editorChromeTextBlueKey, a.editorChromeTextBlue);
    a.editorChromeTextAlpha = unit(editorChromeTextAlphaKey, a.editorChromeTextAlpha);
    return a;
}

const QStringList &FormattingToolbarAppearance::preferenceKeys()
{
    // Keep this list in step with the keys current() reads: a key added there but not here would
    // be missed by code that goes by the list.
    static const QStringList keys{quillEnabledKey,           fmtToolbarQuillEnabledKey,  fmtToolbarQuillStrengthKey,
                                  fmtToolbarBgEnabledKey,    fmtToolbarBgRedKey,         fmtToolbarBgGreenKey,
                                  fmtToolbarBgBlueKey,       fmtToolbarBgAlphaKey,       editorChromeTextEnabledKey,
                                  editorChromeTextRedKey,    editorChromeTextGreenKey,   editorChromeTextBlueKey,
                                  editorChromeTextAlphaKey};
    return keys;
}

FormattingToolbarAppearance::Surface FormattingToolbarAppearance::surface() const
{
    // Both switches must be on for glass or clear. With either off, the background colour is tried
    // next, then the regular material.
    if (fmtToolbarQuillEnabled && quillEnabled) {
        if (fmtToolbarQuillStrength < 0.02)
            return {SurfaceKind::clear, 1, {}};
        // Strengths from 0.02 to 0.05 all give t = 0, so the opacity starts at 0.38 rather than
        // fading in from nothing. The default 0.92 gives t of about 0.916 and an opacity of about
        // 0.91.
        const double t = std::clamp((fmtToolbarQuillStrength - 0.05) / 0.95, 0.0, 1.0);
        return {SurfaceKind::glass, 0.38 + 0.58 * t, {}};
    }
    if (fmtToolbarBgEnabled) {
        QColor color;
        color.setRgbF(float(fmtToolbarBgRed), float(fmtToolbarBgGreen), float(fmtToolbarBgBlue));
        // The stored alpha travels as the surface's opacity; the colour itself stays opaque, so a
        // painter has to apply both.
        return {SurfaceKind::solidColor, fmtToolbarBgAlpha, color};
    }
    return {SurfaceKind::regularMaterial, 1, {}};
}

QColor FormattingToolbarAppearance::editorChromeTextColor(const QColor &fallback) const
{
    if (!editorChromeTextEnabled)
        return fallback;
    // The fields are public and may be set without the bounds current() applies, so they are held
    // to range again here.
    const auto clamped = [](double value) { return float(std::clamp(value, 0.0, 1.0)); };
    return QColor::fromRgbF(clamped(editorChromeTextRed), clamped(editorChromeTextGreen),
                            clamped(editorChromeTextBlue), clamped(editorChromeTextAlpha));
}
