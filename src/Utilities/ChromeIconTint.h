#pragma once

#include <QColor>
#include <QString>

// The colour chrome icons are tinted with: the chrome-icon colour setting when
// it is on, else the caller's fallback. Read afresh on every call.
namespace ChromeIconTint {

inline const QString enabledKey = QStringLiteral("settings.appearance.chrome.icon.enabled");
inline const QString redKey = QStringLiteral("settings.appearance.chrome.icon.red");
inline const QString greenKey = QStringLiteral("settings.appearance.chrome.icon.green");
inline const QString blueKey = QStringLiteral("settings.appearance.chrome.icon.blue");
inline const QString alphaKey = QStringLiteral("settings.appearance.chrome.icon.alpha");

bool isChromeIconKey(const QString &key);

} // namespace ChromeIconTint

QColor chromeIconTint(const QColor &fallback);
