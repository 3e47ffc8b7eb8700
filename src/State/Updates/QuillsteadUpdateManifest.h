#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

// The update feed: {"version", "build", "downloadURL"} required, with the
// optional "releaseNotesURL", "title" and "message". Other keys are ignored.
struct QuillsteadUpdateManifest {
    QString version;
    qint64 build = 0;
    QUrl downloadURL;
    std::optional<QUrl> releaseNotesURL;
    std::optional<QString> title;
    std::optional<QString> message;

    bool operator==(const QuillsteadUpdateManifest &) const = default;

    // Strict: a missing key, a value of another type ("build" must be a whole
    // number) or a URL that is not absolute and valid fails, with the reason.
    static std::variant<QuillsteadUpdateManifest, QString> decode(const QByteArray &json);
};
