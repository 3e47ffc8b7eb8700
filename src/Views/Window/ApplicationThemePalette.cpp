#include "ApplicationThemePalette.h"

#include "Platform/UserDefaults.h"
#include "State/Appearance/AppearanceThemeLibrary.h"
#include "Utilities/Painting/ColorContrast.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

using Scheme = WindowColorScheme::Scheme;

const QString appearancePrefix = QStringLiteral("settings.appearance.");

// A theme colour meant for the other mode (a dark window colour in a light
// look) is not used as that surface: the scheme's own colour is.
bool suits(const QColor &surface, Scheme scheme)
{
    const double luminance = ColorContrast::relativeLuminance(surface);
    return scheme == Scheme::dark ? luminance < 0.2 : luminance > 0.45;
}

QColor shade(const QColor &color, Scheme scheme, int percent)
{
    return scheme == Scheme::dark ? color.lighter(100 + percent) : color.darker(100 + percent);
}

QColor opaque(const QColor &color)
{
    QColor result = color.toRgb();
    result.setAlphaF(1.0f);
    return result;
}

QColor faded(const QColor &text, const QColor &surface, double amount, double minimum)
{
    const QColor mixed = QColor::fromRgbF(float(text.redF() + (surface.redF() - text.redF()) * amount),
                                          float(text.greenF() + (surface.greenF() - text.greenF()) * amount),
                                          float(text.blueF() + (surface.blueF() - text.blueF()) * amount));
    return ColorContrast::readableOn(mixed, surface, minimum);
}

// Secondary text (footnotes, values, captions) is drawn on the window, the
// fields, the buttons and the faint grey cards laid over them: it must read
// on the darkest of those in a light palette and the lightest in a dark one.
QColor secondaryText(const QColor &wanted, const QPalette &palette, QPalette::ColorGroup group, double minimum)
{
    const QColor grey(128, 128, 128, 82); // the strongest card fill, about a third
    QColor color = wanted;
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        const QColor ground = palette.color(group, role);
        for (const QColor &surface : {ground, ColorContrast::composited(grey, ground)})
            color = ColorContrast::readableOn(ColorContrast::composited(color, surface), surface, minimum);
    }
    return color;
}

// Every group's secondary text held to the minimum on every surface.
void holdSecondaryText(QPalette &palette)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const double minimum = group == QPalette::Disabled ? ColorContrast::iconMinimum : ColorContrast::textMinimum;
        palette.setColor(group, QPalette::PlaceholderText,
                         secondaryText(palette.color(group, QPalette::PlaceholderText), palette, group, minimum));
    }
}

} // namespace

ApplicationThemePalette::ApplicationThemePalette(AppearanceThemeLibrary &library, UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_library(&library), m_defaults(&defaults), m_desktopPalette(QApplication::palette())
{
    connect(&library, &AppearanceThemeLibrary::activeModeChanged, this, &ApplicationThemePalette::scheduleApply);
    connect(&library, &AppearanceThemeLibrary::activeThemeIDChanged, this, &ApplicationThemePalette::scheduleApply);
    // A theme writes a hundred keys at once: one palette change after the last.
    connect(&defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key.startsWith(appearancePrefix))
            scheduleApply();
    });
    applyNow();
}

ApplicationThemePalette::~ApplicationThemePalette()
{
    if (QApplication::palette() != m_desktopPalette)
        QApplication::setPalette(m_desktopPalette);
}

std::optional<WindowColorScheme::Scheme> ApplicationThemePalette::themeScheme() const
{
    if (!m_library || !m_defaults)
        return std::nullopt;
    // The library stores a mode with every save; only an applied theme chooses one.
    if (!m_library->activeThemeID() || !m_library->bundle(*m_library->activeThemeID()))
        return std::nullopt;
    return m_library->activeMode() == AppearanceThemeMode::dark ? Scheme::dark : Scheme::light;
}

ApplicationThemePalette::ThemeColors ApplicationThemePalette::themeColors() const
{
    ThemeColors colors;
    if (!m_defaults)
        return colors;
    const UserDefaults &defaults = *m_defaults;
    const auto component = [&defaults](const QString &key, double fallback) {
        return float(defaults.boundedDouble(appearancePrefix + key, fallback, 0, 1));
    };
    const auto group = [&](const QString &base) -> std::optional<QColor> {
        if (!defaults.boolValue(appearancePrefix + base + QStringLiteral(".enabled"), false))
            return std::nullopt;
        return QColor::fromRgbF(component(base + QStringLiteral(".red"), 1), component(base + QStringLiteral(".green"), 1),
                                component(base + QStringLiteral(".blue"), 1), 1.0f);
    };
    colors.window = QColor::fromRgbF(component(QStringLiteral("windowBackdrop.red"), 0.14),
                                     component(QStringLiteral("windowBackdrop.green"), 0.14),
                                     component(QStringLiteral("windowBackdrop.blue"), 0.17));
    colors.base = group(QStringLiteral("editor.background"));
    colors.button = group(QStringLiteral("toolbar.background"));
    colors.windowText = group(QStringLiteral("binder.text"));
    colors.text = group(QStringLiteral("editor.text"));
    colors.accent = group(QStringLiteral("editor.cursor"));
    return colors;
}

QPalette ApplicationThemePalette::palette(Scheme scheme, const ThemeColors &colors)
{
    const bool dark = scheme == Scheme::dark;
    const auto surface = [scheme](const std::optional<QColor> &given, const QColor &own) {
        return given && suits(*given, scheme) ? opaque(*given) : own;
    };
    const QColor window = surface(colors.window, dark ? QColor(36, 36, 40) : QColor(239, 239, 241));
    const QColor base = surface(colors.base, dark ? shade(window, scheme, 30) : QColor(Qt::white));
    const QColor button = surface(colors.button, shade(window, scheme, dark ? 60 : 4));
    const QColor ownText = dark ? QColor(236, 236, 240) : QColor(24, 24, 28);
    const auto readable = [](const std::optional<QColor> &given, const QColor &own, const QColor &on) {
        return ColorContrast::readableOn(given ? opaque(*given) : own, on);
    };
    // One text colour must read on the window, the buttons and the fields alike.
    const auto readableEverywhere = [&](const std::optional<QColor> &given) {
        QColor color = given ? opaque(*given) : ownText;
        for (const QColor &ground : {window, button, base})
            color = ColorContrast::readableOn(color, ground);
        return color;
    };
    const QColor windowText = readableEverywhere(colors.windowText);
    const QColor text = readable(colors.text, windowText, base);
    const QColor buttonText = readableEverywhere(colors.windowText);
    const QColor accent = colors.accent ? opaque(*colors.accent) : QColor(10, 132, 255);
    const QColor highlightedText = ColorContrast::blackOrWhiteOn(accent);

    QPalette palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, shade(base, scheme, 6));
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::ToolTipBase, base);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::Light, dark ? shade(button, scheme, 40) : QColor(Qt::white));
        palette.setColor(group, QPalette::Midlight, shade(button, scheme, dark ? 20 : -4));
        palette.setColor(group, QPalette::Mid, dark ? button.darker(130) : button.darker(125));
        palette.setColor(group, QPalette::Dark, dark ? window.darker(160) : button.darker(150));
        palette.setColor(group, QPalette::Shadow, dark ? QColor(0, 0, 0) : QColor(118, 118, 118));
        palette.setColor(group, QPalette::Highlight, disabled ? shade(window, scheme, 40) : accent);
        palette.setColor(group, QPalette::HighlightedText, disabled ? windowText : highlightedText);
        palette.setColor(group, QPalette::Link, ColorContrast::readableOn(accent, base));
        palette.setColor(group, QPalette::LinkVisited, ColorContrast::readableOn(accent.darker(120), base));
        palette.setColor(group, QPalette::BrightText, ColorContrast::blackOrWhiteOn(button));
        // Disabled controls are exempt from the text minimum; they still read at 3:1.
        const double minimum = disabled ? ColorContrast::iconMinimum : ColorContrast::textMinimum;
        const QColor windowTextShown =
            disabled ? ColorContrast::readableOn(faded(windowText, window, 0.45, minimum), button, minimum) : windowText;
        palette.setColor(group, QPalette::WindowText, windowTextShown);
        palette.setColor(group, QPalette::Text, disabled ? faded(text, base, 0.45, minimum) : text);
        palette.setColor(group, QPalette::ButtonText, disabled ? faded(buttonText, button, 0.45, minimum) : buttonText);
        palette.setColor(group, QPalette::PlaceholderText, faded(text, base, 0.35, minimum));
    }
    holdSecondaryText(palette);
    return palette;
}

void ApplicationThemePalette::scheduleApply()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        if (m_scheduled)
            applyNow();
    });
}

// A style sheet reads the palette (palette(base) and the like) when it is
// applied, and a widget it styles keeps those colours for itself and its
// children: each is applied again, outer ones first, so every open window
// takes the new colours at once.
void ApplicationThemePalette::takeNewPaletteInStyleSheets(QWidget *widget)
{
    if (!widget->styleSheet().isEmpty())
        widget->setStyleSheet(widget->styleSheet());
    for (QObject *child : widget->children()) {
        if (auto *inner = qobject_cast<QWidget *>(child))
            takeNewPaletteInStyleSheets(inner);
    }
}

void ApplicationThemePalette::applyNow()
{
    m_scheduled = false;
    const std::optional<Scheme> scheme = themeScheme();
    QPalette wanted = scheme ? palette(*scheme, themeColors()) : m_desktopPalette;
    // The desktop's own secondary text is held to the same minimum.
    if (!scheme)
        holdSecondaryText(wanted);
    if (QApplication::palette() == wanted)
        return;
    QApplication::setPalette(wanted);
    for (QWidget *window : QApplication::topLevelWidgets())
        takeNewPaletteInStyleSheets(window);
}
