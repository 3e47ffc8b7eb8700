/*
 * Checks the requests the Google Drive client sends and how it reads replies, without touching a
 * network. A test scripts replies in FakeNetworkTransport by method and path, calls the client,
 * and waits for a Pending to catch what the handler delivers. Replies must be scripted before the
 * calls that use them, and several for one path are used up in order. Afterwards the transport's
 * recorded requests show what was sent, and the type held in the result's error shows how a
 * failure was classed. The client holds a plain pointer to the transport, so it is created after
 * the transport and destroyed before it.
 */
#include "Integrations/GoogleDrive/GoogleDriveAPIClient.h"
#include "support/FakeNetworkTransport.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QString drivePath = QStringLiteral("/drive/v3/files");
// Uploads and replacements go to a base of their own, so their scripts must use this path and not
// drivePath.
const QString uploadPath = QStringLiteral("/upload/drive/v3/files");
// The size is a string in the JSON, as the client expects; the decoding tests below show that a
// plain number is refused.
const QByteArray metadataReply = R"({"id":"F1","name":"Notes.txt","mimeType":"text/plain","size":"12"})";
const QByteArray uploadedReply = R"({"id":"U1","name":"Minutes.md","mimeType":"text/markdown","webViewLink":"https://drive.example/U1"})";

// Catches one asynchronous result. The handler stores through this, so the object must stay where
// it is until the result has arrived.
template <typename T>
struct Pending {
    // Empty until the handler runs, which keeps "nothing delivered yet" apart from "delivered an
    // error".
    std::optional<GoogleDriveResult<T>> result;
    std::function<void(GoogleDriveResult<T>)> handler()
    {
        return [this](GoogleDriveResult<T> delivered) { result = std::move(delivered); };
    }
    bool done() const { return result.has_value(); }
    // Requires a delivered failure; errorAs() is the one to use when that is still in question.
    const GoogleDriveError &error() const { return result->error(); }
    template <typename E>
    const E *errorAs() const
    {
        // Null if nothing was delivered, if the call succeeded or if the error is of another type,
        // so a single QVERIFY on the pointer covers the three cases.
        return result && !result->ok() ? std::get_if<E>(&result->error()) : nullptr;
    }
};

// A macro and not a function, because QTRY_VERIFY returns from the function it is expanded in;
// inside a helper, the test itself would carry on after a timeout.
#define WAIT_FOR(pending) QTRY_VERIFY_WITH_TIMEOUT((pending).done(), 5000)

// The parts of a multipart/related body, split at the boundary given in its header.
struct MultipartBody {
    QList<QPair<QByteArray, QByteArray>> parts; // (headers, content)
    // True when the text after the last boundary is exactly the closing dashes and a line end.
    bool closed = false;

    // Cuts the body at each delimiter and then splits each piece into headers and content. With
    // boundary B, "--B\r\nH\r\n\r\nC\r\n--B--\r\n" gives the pieces "" and "\r\nH\r\n\r\nC\r\n",
    // leaves "--\r\n" as the rest, and so yields one part (H, C) and closed set to true.
    static MultipartBody parse(const QByteArray &body, const QByteArray &boundary)
    {
        MultipartBody parsed;
        const QByteArray delimiter = "--" + boundary;
        QList<QByteArray> pieces;
        qsizetype from = 0;
        while (true) {
            const qsizetype at = body.indexOf(delimiter, from);
            if (at < 0)
                break;
            pieces.append(body.mid(from, at - from));
            from = at + delimiter.size();
        }
        // The closing delimiter is found by the same search as the others, so from now stands just
        // behind it and its two dashes are still to be read.
        parsed.closed = body.mid(from) == "--\r\n";
        // Starts at 1 because piece 0 is whatever stands before the first delimiter, which is not
        // a part.
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            QByteArray piece = pieces.at(i);
            // A delimiter must stand on a line of its own. If not, the empty result has closed set
            // to false, so the caller's first check fails.
            if (!piece.startsWith("\r\n") || !piece.endsWith("\r\n"))
                return {};
            // Takes off the two bytes at either end, hence size - 4; they belong to the delimiter
            // lines and not to the content.
            piece = piece.mid(2, piece.size() - 4);
            // Splits at the first blank line, so later blank lines stay part of the content.
            const qsizetype split = piece.indexOf("\r\n\r\n");
            parsed.parts.append({piece.left(split), piece.mid(split + 4)});
        }
        return parsed;
    }
};

} // namespace

class tst_GoogleDriveAPIClient : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeNetworkTransport> m_transport;
    // Declared after the transport, so it is also destroyed first if the test object goes without
    // a cleanup().
    std::unique_ptr<GoogleDriveAPIClient> m_client;

    // Builds both endpoints on one host and replaces the current client. A test may call it again
    // to use another host while keeping the same transport and its recorded requests.
    void makeClient(const QUrl &host = QUrl(QStringLiteral("https://drive.test")))
    {
        GoogleDriveAPIClient::Dependencies dependencies;
        QUrl drive = host;
        drive.setPath(QStringLiteral("/drive/v3"));
        QUrl upload = host;
        upload.setPath(QStringLiteral("/upload/drive/v3"));
        dependencies.endpoints.driveBase = drive;
        dependencies.endpoints.uploadBase = upload;
        // A plain pointer: ownership stays with m_transport, which has to live longer than the
        // client.
        dependencies.network = m_transport.get();
        m_client = std::make_unique<GoogleDriveAPIClient>(dependencies);
    }

    // Scripts one reply for the file F1, asks for its metadata and returns after the wait, so the
    // tests on statuses and bodies need supply nothing but those two.
    Pending<GoogleDriveFileMetadata> metadataWith(int status, const QByteArray &body)
    {
        m_transport->script("GET", drivePath + QStringLiteral("/F1"), status, body);
        Pending<GoogleDriveFileMetadata> pending;
        m_client->metadata(QStringLiteral("F1"), QStringLiteral("AT"), pending.handler());
        // The wait macro contains a bare return, which would not compile in a function that
        // returns a value; the lambda gives it a void function to return from.
        [&] { WAIT_FOR(pending); }();
        return pending;
    }

private slots:
    void init()
    {
        // The transport comes first, because makeClient() hands its address to the client.
        m_transport = std::make_unique<FakeNetworkTransport>();
        makeClient();
    }

    void cleanup()
    {
        // The client goes before the transport it points to.
        m_client.reset();
        m_transport.reset();
    }

    void requestsCarryTheirURLsQueriesAndHeaders()
    {
        // One expected request. The query names are compared as a complete, ordered list, while
        // values holds the decoded values to check and may leave some out, as the folder listing
        // does for fields.
        struct Row {
            QByteArray method;
            QString path;
            QStringList queryNames;
            QList<QPair<QString, QString>> values;
        };
        // The id "id/with slash" must arrive as one path segment: its slash becomes %2F and its
        // space %20. Left as it is, the slash would divide the path in two.
        m_transport->script("GET", drivePath + QStringLiteral("/id%2Fwith%20slash"), 200, metadataReply);
        m_transport->script("GET", drivePath + QStringLiteral("/F1"), 200, "raw");
        // Two replies for the same method and path: the first answers the lookup and the second
        // the folder listing, in the order of the calls below.
        m_transport->script("GET", drivePath, 200, R"({"files":[]})");
        m_transport->script("GET", drivePath, 200, R"({"files":[]})");
        m_transport->script("POST", uploadPath, 200, uploadedReply);
        m_transport->script("PATCH", uploadPath + QStringLiteral("/F1"), 200, uploadedReply);

        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        Pending<GoogleDriveFileMetadata> metadata;
        Pending<qint64> download;
        Pending<std::optional<GoogleDriveFileMetadata>> find;
        Pending<QList<GoogleDriveFileMetadata>> folders;
        Pending<GoogleDriveUploadedFile> upload;
        Pending<GoogleDriveUploadedFile> replace;
        // The six calls are made without waiting in between, and the order in which they are made
        // is the order of the rows in expected.
        m_client->metadata(QStringLiteral("id/with slash"), QStringLiteral("AT"), metadata.handler());
        m_client->download(QStringLiteral("F1"), QStringLiteral("AT"), &sink, download.handler());
        // The name and the parent id both contain a quote, and the name a backslash as well, so
        // the escaping inside the q parameter is seen at work in both places.
        m_client->findExistingFile(QStringLiteral("It's a\\b"), QStringLiteral("folder'1"), QStringLiteral("AT"), find.handler());
        m_client->listRootFolders(QStringLiteral("AT"), folders.handler());
        m_client->upload(QStringLiteral("Minutes.md"), QStringLiteral("text/markdown"), "# M", QStringLiteral("P1"),
                         QStringLiteral("AT"), upload.handler());
        m_client->replace(QStringLiteral("F1"), QStringLiteral("Minutes.md"), QStringLiteral("text/markdown"), "# M",
                          QStringLiteral("AT"), replace.handler());
        WAIT_FOR(metadata);
        WAIT_FOR(download);
        WAIT_FOR(find);
        WAIT_FOR(folders);
        WAIT_FOR(upload);
        WAIT_FOR(replace);
        // Checked before the requests are examined, because value() and operator-> are used on
        // some of these results further down.
        QVERIFY(metadata.result->ok() && download.result->ok() && find.result->ok() && folders.result->ok()
                && upload.result->ok() && replace.result->ok());

        // In the lookup's row the doubled backslashes are C++ escapes: the text sent for the name
        // is It\'s a\\b, with one backslash added before the quote and one before the backslash.
        // Its pageSize of 1 is enough to tell whether a file exists.
        const QList<Row> expected{
            {"GET", drivePath + QStringLiteral("/id%2Fwith%20slash"), {QStringLiteral("fields")},
             {{QStringLiteral("fields"), QStringLiteral("id,name,mimeType,webViewLink,size")}}},
            {"GET", drivePath + QStringLiteral("/F1"), {QStringLiteral("alt")}, {{QStringLiteral("alt"), QStringLiteral("media")}}},
            {"GET", drivePath, {QStringLiteral("q"), QStringLiteral("fields"), QStringLiteral("pageSize")},
             {{QStringLiteral("q"), QStringLiteral("'folder\\'1' in parents and name = 'It\\'s a\\\\b' and trashed = false")},
              {QStringLiteral("fields"), QStringLiteral("files(id,name,mimeType,webViewLink,size)")},
              {QStringLiteral("pageSize"), QStringLiteral("1")}}},
            {"GET", drivePath,
             {QStringLiteral("q"), QStringLiteral("fields"), QStringLiteral("pageSize"), QStringLiteral("orderBy"), QStringLiteral("spaces")},
             {{QStringLiteral("q"), QStringLiteral("'root' in parents and mimeType = 'application/vnd.google-apps.folder' and trashed = false")},
              {QStringLiteral("pageSize"), QStringLiteral("100")},
              {QStringLiteral("orderBy"), QStringLiteral("name")},
              {QStringLiteral("spaces"), QStringLiteral("drive")}}},
            {"POST", uploadPath, {QStringLiteral("uploadType"), QStringLiteral("fields")},
             {{QStringLiteral("uploadType"), QStringLiteral("multipart")}, {QStringLiteral("fields"), QStringLiteral("id,name,mimeType,webViewLink")}}},
            {"PATCH", uploadPath + QStringLiteral("/F1"), {QStringLiteral("uploadType"), QStringLiteral("fields")},
             {{QStringLiteral("uploadType"), QStringLiteral("multipart")}, {QStringLiteral("fields"), QStringLiteral("id,name,mimeType,webViewLink")}}},
        };
        // The counts must match first, since the loop uses the same index for both lists.
        QCOMPARE(m_transport->requests.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const FakeNetworkTransport::Request &request = m_transport->requests.at(i);
            const Row &row = expected.at(i);
            QCOMPARE(request.method, row.method);
            QCOMPARE(request.url.host(), QStringLiteral("drive.test"));
            QCOMPARE(request.path(), row.path);
            // Compares names and order together, so an extra, missing or moved parameter fails
            // even if its value is not listed.
            QCOMPARE(request.queryNames(), row.queryNames);
            for (const auto &value : row.values)
                QCOMPARE(request.query(value.first), value.second);
            QCOMPARE(request.headers.value("Authorization"), QByteArray("Bearer AT"));
            // The POST and PATCH rows carry a body and the GET rows do not; the two checks below
            // hold in both directions, so a GET with a stray Content-Type fails too.
            const bool multipart = row.method != "GET";
            QCOMPARE(request.headers.contains("Content-Type"), multipart);
            QCOMPARE(request.body.isEmpty(), !multipart);
        }
        QCOMPARE(sink.data(), QByteArray("raw"));
        // The download's result is the number of bytes written: "raw" gives 3.
        QCOMPARE(*download.result->operator->(), qint64(3));
        QCOMPARE(upload.result->value().webViewLink, QStringLiteral("https://drive.example/U1"));
    }

    void queryEscaping_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << "Minutes" << "Minutes";
        QTest::newRow("quote") << "It's" << "It\\'s";
        QTest::newRow("backslash") << "a\\b" << "a\\\\b";
        // Two characters become four: the backslash is doubled and the quote gets one of its own.
        // Escaping quotes first and doubling backslashes afterwards would give five, so the row
        // pins the order.
        QTest::newRow("backslash then quote") << "\\'" << "\\\\\\'";
    }

    void queryEscaping()
    {
        QFETCH(QString, value);
        QFETCH(QString, escaped);
        // A static function, so the rows test the escaping alone, without a request.
        QCOMPARE(GoogleDriveAPIClient::escapedQueryValue(value), escaped);
    }

    void multipartBodiesForUploadAndReplace_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QJsonObject>("metadata");
        QTest::newRow("upload into a folder") << false << "P1"
                                              << QJsonObject{{"name", "Minutes.md"}, {"parents", QJsonArray{"P1"}}};
        // With an empty parent the parents key must be absent; a list holding an empty string
        // would not match.
        QTest::newRow("upload with an empty parent") << false << "" << QJsonObject{{"name", "Minutes.md"}};
        // The parent column is filled in but not passed on, as replace() takes no parent; the
        // expected metadata holds the name alone.
        QTest::newRow("replace sends the name only") << true << "P1" << QJsonObject{{"name", "Minutes.md"}};
    }

    void multipartBodiesForUploadAndReplace()
    {
        QFETCH(bool, replace);
        QFETCH(QString, parent);
        QFETCH(QJsonObject, metadata);
        const QByteArray content("line\r\n--not-a-boundary\r\n\0binary", 33);
        QStringList boundaries;
        // Two rounds with the same input, so that the boundaries of two requests can be compared
        // at the end.
        for (int round = 0; round < 2; ++round) {
            m_transport->script(replace ? "PATCH" : "POST", replace ? uploadPath + QStringLiteral("/F1") : uploadPath, 200,
                                uploadedReply);
            Pending<GoogleDriveUploadedFile> pending;
            if (replace)
                m_client->replace(QStringLiteral("F1"), QStringLiteral("Minutes.md"), QStringLiteral("text/markdown"),
                                  content, QStringLiteral("AT"), pending.handler());
            else
                m_client->upload(QStringLiteral("Minutes.md"), QStringLiteral("text/markdown"), content, parent,
                                 QStringLiteral("AT"), pending.handler());
            WAIT_FOR(pending);
            QVERIFY(pending.result->ok());

            // Requests pile up over the rounds, so the last one belongs to the call just finished.
            const FakeNetworkTransport::Request &request = m_transport->requests.last();
            const QByteArray contentType = request.headers.value("Content-Type");
            // Anchored at both ends, so nothing may follow the boundary. The capture takes the
            // prefix and the upper-case hexadecimal groups of 8, 4, 4, 4 and 12, which is the
            // whole string used in the body.
            const QRegularExpression form(QStringLiteral("^multipart/related; boundary=(QuillsteadDriveBoundary-"
                                                         "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})$"));
            const QRegularExpressionMatch match = form.match(QString::fromLatin1(contentType));
            QVERIFY2(match.hasMatch(), contentType.constData());
            boundaries.append(match.captured(1));

            // The body is cut with the boundary read from the header, so the two must agree for
            // the parts to be found.
            const MultipartBody body = MultipartBody::parse(request.body, match.captured(1).toLatin1());
            // Comes before the parts are indexed: a malformed body gives an empty list, and this
            // check stops the test first.
            QVERIFY(body.closed);
            QCOMPARE(body.parts.size(), 2);
            QCOMPARE(body.parts.at(0).first, QByteArray("Content-Type: application/json; charset=UTF-8"));
            // Compared as JSON objects, so the order of the keys does not matter, but an extra or
            // missing key does.
            QCOMPARE(QJsonDocument::fromJson(body.parts.at(0).second).object(), metadata);
            // The metadata has to be compact JSON on a single line.
            QVERIFY(!body.parts.at(0).second.contains('\n'));
            QCOMPARE(body.parts.at(1).first, QByteArray("Content-Type: text/markdown"));
            // The content must come back byte for byte, with its line breaks and the dashes at the
            // start of a line left alone.
            QCOMPARE(body.parts.at(1).second, content);
        }
        // A boundary is made afresh for each request and not once for the client.
        QVERIFY(boundaries.at(0) != boundaries.at(1));
    }

    void statusRules_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("message");
        // The spaces and the line break around the text are there to be trimmed; the rows using it
        // expect "Not allowed".
        const QByteArray spaced = R"({"error":{"message":"  Not allowed \n"}})";
        // The next four rows stand on either side of both limits: 200 and 299 succeed, 199 and 300
        // fail.
        QTest::newRow("199") << 199 << spaced << false << "Not allowed";
        QTest::newRow("200") << 200 << metadataReply << true << "";
        QTest::newRow("299") << 299 << metadataReply << true << "";
        QTest::newRow("300") << 300 << spaced << false << "Not allowed";
        // A message of nothing but spaces is empty once trimmed, so the general text takes its
        // place.
        QTest::newRow("blank message") << 403 << QByteArray(R"({"error":{"message":"   "}})") << false
                                       << "Google Drive request failed.";
        // Here error is a string and not an object, so there is no message inside it to read; the
        // client falls back to the general text and reports no decoding failure.
        QTest::newRow("error as a string") << 403 << QByteArray(R"({"error":"denied"})") << false
                                           << "Google Drive request failed.";
        QTest::newRow("not JSON") << 500 << QByteArray("<html>oops</html>") << false << "Google Drive request failed.";
        QTest::newRow("no body") << 404 << QByteArray() << false << "Google Drive request failed.";
    }

    void statusRules()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, succeeds);
        QFETCH(QString, message);
        const auto pending = metadataWith(status, body);
        QCOMPARE(pending.result->ok(), succeeds);
        // The rows that succeed stop here, as there is no error to look at.
        if (succeeds) {
            QCOMPARE(pending.result->value().name, QStringLiteral("Notes.txt"));
            return;
        }
        const auto *error = pending.errorAs<GoogleDriveAPIError>();
        QVERIFY(error);
        QCOMPARE(error->kind, GoogleDriveAPIError::Kind::requestFailed);
        // The status is kept in the error even when the body could not be read, as in the row with
        // HTML.
        QCOMPARE(error->statusCode, status);
        QCOMPARE(error->message, message);
    }

    void badRepliesAreDecoderErrors_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // 204 lies in the range that counts as success, but metadata needs a body, so the failure
        // is one of decoding and not of the request.
        QTest::newRow("204 with no body") << 204 << QByteArray();
        QTest::newRow("size as a number") << 200 << QByteArray(R"({"id":"F1","name":"n","mimeType":"text/plain","size":12})");
        QTest::newRow("name missing") << 200 << QByteArray(R"({"id":"F1","mimeType":"text/plain"})");
        QTest::newRow("not JSON") << 200 << QByteArray("{\"id\":");
        QTest::newRow("an array") << 200 << QByteArray("[]");
        // Ten bytes over the client's own limit, taken from its constant so that the row follows
        // if the limit is changed.
        QTest::newRow("huge reply") << 200 << QByteArray(GoogleDriveAPIClient::maximumReplyBytes + 10, ' ');
    }

    void badRepliesAreDecoderErrors()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        const auto pending = metadataWith(status, body);
        // The statuses in these rows count as success, so the error must be the decoder's and not
        // a GoogleDriveAPIError.
        QVERIFY(pending.errorAs<GoogleDriveDecodingError>());
    }

    void optionalFieldsMayBeMissingOrNull()
    {
        // Three cases in one reply: webViewLink is null, size is missing, and extra is a key the
        // client does not know. The first two both become nullopt and the third is ignored.
        const auto pending = metadataWith(200, R"({"id":"F1","name":"n","mimeType":"text/plain","webViewLink":null,"extra":1})");
        QVERIFY(pending.result->ok());
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(pending.result->value(), (GoogleDriveFileMetadata{"F1", "n", "text/plain", std::nullopt, std::nullopt}));
    }

    void listsAndLookups()
    {
        // An empty list is a valid answer to a lookup: the call succeeds and holds no file.
        m_transport->script("GET", drivePath, 200, R"({"files":[],"nextPageToken":"T"})");
        m_transport->script("GET", drivePath, 200,
                            R"({"files":[{"id":"B","name":"Beta","mimeType":"application/vnd.google-apps.folder"},)"
                            R"({"id":"A","name":"Alpha","mimeType":"application/vnd.google-apps.folder"}]})");
        // The entry lacks its mimeType, and one such entry makes the whole listing fail; it is not
        // skipped.
        m_transport->script("GET", drivePath, 200, R"({"files":[{"id":"B","name":"Beta"}]})");
        Pending<std::optional<GoogleDriveFileMetadata>> none;
        Pending<QList<GoogleDriveFileMetadata>> folders;
        Pending<QList<GoogleDriveFileMetadata>> broken;
        m_client->findExistingFile(QStringLiteral("x"), QStringLiteral("root"), QStringLiteral("AT"), none.handler());
        m_client->listRootFolders(QStringLiteral("AT"), folders.handler());
        m_client->listRootFolders(QStringLiteral("AT"), broken.handler());
        WAIT_FOR(none);
        WAIT_FOR(folders);
        WAIT_FOR(broken);
        // Two separate questions: the outer result says that the call worked, the inner optional
        // that nothing was found.
        QVERIFY(none.result->ok() && !none.result->value().has_value());
        QCOMPARE(folders.result->value().size(), 2);
        QCOMPARE(folders.result->value().at(0).name, QStringLiteral("Beta")); // the server's order
        QVERIFY(broken.errorAs<GoogleDriveDecodingError>());
    }

    void transportFailures_data()
    {
        // The enum values travel as int columns and are cast back in the test.
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("code");
        using Code = GoogleDriveNetworkError::Code;
        QTest::newRow("host not found") << int(QNetworkReply::HostNotFoundError) << 0 << int(Code::notConnectedToInternet);
        QTest::newRow("no network") << int(QNetworkReply::UnknownNetworkError) << 0 << int(Code::notConnectedToInternet);
        // The status has already arrived as 200 when the connection drops, and the result must
        // still be a network error.
        QTest::newRow("connection lost mid-reply") << int(QNetworkReply::RemoteHostClosedError) << 200
                                                   << int(Code::networkConnectionLost);
        QTest::newRow("timed out") << int(QNetworkReply::TimeoutError) << 0 << int(Code::timedOut);
        // A refused connection has no code of its own and falls under other.
        QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError) << 0 << int(Code::other);
    }

    void transportFailures()
    {
        QFETCH(int, error);
        QFETCH(int, status);
        QFETCH(int, code);
        FakeNetworkTransport::Reply reply;
        reply.status = status;
        // Ten bytes leave {"id":"F1" without its end. If the client decoded it in spite of the
        // transport error, a decoding error would come out instead of the network error.
        reply.body = metadataReply.left(10);
        reply.error = QNetworkReply::NetworkError(error);
        m_transport->script("GET", drivePath + QStringLiteral("/F1"), reply);
        Pending<GoogleDriveFileMetadata> pending;
        m_client->metadata(QStringLiteral("F1"), QStringLiteral("AT"), pending.handler());
        WAIT_FOR(pending);
        const auto *network = pending.errorAs<GoogleDriveNetworkError>();
        QVERIFY(network);
        QCOMPARE(int(network->code), code);
    }

    void replyWithoutStatusIsInvalid()
    {
        // Status 0 stands for a reply without an HTTP status. The body is good metadata and there
        // is no transport error, so the missing status alone has to cause the failure.
        const auto pending = metadataWith(0, metadataReply);
        const auto *error = pending.errorAs<GoogleDriveAPIError>();
        QVERIFY(error);
        QCOMPARE(error->kind, GoogleDriveAPIError::Kind::invalidResponse);
    }

    void downloadsStreamToTheSink()
    {
        // 8,388,611 bytes: the three beyond 8 MiB keep the size from dividing evenly into the 64
        // chunks, so the pieces cannot all be of equal length.
        QByteArray content(8 * 1024 * 1024 + 3, Qt::Uninitialized);
        // 31 is odd, so the bytes run through all 256 values before repeating: index 9 gives 279,
        // stored as 23. Lost or swapped bytes therefore show in the final comparison.
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char(i * 31);
        FakeNetworkTransport::Reply reply;
        reply.body = content;
        reply.chunks = 64;
        m_transport->script("GET", drivePath + QStringLiteral("/F1"), reply);
        // Declared before the file, so the file is closed before the folder is removed.
        QTemporaryDir folder;
        QFile sink(folder.filePath(QStringLiteral("out.bin")));
        QVERIFY(sink.open(QIODevice::WriteOnly));
        Pending<qint64> pending;
        qint64 lastProgress = 0;
        GoogleDriveTransfer *transfer = m_client->download(QStringLiteral("F1"), QStringLiteral("AT"), &sink, pending.handler());
        // Connected after download() has returned, so the reports counted here are those made
        // while WAIT_FOR runs the event loop. Just the latest figure is kept, and it must end at
        // the full size.
        connect(transfer, &GoogleDriveTransfer::progress, this, [&](qint64 done, qint64) { lastProgress = done; });
        WAIT_FOR(pending);
        QCOMPARE(pending.result->value(), content.size());
        QCOMPARE(lastProgress, content.size());
        // Closing writes out what is still buffered, so that reading the file back sees all of it.
        sink.close();
        QVERIFY(sink.open(QIODevice::ReadOnly));
        QCOMPARE(sink.readAll(), content);
    }

    void failedDownloadsNeverReachTheSink()
    {
        // The body of a failed reply is an error description and not file content: it must end up
        // in the message and leave the sink empty.
        m_transport->script("GET", drivePath + QStringLiteral("/F1"), 403, R"({"error":{"message":"Rate limit"}})");
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        Pending<qint64> pending;
        m_client->download(QStringLiteral("F1"), QStringLiteral("AT"), &sink, pending.handler());
        WAIT_FOR(pending);
        QCOMPARE(pending.errorAs<GoogleDriveAPIError>()->message, QStringLiteral("Rate limit"));
        QVERIFY(sink.data().isEmpty());
    }

    void aWriteFailureEndsTheDownload()
    {
        FakeNetworkTransport::Reply reply;
        reply.body = QByteArray(1000, 'x');
        reply.chunks = 10;
        m_transport->script("GET", drivePath + QStringLiteral("/F1"), reply);
        QBuffer readOnly;
        // Opened for reading, so the client's first write to it fails.
        readOnly.open(QIODevice::ReadOnly);
        Pending<qint64> pending;
        // Announced before the download because the warning comes during it; Qt Test also fails
        // the test if the expected message does not appear.
        QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
        m_client->download(QStringLiteral("F1"), QStringLiteral("AT"), &readOnly, pending.handler());
        WAIT_FOR(pending);
        // A failing sink is reported as a file error, which keeps it apart from network and API
        // failures.
        QVERIFY(pending.errorAs<GoogleDriveFileError>());
    }

    void cancelEndsATransferMidway()
    {
        FakeNetworkTransport::Reply reply;
        reply.body = QByteArray(1000, 'x');
        // Four chunks of 1000 bytes are 250 each. With hold set, the reply stops partway, leaving
        // a transfer that is still running when it is cancelled.
        reply.chunks = 4;
        reply.hold = true;
        m_transport->script("GET", drivePath + QStringLiteral("/F1"), reply);
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        Pending<qint64> pending;
        // A QPointer turns null when its object is deleted, which lets the end of the test see
        // that the transfer has gone.
        QPointer<GoogleDriveTransfer> transfer =
            m_client->download(QStringLiteral("F1"), QStringLiteral("AT"), &sink, pending.handler());
        QTRY_VERIFY(m_transport->hasHeldReply());
        // Exactly the first chunk has been written, so data reaches the sink as it comes in and
        // not at the end.
        QCOMPARE(sink.data().size(), 250);
        transfer->cancel();
        // Cancelling still calls the handler, with an error of its own kind, so a caller waiting
        // for the result is not left hanging.
        WAIT_FOR(pending);
        const auto *error = pending.errorAs<GoogleDriveIntegrationError>();
        QVERIFY(error);
        QCOMPARE(error->kind, GoogleDriveIntegrationError::Kind::cancelled);
        QTRY_VERIFY(!transfer);
    }

    void tokensGoOnlyToSecureHosts()
    {
        // Same host name, but plain http. No reply is scripted, because no request is expected.
        makeClient(QUrl(QStringLiteral("http://drive.test")));
        Pending<GoogleDriveFileMetadata> pending;
        m_client->metadata(QStringLiteral("F1"), QStringLiteral("AT"), pending.handler());
        WAIT_FOR(pending);
        QVERIFY(pending.errorAs<GoogleDriveAPIError>());
        // The refusal has to come before the transport is used; an error after sending would
        // already have put the token on the wire.
        QVERIFY(m_transport->requests.isEmpty());
    }
};

QUILLSTEAD_TEST_MAIN(tst_GoogleDriveAPIClient)
#include "tst_GoogleDriveAPIClient.moc"
