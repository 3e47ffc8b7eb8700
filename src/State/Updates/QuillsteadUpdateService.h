#pragma once

#include "QuillsteadAvailableUpdate.h"

#include <QList>
#include <QUrl>

#include <optional>

struct QuillsteadInstalledVersion;
struct QuillsteadUpdateManifest;

// Where the update feed lives and how its offer compares with the running build.
namespace QuillsteadUpdateService {

QUrl fallbackManifestURL();
// The "QuillsteadUpdateManifestURL" information key when it is a valid https
// address (or http to this machine, for tests); else the fallback.
QUrl defaultManifestURL();
// https, or http to a loopback host.
bool isAcceptableFeedURL(const QUrl &url);

// Split at ".", empty pieces dropped; each piece's leading run of numeric
// characters read as a decimal integer, 0 when it is empty, not ASCII digits
// or too large.
QList<qint64> normalizedVersion(const QString &version);
// <0 when a is older than b, 0 when the same (2.4 equals 2.4.0), >0 when newer.
int compareVersions(const QString &a, const QString &b);

// The offer when the feed's build is newer than the installed one.
std::optional<QuillsteadAvailableUpdate> availableUpdate(const QuillsteadUpdateManifest &manifest,
                                                         const QuillsteadInstalledVersion &current);

} // namespace QuillsteadUpdateService
