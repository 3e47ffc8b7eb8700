#pragma once

#include <QString>

// The window scenes the application declares, opened by these ids through an
// OpenWindowAction.
namespace SceneIdentifiers {
inline const QString mainDocument = QStringLiteral("Quillstead.MainDocument");
inline const QString settings = QStringLiteral("Quillstead.Settings");
inline const QString iconsAndTitles = QStringLiteral("iconsAndTitles");
inline const QString quillClipboard = QStringLiteral("quillClipboard");
inline const QString rogueEditor = QStringLiteral("rogueEditor");
inline const QString brainMap = QStringLiteral("brainMap");
} // namespace SceneIdentifiers

// The object names of the main document and settings windows, by which code
// that cannot open windows itself finds them.
namespace WindowIdentifiers {
inline const QString mainDocumentWindow = QStringLiteral("Quillstead.MainDocumentWindow");
inline const QString settingsWindow = QStringLiteral("Quillstead.SettingsWindow");
} // namespace WindowIdentifiers
