#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// The formatting toolbar's look, from the appearance preferences. The bar
// only reads them; the settings window and the themes write them.
struct FormattingToolbarAppearance {
    static inline const QString quillEnabledKey = QStringLiteral("settings.appearance.quill.enabled");
    static inline const QString fmtToolbarQuillEnabledKey = QStringLiteral("settings.appearance.fmtToolbar.quill.enabled");
    static inline const QString fmtToolbarQuillStrengthKey = QStringLiteral("settings.appearance.fmtToolbar.quill.strength");
    static inline const QString fmtToolbarBgEnabledKey = QStringLiteral("settings.appearance.fmtToolbar.background.enabled");
    static inline const QString fmtToolbarBgRedKey = QStringLiteral("settings.appearance.fmtToolbar.background.red");
    static inline const QString fmtToolbarBgGreenKey = QStringLiteral("settings.appearance.fmtToolbar.background.green");
    static inline const QString fmtToolbarBgBlueKey = QStringLiteral("settings.appearance.fmtToolbar.background.blue");
    static inline const QString fmtToolbarBgAlphaKey = QStringLiteral("settings.appearance.fmtToolbar.background.alpha");
    static inline const QString editorChromeTextEnabledKey = QStringLiteral("settings.appearance.editorChrome.text.enabled");
    static inline const QString editorChromeTextRedKey = QStringLiteral("settings.appearance.editorChrome.text.red");
    static inline const QString editorChromeTextGreenKey = QStringLiteral("settings.appearance.editorChrome.text.green");
    static inline const QString editorChromeTextBlueKey = QStringLiteral("settings.appearance.editorChrome.text.blue");
    static inline const QString editorChromeTextAlphaKey = QStringLiteral("settings.appearance.editorChrome.text.alpha");

    static constexpr double toolbarCornerRadius = 18;
    static constexpr double toolbarStrokeOpacity = 0.14;

    bool quillEnabled = true;
    bool fmtToolbarQuillEnabled = true;
    double fmtToolbarQuillStrength = 0.92;
    bool fmtToolbarBgEnabled = false;
    double fmtToolbarBgRed = 0.16;
    double fmtToolbarBgGreen = 0.16;
    double fmtToolbarBgBlue = 0.18;
    double fmtToolbarBgAlpha = 0.74;
    bool editorChromeTextEnabled = false;
    double editorChromeTextRed = 1.0;
    double editorChromeTextGreen = 1.0;
    double editorChromeTextBlue = 1.0;
    double editorChromeTextAlpha = 1.0;

    // The standard defaults' values, each key falling back to the value above.
    static FormattingToolbarAppearance current();
    static const QStringList &preferenceKeys();

    enum class SurfaceKind {
        glass,           // the window colour at `opacity`, standing in for the glass material
        clear,           // nothing behind the controls
        solidColor,      // `color`, components as stored
        regularMaterial, // the platform's regular material
    };
    struct Surface {
        SurfaceKind kind = SurfaceKind::regularMaterial;
        double opacity = 1;
        QColor color;
    };
    Surface surface() const;
    // The stored chrome text colour, clamped, when it is on; else `fallback`.
    QColor editorChromeTextColor(const QColor &fallback) const;
};
