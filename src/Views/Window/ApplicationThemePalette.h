#pragma once

#include "Views/Window/WindowColorScheme.h"

#include <QObject>
#include <QPalette>
#include <QPointer>

#include <optional>

class AppearanceThemeLibrary;
class QWidget;
class UserDefaults;

// Makes the whole application look as the applied theme does: the toolkit's
// palette (and so every menu, dialog, sheet and secondary window, and every
// surface painted from it) takes the theme's mode and colours. With no theme
// applied the desktop's palette stays. Every text and icon
// colour of the palette is held to a legible contrast with the surface it is
// drawn on, whatever the stored colours say.
class ApplicationThemePalette final : public QObject {
    Q_OBJECT
public:
    // The theme colours a palette is built from; absent ones take the
    // scheme's own.
    struct ThemeColors {
        std::optional<QColor> window;
        std::optional<QColor> base;
        std::optional<QColor> button;
        std::optional<QColor> windowText;
        std::optional<QColor> text;
        std::optional<QColor> accent;
    };

    // Keeps the application's palette of the moment as the desktop's and
    // applies the theme at once; follows the library and the preferences
    // from then on, while they last.
    ApplicationThemePalette(AppearanceThemeLibrary &library, UserDefaults &defaults, QObject *parent = nullptr);
    ~ApplicationThemePalette() override;

    // The scheme the theme asks for, or none to keep the desktop's.
    std::optional<WindowColorScheme::Scheme> themeScheme() const;
    // The theme's colours as the preferences hold them now.
    ThemeColors themeColors() const;
    // A full palette of `scheme`: each given colour that suits the scheme is
    // used, every text colour readable on its surface.
    static QPalette palette(WindowColorScheme::Scheme scheme, const ThemeColors &colors);

    // Builds and sets the palette now, rather than on the next turn.
    void applyNow();

private:
    void scheduleApply();
    static void takeNewPaletteInStyleSheets(QWidget *widget);

    QPointer<AppearanceThemeLibrary> m_library;
    QPointer<UserDefaults> m_defaults;
    QPalette m_desktopPalette;
    bool m_scheduled = false;
};
