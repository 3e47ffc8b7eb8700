#pragma once

#include <QString>

// The application's information keys. Compiled-in defaults; an environment
// variable of the same name overrides each (tests, packagers).
namespace BundleInfo {

inline constexpr const char *ShortVersionKey = "CFBundleShortVersionString";
inline constexpr const char *BuildNumberKey = "CFBundleVersion";
inline constexpr const char *UpdateManifestURLKey = "QuillsteadUpdateManifestURL";
inline constexpr const char *GoogleDriveClientIDKey = "GoogleDriveOAuthClientID";
inline constexpr const char *GoogleDriveClientSecretKey = "GoogleDriveOAuthClientSecret";

// Empty when the key is unknown and not set in the environment.
QString value(const char *key);
QString shortVersion();
QString buildNumber();

} // namespace BundleInfo
