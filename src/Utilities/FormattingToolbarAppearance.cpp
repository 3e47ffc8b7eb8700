/*
 * Takes the toolbar's look from the user defaults and works out its background and text colour.
 * current() fills a snapshot, and surface() and editorChromeTextColor() compute from that snapshot
 * alone, so a setting changed later shows only in a snapshot taken afterwards.
 */
#include "FormattingToolbarAppearance.h"

#include "Platform/UserDefaults.h"

#include <algorithm>

FormattingToolbarAppearance FormattingToolbarAppearance::current()
{
    const UserDefaults &d = UserDefaults::standard();
    FormattingToolbarAppearance a;
    // Each member hands in its own initial value as the second argument, so the defaults are
    // written in one place, the type itself.
    a.quillEnabled = d.boolValue(quillEnabledKey, a.quillEnabled);
    a.fmtToolbarQuillEnabled = d.boolValue(fmtToolbarQuillEnabledKey, a.fmtToolbarQuillEnabled);
    a.fmtToolbarQuillStrength = d.doubleValue(fmtToolbarQuillStrengthKey, a.fmtToolbarQuillStrength);
    a.fmtToolbarBgEnabled = d.boolValue(fmtToolbarBgEnabledKey, a.fmtToolbarBgEnabled);
    a.fmtToolbarBgRed = d.doubleValue(fmtToolbarBgRedKey, a.fmtToolbarBgRed);
    a.fmtToolbarBgGreen = d.doubleValue(fmtToolbarBgGreenKey, a.fmtToolbarBgGreen);
    a.fmtToolbarBgBlue = d.doubleValue(fmtToolbarBgBlueKey, a.fmtToolbarBgBlue);
    a.fmtToolbarBgAlpha = d.doubleValue(fmtToolbarBgAlphaKey, a.fmtToolbarBgAlpha);
    a.editorChromeTextEnabled = d.boolValue(editorChromeTextEnabledKey, a.editorChromeTextEnabled);
    a.editorChromeTextRed = d.doubleValue(editorChromeTextRedKey, a.editorChromeTextRed);
    a.editorChromeTextGreen = d.doubleValue(editorChromeTextGreenKey, a.editorChromeTextGreen);
    a.editorChromeTextBlue = d.doubleValue(editorChromeTextBlueKey, a.editorChromeTextBlue);
    a.editorChromeTextAlpha = d.doubleValue(editorChromeTextAlphaKey, a.editorChromeTextAlpha);
    return a;
}

// Lists the same keys that current() reads. A setting added there belongs here too, or code that
// goes by this list will not know of it.
const QStringList &FormattingToolbarAppearance::preferenceKeys()
{
    static const QStringList keys{quillEnabledKey,           fmtToolbarQuillEnabledKey,  fmtToolbarQuillStrengthKey,
                                  fmtToolbarBgEnabledKey,    fmtToolbarBgRedKey,         fmtToolbarBgGreenKey,
                                  fmtToolbarBgBlueKey,       fmtToolbarBgAlphaKey,       editorChromeTextEnabledKey,
                                  editorChromeTextRedKey,    editorChromeTextGreenKey,   editorChromeTextBlueKey,
                                  editorChromeTextAlphaKey};
    return keys;
}

// The first case that applies wins: the quill surface needs both of its switches on and then hides
// any background colour, and the regular material is left when neither is chosen.
FormattingToolbarAppearance::Surface FormattingToolbarAppearance::surface() const
{
    if (fmtToolbarQuillEnabled && quillEnabled) {
        if (fmtToolbarQuillStrength < 0.02)
            return {SurfaceKind::clear, 1, {}};
        // Maps a strength of 0.05 to 1 onto an opacity of 0.38 to 0.96: 0.525 gives t = 0.5 and so
        // 0.67. Strengths from 0.02 up to 0.05 clamp to t = 0 and all give 0.38.
        const double t = std::clamp((fmtToolbarQuillStrength - 0.05) / 0.95, 0.0, 1.0);
        return {SurfaceKind::glass, 0.38 + 0.58 * t, {}};
    }
    if (fmtToolbarBgEnabled) {
        QColor color;
        // The colour itself stays opaque; its alpha is returned beside it as the surface's
        // opacity.
        color.setRgbF(float(fmtToolbarBgRed), float(fmtToolbarBgGreen), float(fmtToolbarBgBlue));
        return {SurfaceKind::solidColor, fmtToolbarBgAlpha, color};
    }
    return {SurfaceKind::regularMaterial, 1, {}};
}

QColor FormattingToolbarAppearance::editorChromeTextColor(const QColor &fallback) const
{
    if (!editorChromeTextEnabled)
        return fallback;
    // Stored values may lie outside 0 to 1, and QColor::fromRgbF gives an invalid colour for an
    // alpha out of range; a stored 1.2 becomes 1.
    const auto clamped = [](double value) { return float(std::clamp(value, 0.0, 1.0)); };
    return QColor::fromRgbF(clamped(editorChromeTextRed), clamped(editorChromeTextGreen),
                            clamped(editorChromeTextBlue), clamped(editorChromeTextAlpha));
}
