/*
 * Picks the address of the update feed and decides whether a decoded manifest is an offer for the
 * running build. A configured address is used only if isAcceptableFeedURL takes it.
 * availableUpdate ranks versions through compareVersions, which works on the number lists of
 * normalizedVersion, and turns to the build number on a tie.
 */
#include "QuillsteadUpdateService.h"

#include "Platform/BundleInfo.h"
#include "QuillsteadInstalledVersion.h"
#include "QuillsteadUpdateManifest.h"

#include <QHostAddress>
#include <QStringList>

#include <algorithm>

namespace QuillsteadUpdateService {

QUrl fallbackManifestURL()
{
    return QUrl(QStringLiteral("https://quillstead.app/updates/latest.json"));
}

bool isAcceptableFeedURL(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QHostAddress address(url.host());
    return url.host() == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
}

QUrl defaultManifestURL()
{
    const QUrl configured(BundleInfo::value(BundleInfo::UpdateManifestURLKey), QUrl::StrictMode);
    return isAcceptableFeedURL(configured) ? configured : fallbackManifestURL();
}

QList<qint64> normalizedVersion(const QString &version)
{
    QList<qint64> components;
    const QStringList pieces = version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        qsizetype length = 0;
        // isNumber also takes non-ASCII numerals, so "2²" is one run that fails the ASCII test and
        // counts as 0, not 2.
        while (length < piece.size() && piece.at(length).isNumber())
            ++length;
        const QStringView run = QStringView(piece).left(length);
        const bool asciiDigits =
            !run.isEmpty() && std::all_of(run.begin(), run.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        bool ok = false;
        const qint64 value = asciiDigits ? run.toLongLong(&ok) : 0;
        // An unreadable piece keeps its place as 0: "2.x.5" gives 2, 0, 5.
        components.append(ok ? value : 0);
    }
    return components;
}

int compareVersions(const QString &a, const QString &b)
{
    const QList<qint64> left = normalizedVersion(a);
    const QList<qint64> right = normalizedVersion(b);
    const qsizetype count = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        // The shorter list is padded with zeros: 2.4 against 2.4.1 ends in 0 against 1 and returns
        // -1.
        const qint64 x = left.value(i, 0);
        const qint64 y = right.value(i, 0);
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

std::optional<QuillsteadAvailableUpdate> availableUpdate(const QuillsteadUpdateManifest &manifest,
                                                         const QuillsteadInstalledVersion &current)
{
    const int order = compareVersions(manifest.version, current.version);
    if (order < 0 || (order == 0 && manifest.build <= current.build))
        return std::nullopt;
    // Absent and blank texts both end up empty here, so both get the default wording.
    const QString title = manifest.title.value_or(QString()).trimmed();
    const QString message = manifest.message.value_or(QString()).trimmed();
    return QuillsteadAvailableUpdate{
        manifest.version,
        manifest.build,
        manifest.downloadURL,
        manifest.releaseNotesURL,
        title.isEmpty() ? QStringLiteral("Update Available") : title,
        message.isEmpty() ? QStringLiteral("A newer Quillstead build is ready.") : message,
    };
}

} // namespace QuillsteadUpdateService
