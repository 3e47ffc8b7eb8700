#pragma once

#include <QColor>
#include <QString>

// The colour chrome icons are tinted with: the chrome-icon colour setting when
// it is on and legible, else the caller's fallback. Read afresh on every call.
namespace ChromeIconTint {

inline const QString enabledKey = QStringLiteral("settings.appearance.chrome.icon.enabled");
inline const QString redKey = QStringLiteral("settings.appearance.chrome.icon.red");
inline const QString greenKey = QStringLiteral("settings.appearance.chrome.icon.green");
inline const QString blueKey = QStringLiteral("settings.appearance.chrome.icon.blue");
inline const QString alphaKey = QStringLiteral("settings.appearance.chrome.icon.alpha");

bool isChromeIconKey(const QString &key);

} // namespace ChromeIconTint

// The setting's colour is kept only where it reads (3:1) on `surface`, by
// default the application's window colour: a tint chosen for a dark theme
// never vanishes into a light toolbar.
QColor chromeIconTint(const QColor &fallback, const QColor &surface = QColor());
