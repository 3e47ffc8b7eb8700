/*
 * Collects each socket's bytes until a request's headers are complete, records them, then sends
 * the canned response and closes.
 */
#include "LocalFeedServer.h"

#include <QTcpSocket>

LocalFeedServer::LocalFeedServer()
{
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QUrl LocalFeedServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/updates/latest.json").arg(m_server.serverPort()));
}

void LocalFeedServer::serve(QTcpSocket *socket)
{
    QByteArray &pending = m_pending[socket];
    pending += socket->readAll();
    // The headers may come in pieces; a blank line ends them.
    if (!pending.contains("\r\n\r\n"))
        return;
    requests.append(pending);
    pending.clear();
    // The request stays recorded and the socket open, so the client waits.
    if (stall)
        return;
    socket->write("HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: application/json\r\nContent-Length: "
                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    // Closes only after the queued bytes are written.
    socket->disconnectFromHost();
}
