/*
 * Answers lookups by key, taking the process environment first and the values built into the
 * program second.
 */
#include "BundleInfo.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstring>

namespace BundleInfo {

namespace {

QString compiledDefault(const char *key)
{
    // Keys are matched by their text, not by pointer, so a caller may pass its own copy of a name.
    if (std::strcmp(key, ShortVersionKey) == 0)
        return QStringLiteral(QUILLSTEAD_VERSION);
    if (std::strcmp(key, BuildNumberKey) == 0)
        return QStringLiteral("1");
    if (std::strcmp(key, UpdateManifestURLKey) == 0)
        return QStringLiteral("https://quillstead.app/updates/latest.json");
    // The OAuth client has no built-in value; it comes from the environment.
    return {};
}

} // namespace

QString value(const char *key)
{
    // A variable that is set but empty still counts, and replaces the default with an empty value.
    if (qEnvironmentVariableIsSet(key))
        return qEnvironmentVariable(key);
    return compiledDefault(key);
}

QString shortVersion() { return value(ShortVersionKey); }
QString buildNumber() { return value(BuildNumberKey); }

} // namespace BundleInfo
