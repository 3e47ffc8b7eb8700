/*
 * Holds the search text on the main thread and signals only real changes, so a field writing back
 * the same text stops there.
 */
#include "QuillsteadProjectSearchModel.h"

#include "Platform/MainThread.h"

QuillsteadProjectSearchModel::QuillsteadProjectSearchModel(QObject *parent) : QObject(parent) {}

QString QuillsteadProjectSearchModel::query() const
{
    assertMainThread();
    return m_query;
}

void QuillsteadProjectSearchModel::setQuery(const QString &query)
{
    assertMainThread();
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged(m_query);
}
