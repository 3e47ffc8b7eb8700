#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

// Plays the user's browser: records the authorization URL and requests the
// redirect URI the way the scenario says.
class FakeBrowser {
public:
    enum class Scenario { Approve, Deny, WrongState, NoQuery, Refuse, Ignore };
    Scenario scenario = Scenario::Approve;
    QList<QUrl> opened;
    // The raw "picked_file_ids" value an approval carries, when not empty.
    QByteArray pickedFileIDs;
    std::unique_ptr<QTcpSocket> socket;
    // Everything the redirect's answer carried, read as a browser reads it.
    QByteArray reply;

    bool open(const QUrl &url)
    {
        opened.append(url);
        if (scenario == Scenario::Refuse)
            return false;
        if (scenario == Scenario::Ignore)
            return true;
        const QUrlQuery query(url);
        const QUrl redirect(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        const QString state = query.queryItemValue(QStringLiteral("state"));
        QByteArray target = "/oauth2redirect";
        switch (scenario) {
        case Scenario::Approve:
            target += "?code=4%2FCODE&state=" + state.toLatin1() + "&scope=email";
            if (!pickedFileIDs.isEmpty())
                target += "&picked_file_ids=" + pickedFileIDs;
            break;
        case Scenario::Deny: target += "?error=access_denied&state=" + state.toLatin1(); break;
        case Scenario::WrongState: target += "?code=C&state=" + state.toLower().toLatin1(); break;
        default: break;
        }
        socket = std::make_unique<QTcpSocket>();
        QTcpSocket *client = socket.get();
        reply.clear();
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, client] { reply += client->readAll(); });
        QObject::connect(client, &QTcpSocket::connected, client, [client, target] {
            client->write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        });
        client->connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
        return true;
    }
};
