#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// A newer build the feed offers; title and message are never empty.
struct QuillsteadAvailableUpdate {
    QString version;
    qint64 build = 0;
    QUrl downloadURL;
    std::optional<QUrl> releaseNotesURL;
    QString title;
    QString message;

    // "2.4-118"
    QString id() const { return version + QLatin1Char('-') + QString::number(build); }
    bool operator==(const QuillsteadAvailableUpdate &) const = default;
};
