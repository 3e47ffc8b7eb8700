/*
 * Remembers the plain text and colour worked out from a title's RTF, keyed by its bytes, so equal
 * titles share one entry.
 */
#include "BinderTitleCache.h"

#include "BinderTitleColor.h"

#include "Utilities/BinderRTF.h"

namespace {

constexpr qsizetype cacheLimit = 4096;

} // namespace

const BinderTitleCache::TitleInfo &BinderTitleCache::titleInfo(const std::optional<QByteArray> &titleRTF)
{
    static const TitleInfo none;
    if (!titleRTF)
        return none;
    auto found = m_cache.constFind(*titleRTF);
    if (found != m_cache.cend())
        return *found;
    // At 4096 entries the next new title empties everything first, so returned references must not
    // be kept across calls.
    if (m_cache.size() >= cacheLimit)
        m_cache.clear();
    return *m_cache.insert(*titleRTF, TitleInfo{BinderRTF::plainString(titleRTF), binderTitleColor(titleRTF, QColor())});
}
