#pragma once

#include "QuillProjectManifest.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// A project as listed: its manifest's fields plus the folder it lives in
// (`rootURL`, a local path).
struct QuillProjectRecord {
    QUuid id;
    QString name;
    QDateTime createdAt;
    QDateTime updatedAt;
    QString rootURL;
    std::optional<QString> iconName;
    std::optional<QByteArray> titleRTF;

    bool operator==(const QuillProjectRecord &other) const = default;

    // The rich title's text, else the name as stored, else "Untitled Project".
    QString titleForDisplay() const;

    static QuillProjectRecord fromManifest(const QuillProjectManifest &manifest, const QString &rootURL);
    QuillProjectManifest manifest() const;
};

size_t qHash(const QuillProjectRecord &project, size_t seed = 0);
