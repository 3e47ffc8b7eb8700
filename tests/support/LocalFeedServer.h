#pragma once

#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// An HTTP server on 127.0.0.1 that answers every request with one canned
// response, or with nothing at all (a stalled server).
class LocalFeedServer final : public QObject {
public:
    LocalFeedServer();

    int status = 200;
    QByteArray body;
    bool stall = false;
    // Each request as received, headers included.
    QList<QByteArray> requests;

    // The feed's address on this server.
    QUrl url() const;

private:
    void serve(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
};
