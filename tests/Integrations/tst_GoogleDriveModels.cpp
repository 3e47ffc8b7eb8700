/*
 * Exercises the pieces around Google Drive sign-in that need neither a service object nor a
 * server: configuration lookup, token and picked-item JSON, error sentences, PKCE strings, form
 * encoding and redirect parsing. Functions ending in _data fill a table, and Qt Test runs the
 * function of the same name once per row. Expected failures are rows too, marked by an empty ID, a
 * false flag or an error kind. The environment variables are the state that could leak from one
 * row to the next, so cleanup removes them after every run.
 */
#include "Integrations/GoogleDrive/GoogleDriveError.h"
#include "Integrations/GoogleDrive/GoogleDriveOAuthService.h"
#include "Integrations/GoogleDrive/GoogleDrivePKCE.h"
#include "Platform/JsonCodec.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Rows below break this ID in one way at a time: "1234-abc" lacks the host suffix, and
// "1234.APPS.googleusercontent.com" has it in the wrong case.
const QString validID = QStringLiteral("1234-abc.apps.googleusercontent.com");
const QString driveScope = QStringLiteral("https://www.googleapis.com/auth/drive.file");

// A null value unsets the variable, while an empty but non-null one would set it to an empty
// string. The rows rely on this: a QString() cell means the variable does not exist at all.
void setVariable(const char *name, const QString &value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value.toUtf8());
}

using Kind = GoogleDriveOAuthError::Kind;

} // namespace

class tst_GoogleDriveModels : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, even when a failed check
    // returned early, so one row's IDs and secrets cannot decide the next row's lookup.
    void cleanup()
    {
        for (const char *name : {"GoogleDriveOAuthClientID", "GoogleDriveOAuthClientSecret", "GOOGLE_DRIVE_OAUTH_CLIENT_ID",
                                 "GOOGLE_DRIVE_OAUTH_CLIENT_SECRET"})
            qunsetenv(name);
    }

    // Cells are streamed in the order the columns are added: both IDs, both secrets, then the
    // expected pair. Swapping two columns would still compile, because they all hold QString.
    void configurationChoosesBundleThenEnvironment_data()
    {
        QTest::addColumn<QString>("bundleID");
        QTest::addColumn<QString>("environmentID");
        QTest::addColumn<QString>("bundleSecret");
        QTest::addColumn<QString>("environmentSecret");
        QTest::addColumn<QString>("expectedID"); // empty: missingClientID
        QTest::addColumn<QString>("expectedSecret"); // null: no secret

        QTest::newRow("bundle") << validID << QString() << QString() << QString() << validID << QString();
        QTest::newRow("environment") << QString() << validID << QString() << QString() << validID << QString();
        // A value that still has the form $(NAME) counts as not set, so the lookup goes on to the
        // environment variable.
        QTest::newRow("unexpanded bundle falls to environment")
            << QStringLiteral("$(GOOGLE_ID)") << validID << QString() << QString() << validID << QString();
        QTest::newRow("bundle trimmed") << (QStringLiteral("  ") + validID + QStringLiteral(" \n")) << QString() << QString()
                                        << QString() << validID << QString();
        // The fallback is decided by presence, not validity. "1234-abc" is present, so it is
        // chosen, fails the format check and yields missingClientID, although a valid ID waits in
        // the environment.
        QTest::newRow("malformed bundle is not replaced")
            << QStringLiteral("1234-abc") << validID << QString() << QString() << QString() << QString();
        QTest::newRow("wrong suffix case") << QStringLiteral("1234.APPS.googleusercontent.com") << QString() << QString()
                                           << QString() << QString() << QString();
        QTest::newRow("nothing") << QString() << QString() << QString() << QString() << QString() << QString();
        // Both sources hold nothing but whitespace. After trimming they count as absent, which
        // gives the same error as having no variables.
        QTest::newRow("only whitespace") << QStringLiteral(" \t ") << QStringLiteral("\n") << QString() << QString()
                                         << QString() << QString();
        QTest::newRow("secret from environment") << validID << QString() << QString() << QStringLiteral(" s3cret ")
                                                 << validID << QStringLiteral("s3cret");
        // A secret that trims to nothing becomes no secret, not an empty one, and the
        // configuration still loads because the secret is optional.
        QTest::newRow("secret of spaces") << validID << QString() << QStringLiteral("   ") << QString() << validID
                                          << QString();
        QTest::newRow("unexpanded secret") << validID << QString() << QStringLiteral("$(SECRET)") << QString() << validID
                                           << QString();
        QTest::newRow("bundle secret wins") << validID << QString() << QStringLiteral("one") << QStringLiteral("two")
                                            << validID << QStringLiteral("one");
    }

    // The bundle values are supplied as environment variables as well, under the mixed-case names;
    // the upper-case names are the fallback source.
    void configurationChoosesBundleThenEnvironment()
    {
        QFETCH(QString, bundleID);
        QFETCH(QString, environmentID);
        QFETCH(QString, bundleSecret);
        QFETCH(QString, environmentSecret);
        QFETCH(QString, expectedID);
        QFETCH(QString, expectedSecret);
        setVariable("GoogleDriveOAuthClientID", bundleID);
        setVariable("GOOGLE_DRIVE_OAUTH_CLIENT_ID", environmentID);
        setVariable("GoogleDriveOAuthClientSecret", bundleSecret);
        setVariable("GOOGLE_DRIVE_OAUTH_CLIENT_SECRET", environmentSecret);

        // Must follow the four assignments. Rows share one process and expect different results,
        // so the variables have to be read afresh on this call.
        const auto configuration = GoogleDriveOAuthConfiguration::load();
        if (expectedID.isEmpty()) {
            QVERIFY(!configuration);
            QCOMPARE(configuration.error().kind, Kind::missingClientID);
            QVERIFY(configuration.error().errorDescription().contains(QLatin1String("Config/GoogleDriveOAuth.local.env")));
            return;
        }
        QVERIFY(configuration);
        QCOMPARE(configuration->clientID, expectedID);
        // Comparing the text is not enough, since a null and an empty QString compare equal. The
        // has_value check after it is what tells a missing secret from an empty one.
        QCOMPARE(configuration->clientSecret.value_or(QString()), expectedSecret);
        QCOMPARE(configuration->clientSecret.has_value(), !expectedSecret.isNull());
        QCOMPARE(configuration->scopes, (QStringList{QStringLiteral("openid"), QStringLiteral("email"), driveScope}));
    }

    // Encodes a token twice, first with the required fields alone and then with the three optional
    // ones, and decodes it again each time.
    void tokenRoundTripsAndLeavesAbsentOptionalsOut()
    {
        GoogleDriveOAuthToken token;
        token.accessToken = QStringLiteral("access");
        token.tokenType = QStringLiteral("Bearer");
        token.expiresAt = QDateTime(QDate(2030, 5, 1), QTime(12, 0), Qt::UTC);
        const QByteArray bytes = token.encoded();
        const QJsonObject object = *JsonCodec::parseObject(bytes);
        // QJsonObject returns its keys sorted, so this checks which keys exist and not their order
        // in the bytes. An absent optional must leave out its key rather than write null.
        QCOMPARE(object.keys(), (QStringList{QStringLiteral("accessToken"), QStringLiteral("expiresAt"), QStringLiteral("tokenType")}));
        // The expiry is stored as a JSON number on the codec's own time scale, so that is the
        // conversion to compare with, not Unix seconds.
        QCOMPARE(object.value(QStringLiteral("expiresAt")).toDouble(), JsonCodec::referenceSeconds(token.expiresAt));
        QVERIFY(!bytes.contains('\n'));

        auto decoded = GoogleDriveOAuthToken::decode(bytes);
        QVERIFY(decoded);
        QCOMPARE(decoded->accessToken, token.accessToken);
        QCOMPARE(decoded->expiresAt, token.expiresAt);
        // Missing keys have to come back as empty optionals, not as optionals that hold an empty
        // string.
        QVERIFY(!decoded->refreshToken && !decoded->scope && !decoded->idToken);

        token.refreshToken = QStringLiteral("refresh");
        token.scope = driveScope;
        token.idToken = QStringLiteral("id");
        decoded = GoogleDriveOAuthToken::decode(token.encoded());
        QVERIFY(decoded);
        QCOMPARE(decoded->refreshToken, token.refreshToken);
        QCOMPARE(decoded->scope, token.scope);
        QCOMPARE(decoded->idToken, token.idToken);
    }

    // The three required fields must be present with the right type. An optional field may be
    // missing or null, but a wrong type in it fails the whole token.
    void tokenDecodingIsStrict_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("minimal") << QByteArray(R"({"accessToken":"a","tokenType":"Bearer","expiresAt":10})") << true;
        QTest::newRow("null optional") << QByteArray(R"({"accessToken":"a","tokenType":"B","expiresAt":1,"scope":null})") << true;
        QTest::newRow("missing access token") << QByteArray(R"({"tokenType":"Bearer","expiresAt":10})") << false;
        QTest::newRow("missing expiry") << QByteArray(R"({"accessToken":"a","tokenType":"Bearer"})") << false;
        // Text is not converted to a number, even when it reads as one.
        QTest::newRow("expiry as text") << QByteArray(R"({"accessToken":"a","tokenType":"B","expiresAt":"10"})") << false;
        QTest::newRow("refresh token as number") << QByteArray(R"({"accessToken":"a","tokenType":"B","expiresAt":1,"refreshToken":5})") << false;
        QTest::newRow("not JSON") << QByteArray("not json") << false;
        // This is valid JSON, but a token has to be an object.
        QTest::newRow("array") << QByteArray("[]") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void tokenDecodingIsStrict()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QCOMPARE(GoogleDriveOAuthToken::decode(json).ok(), decodes);
    }

    // Feeds every sample file to all three decoders. The results are dropped because either
    // outcome is acceptable; what is tested is that the loop reaches its end.
    void hostileFilesDecodeOrFail()
    {
        for (const QString &path : TestEnvironment::hostileInputs()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // Each either decodes or reports an error; none may crash or hang.
            (void)GoogleDriveOAuthToken::decode(bytes).ok();
            (void)GoogleDriveUserInfo::decode(bytes).ok();
            (void)GoogleDrivePickedItem::decode(bytes).ok();
        }
    }

    // The scope text is a space-separated list whose entries are matched whole and with case.
    // Order and repeated spaces make no difference.
    void driveFileScope_data()
    {
        QTest::addColumn<QString>("scope"); // null: absent
        QTest::addColumn<bool>("hasScope");
        QTest::newRow("all three") << (QStringLiteral("openid email ") + driveScope) << true;
        QTest::newRow("other order") << (driveScope + QStringLiteral(" openid email")) << true;
        QTest::newRow("double spaces") << (QStringLiteral("openid  ") + driveScope + QStringLiteral("  email")) << true;
        QTest::newRow("other case") << driveScope.toUpper() << false;
        // The required scope is a prefix of this text, so a plain substring search would wrongly
        // accept it.
        QTest::newRow("inside a longer word") << (driveScope + QStringLiteral(".readonly")) << false;
        // The broader drive scope does not stand in for drive.file; the exact entry has to be
        // there.
        QTest::newRow("full drive only") << QStringLiteral("https://www.googleapis.com/auth/drive") << false;
        QTest::newRow("absent") << QString() << false;
    }

    void driveFileScope()
    {
        QFETCH(QString, scope);
        QFETCH(bool, hasScope);
        GoogleDriveOAuthToken token;
        // Assigning a null string would still fill the optional. Skipping the assignment is what
        // makes the scope truly absent.
        if (!scope.isNull())
            token.scope = scope;
        QCOMPARE(token.hasRequiredDriveFileScope(), hasScope);
    }

    void userInfoDecoding()
    {
        QCOMPARE(GoogleDriveUserInfo::decode(R"({"email":"a@b.c","sub":"1"})")->email, std::optional<QString>(QStringLiteral("a@b.c")));
        // The e-mail is optional: the object decodes without it and leaves the field empty. In the
        // next check a number in its place fails the decode, so there the result itself is tested.
        QVERIFY(!GoogleDriveUserInfo::decode(R"({"sub":"1"})")->email);
        QVERIFY(!GoogleDriveUserInfo::decode(R"({"email":7})"));
        QVERIFY(!GoogleDriveUserInfo::decode("<html>Error</html>"));
    }

    // Pins the full wording of each listed error, so a changed sentence has to be changed here
    // too.
    void errorSentences()
    {
        // authorizationFailed and networkFailure return the message they carry, even an empty one.
        // The other kinds listed carry no message and give a fixed sentence.
        const QList<QPair<GoogleDriveOAuthError, QString>> cases{
            {GoogleDriveOAuthError::authorizationFailed(QString()), QString()},
            {GoogleDriveOAuthError::networkFailure(QStringLiteral("raw")), QStringLiteral("raw")},
            {{Kind::missingClientID, {}},
             QStringLiteral("Google Drive OAuth is not configured. Add a desktop OAuth client ID to "
                            "Config/GoogleDriveOAuth.local.env, then rebuild and relaunch Quillstead.")},
            {{Kind::unableToOpenBrowser, {}}, QStringLiteral("Quillstead could not open the Google sign-in page.")},
            {{Kind::authorizationCancelled, {}}, QStringLiteral("Google Drive sign-in was cancelled.")},
            {{Kind::invalidCallback, {}}, QStringLiteral("Google Drive returned an invalid sign-in response.")},
            {{Kind::callbackStateMismatch, {}},
             QStringLiteral("Google Drive sign-in failed because the authorization state did not match.")},
            {{Kind::missingAuthorizationCode, {}}, QStringLiteral("Google Drive did not return an authorization code.")},
            {{Kind::missingPickedFiles, {}}, QStringLiteral("No Google Drive files were selected.")},
            {{Kind::tokenStorageFailed, {}}, QStringLiteral("Quillstead could not store the Google Drive session in the desktop keyring.")},
            {{Kind::missingRefreshToken, {}},
             QStringLiteral("Google Drive did not issue a refresh token. Disconnect and sign in again.")},
            {{Kind::missingAccessToken, {}}, QStringLiteral("Google Drive session is missing an access token.")},
        };
        for (const auto &entry : cases)
            QCOMPARE(entry.first.errorDescription(), entry.second);

        using IKind = GoogleDriveIntegrationError::Kind;
        // unsupportedFile puts the file name in front of its sentence. With an empty name the text
        // therefore starts with a space, and that exact form is expected.
        const QList<QPair<GoogleDriveIntegrationError, QString>> integration{
            {{IKind::pickerFailed, QString()}, QString()},
            {{IKind::unsupportedFile, QString()}, QStringLiteral(" is not supported for Drive import yet.")},
            {{IKind::unsupportedFile, QStringLiteral("a.key")}, QStringLiteral("a.key is not supported for Drive import yet.")},
            {{IKind::missingProject, {}}, QStringLiteral("Open or create a Quillstead project before importing from Google Drive.")},
            {{IKind::cancelled, {}}, QStringLiteral("Google Drive selection was cancelled.")},
            {{IKind::invalidResponse, {}}, QStringLiteral("Google Drive returned an invalid response.")},
            {{IKind::noSelectedNote, {}}, QStringLiteral("Select a note before exporting to Google Drive.")},
            {{IKind::noSelectedPDF, {}}, QStringLiteral("Select a PDF before exporting a PDF to Google Drive.")},
        };
        // Wrapping the entry in the general error type sends it through the shared
        // errorDescription function, the one that has to pick the right kind of error.
        for (const auto &entry : integration)
            QCOMPARE(errorDescription(GoogleDriveError(entry.first)), entry.second);

        // A keyring error shows its own message if it has one and otherwise builds a sentence from
        // the status, negative values included. The extra parentheses keep the comma inside the
        // braces from splitting the macro's arguments.
        QCOMPARE((KeychainError{7, {}}.errorDescription()), QStringLiteral("Keyring operation failed with status 7."));
        QCOMPARE((KeychainError{-3, {}}.errorDescription()), QStringLiteral("Keyring operation failed with status -3."));
        QCOMPARE((KeychainError{5, QStringLiteral("No keyring")}.errorDescription()), QStringLiteral("No keyring"));
    }

    // Covers the JSON form of a picked item and its equality, which is looser than comparing the
    // strings unit by unit.
    void pickedItemJson()
    {
        GoogleDrivePickedItem item{QStringLiteral("id1"), QStringLiteral("Notes"), QStringLiteral("text/plain"), std::nullopt};
        QCOMPARE(JsonCodec::parseObject(item.encoded())->keys(),
                 (QStringList{QStringLiteral("id"), QStringLiteral("mimeType"), QStringLiteral("name")}));
        QCOMPARE(*GoogleDrivePickedItem::decode(item.encoded()), item);

        // A null link reads as no link, and the unknown key "x" is ignored. The two checks further
        // down show that a missing or numeric required field still fails.
        const auto withNullURL = GoogleDrivePickedItem::decode(R"({"id":"1","name":"n","mimeType":"m","url":null,"x":1})");
        QVERIFY(withNullURL);
        QVERIFY(!withNullURL->url);
        QVERIFY(!GoogleDrivePickedItem::decode(R"({"id":"1","name":"n"})"));
        QVERIFY(!GoogleDrivePickedItem::decode(R"({"id":1,"name":"n","mimeType":"m"})"));

        // Canonically equivalent names are equal; an absent and a present link are not.
        GoogleDrivePickedItem composed{QStringLiteral("1"), QString::fromUtf8("Caf\u00e9"), QStringLiteral("m"), std::nullopt};
        // The first name has four code points and this one five, "e" followed by a combining
        // accent. They are equal only if equality works on canonical equivalence.
        GoogleDrivePickedItem decomposed{QStringLiteral("1"), QString::fromUtf8("Cafe\u0301"), QStringLiteral("m"), std::nullopt};
        QCOMPARE(composed, decomposed);
        // This link is now present but null, while the other item has none, and that difference
        // alone must make the items unequal.
        decomposed.url = QString();
        QVERIFY(!(composed == decomposed));
    }

    // Checks the shape of the generated strings, that repeated calls differ, the published example
    // pair, and what happens when no random bytes can be had.
    void verifierAndChallenge()
    {
        // 43 characters is the length of 32 bytes in unpadded base64url: 256 bits at 6 per
        // character make 42.67, rounded up. The SHA-256 challenge has that size, so one pattern
        // serves both strings.
        const QRegularExpression base64Url(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
        const QString first = *GoogleDrivePKCE::verifier();
        const QString second = *GoogleDrivePKCE::verifier();
        QVERIFY(base64Url.match(first).hasMatch());
        QVERIFY(first != second);
        QVERIFY(base64Url.match(GoogleDrivePKCE::challenge(first)).hasMatch());

        // RFC 7636, Appendix B.
        QCOMPARE(GoogleDrivePKCE::challenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
                 QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));

        // The random source is replaced by one that reports failure. The result has to be an
        // error, not a verifier made from an unfilled buffer.
        const auto failed = GoogleDrivePKCE::verifier([](QByteArray &) { return false; });
        QVERIFY(!failed);
        QCOMPARE(failed.error().kind, Kind::authorizationFailed);
        QCOMPARE(failed.error().message, QStringLiteral("Quillstead could not create a secure OAuth verifier."));

        const QString state = GoogleDrivePKCE::state();
        // 32 upper-case hexadecimal digits carry 128 bits. The state is compared with case later,
        // so its form matters.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(state).hasMatch());
        QVERIFY(state != GoogleDrivePKCE::state());
    }

    // A space becomes %20 and not "+", and a real "+" becomes %2B, so the two cannot be confused.
    // "&" and "=" inside a value are escaped because they separate fields, "/?~._-" stay as they
    // are, and "é" is written as its two UTF-8 bytes, %C3%A9.
    void formBodyEncoding()
    {
        const QByteArray body = GoogleDriveOAuthService::formBody(
            {{QStringLiteral("a b"), QStringLiteral("x+y&z=/?~._-")}, {QStringLiteral("mail"), QString::fromUtf8("é@:")}});
        QCOMPARE(body, QByteArray("a%20b=x%2By%26z%3D/?~._-&mail=%C3%A9%40%3A"));
    }

    // Each query is checked against the expected state "S". The state is judged first, then an
    // error, then the code, so a redirect with the wrong state reveals nothing else it carried.
    void callbackParsingChecksStateFirst_data()
    {
        QTest::addColumn<QString>("query"); // null: no query at all
        QTest::addColumn<int>("kind");      // -1: the code "C1" is returned
        QTest::addColumn<QString>("message");
        const int mismatch = int(Kind::callbackStateMismatch);
        QTest::newRow("code") << QStringLiteral("code=C1&state=S") << -1 << QString();
        QTest::newRow("first code counts") << QStringLiteral("state=S&code=C1&code=C2") << -1 << QString();
        QTest::newRow("no query") << QString() << mismatch << QString();
        QTest::newRow("state in other case") << QStringLiteral("code=C1&state=s") << mismatch << QString();
        QTest::newRow("state without value") << QStringLiteral("code=C1&state") << mismatch << QString();
        // Without a matching state the reported error is not passed on; the mismatch wins and the
        // message stays empty.
        QTest::newRow("error without state") << QStringLiteral("error=access_denied") << mismatch << QString();
        QTest::newRow("error with wrong state") << QStringLiteral("error=x&state=T") << mismatch << QString();
        // The first state is the one that counts. A correct one appended after a wrong one does
        // not help.
        QTest::newRow("second state ignored") << QStringLiteral("state=T&state=S&code=C1") << mismatch << QString();
        // With the right state, an error outranks a code in the same query.
        QTest::newRow("error with state") << QStringLiteral("error=access_denied&state=S&code=C1")
                                          << int(Kind::authorizationFailed) << QStringLiteral("access_denied");
        QTest::newRow("decoded error text") << QStringLiteral("error=%3Cb%3Eno%3C/b%3E&state=S")
                                            << int(Kind::authorizationFailed) << QStringLiteral("<b>no</b>");
        // An empty error counts as no error, so the code is returned. An empty code, in the next
        // row, counts as no code.
        QTest::newRow("empty error ignored") << QStringLiteral("error=&state=S&code=C1") << -1 << QString();
        QTest::newRow("empty code") << QStringLiteral("state=S&code=") << int(Kind::missingAuthorizationCode) << QString();
        QTest::newRow("no code") << QStringLiteral("state=S") << int(Kind::missingAuthorizationCode) << QString();
    }

    void callbackParsingChecksStateFirst()
    {
        QFETCH(QString, query);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QUrl url(QStringLiteral("http://127.0.0.1/oauth2redirect"));
        // Leaving the query unset gives a URL with no "?" at all, a different case from an empty
        // query.
        if (!query.isNull())
            url.setQuery(query);
        const auto code = GoogleDriveOAuthService::authorizationCode(url, QStringLiteral("S"));
        if (kind < 0) {
            QVERIFY(code);
            QCOMPARE(*code, QStringLiteral("C1"));
            return;
        }
        QVERIFY(!code);
        QCOMPARE(int(code.error().kind), kind);
        QCOMPARE(code.error().message, message);
    }
};

QUILLSTEAD_TEST_MAIN(tst_GoogleDriveModels)
#include "tst_GoogleDriveModels.moc"
