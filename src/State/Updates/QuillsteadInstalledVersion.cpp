/*
 * Turns the bundle's version and build texts into the values handed to the update check, with
 * defaults for unusable ones.
 */
#include "QuillsteadInstalledVersion.h"

#include "Platform/BundleInfo.h"

#include <QRegularExpression>

QuillsteadInstalledVersion QuillsteadInstalledVersion::current()
{
    return from(BundleInfo::shortVersion(), BundleInfo::buildNumber());
}

QuillsteadInstalledVersion QuillsteadInstalledVersion::from(const QString &version, const QString &build)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    QuillsteadInstalledVersion installed{version.isEmpty() ? QStringLiteral("0.0") : version, 0};
    // "+118" gives 118, while "1.2" fails the pattern and a number beyond qint64 fails the
    // conversion; both leave 0.
    if (decimal.match(build).hasMatch()) {
        bool ok = false;
        const qint64 number = build.toLongLong(&ok);
        installed.build = ok ? number : 0;
    }
    return installed;
}
