/*
 * Stands in for the network below QNetworkAccessManager: createRequest() records what was asked,
 * takes the next reply scripted for that method and path, and returns it as a CannedReply. That
 * reply then delivers itself in steps through zero-length timers, so it needs a running event
 * loop. The transport keeps guarded pointers to the replies it made, so that release() and
 * hasHeldReply() can reach those still alive.
 */
#include "FakeNetworkTransport.h"

#include <QTimer>

#include <algorithm>

namespace {

// One scripted reply played out in turns: start() announces status and headers, deliverNext()
// hands over a piece at a time and finally finishes. A hold pauses that chain until release()
// queues the next turn, and abort() ends it at once.
class CannedReply final : public QNetworkReply {
public:
    CannedReply(const QNetworkRequest &request, QNetworkAccessManager::Operation op, FakeNetworkTransport::Reply reply,
                QObject *parent)
        : QNetworkReply(parent), m_reply(std::move(reply))
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(op);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        const qsizetype pieces = std::max(1, m_reply.chunks);
        // Rounded up, so 10 bytes in 3 chunks come as 4, 4 and 2. Rounding can also give fewer
        // pieces than asked: 5 bytes in 4 chunks come as 2, 2 and 1.
        m_pieceSize = std::max<qsizetype>(1, (m_reply.body.size() + pieces - 1) / pieces);
        // Starting on a later turn gives the caller time to connect its signals.
        QTimer::singleShot(0, this, [this] { start(); });
    }

    bool held() const { return m_holding; }

    void release()
    {
        if (!m_holding)
            return;
        // m_heldOnce stays set, so the reply runs to its end without pausing again.
        m_holding = false;
        QTimer::singleShot(0, this, [this] { deliverNext(); });
    }

    void abort() override
    {
        if (isFinished())
            return;
        m_holding = false;
        m_aborted = true;
        setError(OperationCanceledError, QStringLiteral("Operation canceled"));
        // The finished state is set before the signals go out, so a handler that calls abort()
        // again returns at the check above.
        setFinished(true);
        emit errorOccurred(OperationCanceledError);
        emit finished();
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_buffer.size() + QNetworkReply::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // With nothing buffered this returns 0, meaning no data yet, rather than -1 for an error.
        const qint64 count = std::min<qint64>(maxSize, m_buffer.size());
        std::copy_n(m_buffer.constData(), count, data);
        m_buffer.remove(0, count);
        return count;
    }

private:
    void start()
    {
        if (m_aborted)
            return;
        if (m_reply.status > 0) {
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_reply.status);
            setHeader(QNetworkRequest::ContentLengthHeader, m_reply.body.size());
            emit metaDataChanged();
        }
        if (operation() == QNetworkAccessManager::PostOperation || operation() == QNetworkAccessManager::CustomOperation)
            emit uploadProgress(1, 1);
        deliverNext();
    }

    void deliverNext()
    {
        // A timer queued before an abort can still fire, and must not deliver or finish a second
        // time.
        if (m_aborted || m_holding)
            return;
        if (m_offset < m_reply.body.size()) {
            const QByteArray piece = m_reply.body.mid(m_offset, m_pieceSize);
            m_offset += piece.size();
            m_buffer += piece;
            emit readyRead();
            // A readyRead handler may have called abort(), which has already emitted finished().
            if (m_aborted)
                return;
            emit downloadProgress(m_offset, m_reply.body.size());
            if (m_reply.hold && !m_heldOnce) {
                m_heldOnce = true;
                m_holding = true;
                return;
            }
            QTimer::singleShot(0, this, [this] { deliverNext(); });
            return;
        }
        // Reached with an empty body, which has no first piece to hold after; the pause then comes
        // before finishing.
        if (m_reply.hold && !m_heldOnce) {
            m_heldOnce = true;
            m_holding = true;
            return;
        }
        // The error follows the whole body, so a caller can still read what came with a failure.
        if (m_reply.error != NoError) {
            setError(m_reply.error, QStringLiteral("Scripted failure"));
            emit errorOccurred(m_reply.error);
        }
        setFinished(true);
        emit finished();
    }

    FakeNetworkTransport::Reply m_reply;
    QByteArray m_buffer;
    qsizetype m_offset = 0;
    qsizetype m_pieceSize = 1;
    bool m_holding = false;
    bool m_heldOnce = false;
    bool m_aborted = false;
};

} // namespace

QStringList FakeNetworkTransport::Request::queryNames() const
{
    QStringList names;
    for (const auto &item : QUrlQuery(url).queryItems())
        names.append(item.first);
    return names;
}

void FakeNetworkTransport::script(const QByteArray &method, const QString &path, Reply reply)
{
    m_replies[QString::fromLatin1(method) + QLatin1Char(' ') + path].append(std::move(reply));
}

void FakeNetworkTransport::script(const QByteArray &method, const QString &path, int status, const QByteArray &body)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    script(method, path, reply);
}

void FakeNetworkTransport::release()
{
    // A reply deleted by its caller leaves a null pointer here. The cast is valid because
    // createRequest() puts only CannedReply objects in the list.
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_held)) {
        if (auto *canned = static_cast<CannedReply *>(reply.data()))
            canned->release();
    }
}

bool FakeNetworkTransport::hasHeldReply() const
{
    return std::any_of(m_held.begin(), m_held.end(), [](const QPointer<QNetworkReply> &reply) {
        return reply && static_cast<CannedReply *>(reply.data())->held();
    });
}

QList<FakeNetworkTransport::Request> FakeNetworkTransport::requestsTo(const QByteArray &method, const QString &path) const
{
    QList<Request> matching;
    for (const Request &request : requests) {
        if (request.method == method && request.path() == path)
            matching.append(request);
    }
    return matching;
}

QNetworkReply *FakeNetworkTransport::createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData)
{
    Request recorded;
    switch (op) {
    case GetOperation: recorded.method = "GET"; break;
    case PostOperation: recorded.method = "POST"; break;
    case PutOperation: recorded.method = "PUT"; break;
    case DeleteOperation: recorded.method = "DELETE"; break;
    case HeadOperation: recorded.method = "HEAD"; break;
    // Custom verbs such as PATCH carry their name in a request attribute.
    default: recorded.method = request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray(); break;
    }
    recorded.url = request.url();
    for (const QByteArray &name : request.rawHeaderList())
        recorded.headers.insert(name, request.rawHeader(name));
    if (outgoingData)
        recorded.body = outgoingData->readAll();
    requests.append(recorded);

    QList<Reply> &queued = m_replies[QString::fromLatin1(recorded.method) + QLatin1Char(' ') + recorded.path()];
    // Replies are used up in the order scripted; once a queue is empty, further requests get the
    // 404.
    Reply reply = queued.isEmpty() ? Reply{404, {}} : queued.takeFirst();
    auto *canned = new CannedReply(request, op, std::move(reply), this);
    m_held.append(canned);
    return canned;
}
