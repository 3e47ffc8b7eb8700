#pragma once

#include <QObject>
#include <QString>

// The one project-search query that every search field shares; it starts
// empty at each launch and is never stored.
class QuillsteadProjectSearchModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
public:
    explicit QuillsteadProjectSearchModel(QObject *parent = nullptr);

    QString query() const;
    void setQuery(const QString &query);

signals:
    void queryChanged(const QString &query);

private:
    QString m_query;
};
