/*
 * Looks up a title's parsed text by its RTF bytes, parsing on the first request and filling in the
 * colour when titleInfo() first needs it. Both public methods go through cached(), where entries
 * are added and dropped.
 */
#include "BinderTitleCache.h"

#include "BinderTitleColor.h"

#include "Utilities/RichText/BinderRTF.h"

namespace {

constexpr qsizetype cacheLimit = 4096;

} // namespace

const BinderTitleCache::TitleInfo &BinderTitleCache::titleInfo(const std::optional<QByteArray> &titleRTF)
{
    static const TitleInfo none;
    if (!titleRTF)
        return none;
    Cached &entry = cached(*titleRTF);
    if (!entry.colorRead) {
        entry.info.color = binderTitleColor(titleRTF, QColor());
        entry.colorRead = true;
    }
    return entry.info;
}

std::optional<QString> BinderTitleCache::plainTitle(const std::optional<QByteArray> &titleRTF)
{
    if (!titleRTF)
        return std::nullopt;
    return cached(*titleRTF).info.plain;
}

BinderTitleCache::Cached &BinderTitleCache::cached(const QByteArray &titleRTF)
{
    const auto found = m_cache.find(titleRTF);
    if (found != m_cache.end())
        return *found;
    // At 4096 entries the whole hash is emptied before the insert, which ends references handed
    // out earlier.
    if (m_cache.size() >= cacheLimit)
        m_cache.clear();
    return *m_cache.insert(titleRTF, Cached{TitleInfo{BinderRTF::plainString(titleRTF), QColor()}, false});
}
