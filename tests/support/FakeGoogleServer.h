#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

class QTcpServer;
class QTcpSocket;

// A local HTTP server on 127.0.0.1 that plays Google's token, user-info and
// revocation endpoints with scripted replies, and records every request.
class FakeGoogleServer final : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
    };

    struct Request {
        QByteArray method;
        QString path;
        QHash<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;
        // The form body's fields, decoded; the first of a name counts.
        QString field(const QString &name) const;
        bool hasField(const QString &name) const;
    };

    explicit FakeGoogleServer(QObject *parent = nullptr);

    // Queues a reply for a path; unscripted requests get 404 and an empty body.
    void script(const QString &path, int status, const QByteArray &body);
    QUrl url(const QString &path) const;

    QList<Request> requests;
    QList<Request> requestsTo(const QString &path) const;

private:
    void readFrom(QTcpSocket *socket);

    QTcpServer *m_server = nullptr;
    QHash<QString, QList<Reply>> m_replies;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
