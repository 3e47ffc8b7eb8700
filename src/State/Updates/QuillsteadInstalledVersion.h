#pragma once

#include <QString>

// The running application's version and build, from its information keys.
struct QuillsteadInstalledVersion {
    QString version;
    qint64 build = 0;

    // "0.0" without a version; build 0 unless the build is a decimal integer
    // (an optional sign allowed).
    static QuillsteadInstalledVersion current();
    static QuillsteadInstalledVersion from(const QString &version, const QString &build);
};
