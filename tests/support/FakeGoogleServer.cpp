/*
 * Answers HTTP requests on a local port with replies queued beforehand by path. Each connection's
 * bytes gather in a buffer until readFrom() finds a whole request, which it records, answers with
 * the next queued reply and follows by closing the connection. It runs on Qt signals, so the event
 * loop must turn for anything to be served.
 */
#include "FakeGoogleServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

FakeGoogleServer::FakeGoogleServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, which url() reads back.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // The buffers are keyed by socket address, so an entry must go with its socket or a
            // new socket at the same address would inherit old bytes.
            connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
        }
    });
}

void FakeGoogleServer::script(const QString &path, int status, const QByteArray &body)
{
    m_replies[path].append(Reply{status, body});
}

QUrl FakeGoogleServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->serverPort()).arg(path));
}

QList<FakeGoogleServer::Request> FakeGoogleServer::requestsTo(const QString &path) const
{
    QList<Request> matching;
    for (const Request &request : requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

QString FakeGoogleServer::Request::field(const QString &name) const
{
    QString query = QString::fromUtf8(body);
    return QUrlQuery(query).queryItemValue(name, QUrl::FullyDecoded);
}

bool FakeGoogleServer::Request::hasField(const QString &name) const
{
    return QUrlQuery(QString::fromUtf8(body)).hasQueryItem(name);
}

void FakeGoogleServer::readFrom(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // A request may arrive in several reads; until the blank line is there, the bytes wait in the
    // buffer for the next one.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    // Only the path is kept, so a query string doesn't affect which scripted reply is chosen.
    request.path = QUrl(QString::fromLatin1(requestLine.value(1))).path();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // The 4 is the blank line's length: with headerEnd at 100 and a body of 20, at least 124 bytes
    // must have come.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();
    requests.append(request);

    QList<Reply> &queued = m_replies[request.path];
    const Reply reply = queued.isEmpty() ? Reply{404, {}} : queued.takeFirst();
    QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n"
                          "Content-Type: application/json\r\nConnection: close\r\nContent-Length: "
        + QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body;
    socket->write(response);
    // This closes only after the pending response bytes are written.
    socket->disconnectFromHost();
}
