#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>

#include <optional>

// Rich titles parse once per distinct RTF: lists rebuilt on every change
// would otherwise read every title's RTF again. Cleared when it grows large.
class BinderTitleCache {
public:
    struct TitleInfo {
        // The RTF's plain text, absent when it gives none.
        std::optional<QString> plain;
        // The first character's colour; invalid when uncoloured.
        QColor color;
    };

    // The reference lasts until the next call.
    const TitleInfo &titleInfo(const std::optional<QByteArray> &titleRTF);
    // The plain text alone: the colour takes a document of its own to read,
    // so it is only read when asked for.
    std::optional<QString> plainTitle(const std::optional<QByteArray> &titleRTF);

private:
    struct Cached {
        TitleInfo info;
        bool colorRead = false;
    };
    Cached &cached(const QByteArray &titleRTF);

    QHash<QByteArray, Cached> m_cache;
};
