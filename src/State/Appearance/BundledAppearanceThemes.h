#pragma once

#include "AppearanceThemeBundle.h"

#include <array>

// Three sRGB components in 0…1 read from a hexadecimal text such as "#1A73E8".
struct AppearanceThemeRGB {
    double red = 0;
    double green = 0;
    double blue = 0;

    // "#" is stripped from both ends; the leading hexadecimal digits are read
    // (none gives black) and only their low 24 bits count.
    explicit AppearanceThemeRGB(const QString &text);
};

// The themes the application ships, rebuilt afresh at each use.
namespace BundledAppearanceThemes {

inline const QString googleWorkspaceBundleID = QStringLiteral("A26AC280-FA64-4C2A-97F3-DF3C70D90C4C");
inline const QString quillsteadSignatureBundleID = QStringLiteral("C18D4B1A-3B4C-45C1-81EE-76DF05F74090");
inline const QString googleWorkspaceInstalledKey =
    QStringLiteral("appearance.themes.bundled.googleWorkspace.v1.installed");
inline const QString quillsteadSignatureInstalledKey =
    QStringLiteral("appearance.themes.bundled.quillsteadSignature.v1.installed");

AppearanceThemeBundle googleWorkspace();
AppearanceThemeBundle quillsteadSignature();

struct Bundled {
    AppearanceThemeBundle bundle;
    QString installedKey;
};
// In install order: "Google Workspace", then "Quillstead Signature".
std::array<Bundled, 2> all();

} // namespace BundledAppearanceThemes
