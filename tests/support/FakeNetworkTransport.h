#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

// A transport that never touches the network: every request is recorded and
// answered from scripted replies, on later event-loop turns, through a real
// QNetworkReply so callers see statuses, errors, progress and aborts as Qt
// delivers them.
class FakeNetworkTransport final : public QNetworkAccessManager {
public:
    struct Reply {
        int status = 200; // 0: no HTTP status at all
        QByteArray body;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        // Delivered in this many pieces, one per event-loop turn.
        int chunks = 1;
        // Holds after the first piece until release() or an abort.
        bool hold = false;
    };

    struct Request {
        QByteArray method;
        QUrl url;
        QHash<QByteArray, QByteArray> headers; // as set, names as given
        QByteArray body;
        // Percent-encoded, so an escaped "/" inside a segment stays visible.
        QString path() const { return url.path(QUrl::FullyEncoded); }
        QString query(const QString &name) const
        {
            return QUrlQuery(url).queryItemValue(name, QUrl::FullyDecoded);
        }
        // The query item names in order.
        QStringList queryNames() const;
    };

    explicit FakeNetworkTransport(QObject *parent = nullptr) : QNetworkAccessManager(parent) {}

    // Queues a reply for a method and path; unscripted requests get 404 and an empty body.
    void script(const QByteArray &method, const QString &path, Reply reply);
    void script(const QByteArray &method, const QString &path, int status, const QByteArray &body);
    // Lets every held reply finish.
    void release();

    QList<Request> requests;
    QList<Request> requestsTo(const QByteArray &method, const QString &path) const;
    // True while some reply is held mid-transfer.
    bool hasHeldReply() const;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;

private:
    QHash<QString, QList<Reply>> m_replies;
    QList<QPointer<QNetworkReply>> m_held;
};
