/*
 * Checks the exact text googleDriveUserMessage returns for a pair of error and operation.
 * messages_data builds the table, and Qt Test then runs messages once per row, handing over the
 * row's values by column name. Some rows expect a text fixed by the error, while others expect a
 * fallback that depends on the operation, so both inputs are columns. Wording that several rows
 * share is kept in constants above the class.
 */
#include "Integrations/GoogleDrive/GoogleDriveUserMessages.h"
#include "support/TestEnvironment.h"

// addColumn and QFETCH carry values through Qt's meta-type system, so both types must be declared
// to it at file scope before the table uses them.
Q_DECLARE_METATYPE(GoogleDriveError)
Q_DECLARE_METATYPE(GoogleDriveOperation)

namespace {

using OAuth = GoogleDriveOAuthError::Kind;
using Code = GoogleDriveNetworkError::Code;
using Integration = GoogleDriveIntegrationError::Kind;

// The default message contains neither "rate" nor "quota", so a row that passes only a status
// tests the status alone. The 403 rows pass their own text because there the wording decides the
// result.
GoogleDriveError failed(int status, const QString &message = QStringLiteral("Google Drive request failed."))
{
    return GoogleDriveAPIError::requestFailed(status, message);
}

const QString importFallback = QStringLiteral("Import failed. No binder item was created.");
const QString exportFallback = QStringLiteral("Export failed. Your local file was not changed.");
// Expected for a 403 whose message mentions a rate or a quota. Status 429 expects the separate
// "temporarily busy" text instead.
const QString quotaLimited = QStringLiteral("Google Drive is temporarily quota-limited. Try again later.");
const QString noPermission = QStringLiteral("Quillstead does not have permission to access that Drive item.");
const QString unavailable = QStringLiteral("Google Drive is temporarily unavailable. Try again later.");
const QString offline = QStringLiteral("You appear to be offline. Try again when connected.");
// Shared by status 401 and by a missing access or refresh token, so all three tell the user to
// sign in again.
const QString expired = QStringLiteral("Google Drive session expired. Please sign in again.");

} // namespace

class tst_GoogleDriveUserMessages : public QObject {
    Q_OBJECT
private slots:
    void messages_data()
    {
        // Column names must match the QFETCH variables in messages, and each row must stream its
        // values in this order and with these types, or Qt Test stops at run time.
        QTest::addColumn<GoogleDriveError>("error");
        QTest::addColumn<GoogleDriveOperation>("operation");
        QTest::addColumn<QString>("message");
        const auto exportOp = GoogleDriveOperation::exportFile;
        const auto importOp = GoogleDriveOperation::importFiles;

        // Streaming takes the type from the value itself, so a concrete error has to be wrapped in
        // GoogleDriveError to fit the column. A plain string literal is stored as a QString.
        QTest::newRow("invalid response") << GoogleDriveError(GoogleDriveAPIError::invalidResponse()) << exportOp
                                          << "Google Drive returned an unexpected response. Try again.";
        QTest::newRow("401") << failed(401) << exportOp << expired;
        QTest::newRow("403 rate limit") << failed(403, "Rate Limit Exceeded") << exportOp << quotaLimited;
        // Pins plain substring matching: "moderate" contains "rate", so this 403 counts as
        // quota-limited. Matching whole words instead would make this row fail.
        QTest::newRow("403 'rate' inside a word") << failed(403, "moderate load") << exportOp << quotaLimited;
        // The upper-case word shows that letter case is ignored, and the text has no "rate" in it,
        // so "quota" alone must be enough.
        QTest::newRow("403 quota") << failed(403, "The user has exceeded their Drive storage QUOTA") << exportOp << quotaLimited;
        QTest::newRow("403 otherwise") << failed(403, "The caller does not have permission") << exportOp << noPermission;
        QTest::newRow("404") << failed(404) << importOp << "Google Drive could not find the selected file or folder.";
        QTest::newRow("408") << failed(408) << importOp << "Google Drive is temporarily busy. Try again later.";
        QTest::newRow("429") << failed(429) << importOp << "Google Drive is temporarily busy. Try again later.";
        // This row and the next share status 400 and differ only in operation, which proves that
        // the fallback is chosen by operation.
        QTest::newRow("400 import") << failed(400) << importOp << importFallback;
        QTest::newRow("400 export") << failed(400) << exportOp << exportFallback;
        // The next four rows sit on both edges of the server error range: 500 and 599 give the
        // unavailable text, while 499 and 600 fall back to the export text.
        QTest::newRow("499") << failed(499) << exportOp << exportFallback;
        QTest::newRow("500") << failed(500) << exportOp << unavailable;
        QTest::newRow("599") << failed(599) << exportOp << unavailable;
        QTest::newRow("600") << failed(600) << exportOp << exportFallback;

        // This row and the next build the same kind of error with different text. Only the one
        // that speaks of a lost connection may be reported as offline.
        QTest::newRow("network lost (OAuth)") << GoogleDriveError(GoogleDriveOAuthError::networkFailure("The network connection was lost."))
                                              << GoogleDriveOperation::signIn << offline;
        QTest::newRow("invalid_grant") << GoogleDriveError(GoogleDriveOAuthError::networkFailure("invalid_grant"))
                                       << GoogleDriveOperation::signIn << "Google Drive sign-in failed. Please try again.";
        QTest::newRow("browser") << GoogleDriveError(GoogleDriveOAuthError{OAuth::unableToOpenBrowser, {}})
                                 << GoogleDriveOperation::signIn << "Quillstead could not open the Google sign-in page.";
        // The operation here is an export, yet the sign-in text is expected: the kind of error
        // wins over the operation.
        QTest::newRow("cancelled sign-in") << GoogleDriveError(GoogleDriveOAuthError{OAuth::authorizationCancelled, {}})
                                           << exportOp << "Google Drive sign-in was cancelled.";
        QTest::newRow("missing access token") << GoogleDriveError(GoogleDriveOAuthError{OAuth::missingAccessToken, {}})
                                              << exportOp << expired;
        QTest::newRow("missing refresh token") << GoogleDriveError(GoogleDriveOAuthError{OAuth::missingRefreshToken, {}})
                                               << exportOp << expired;
        // The text given to authorizationFailed is expected to reach the user unchanged.
        QTest::newRow("denied in the browser") << GoogleDriveError(GoogleDriveOAuthError::authorizationFailed("access_denied"))
                                               << GoogleDriveOperation::signIn << "access_denied";
        QTest::newRow("no files picked") << GoogleDriveError(GoogleDriveOAuthError{OAuth::missingPickedFiles, {}})
                                         << importOp << "No Google Drive files were selected.";

        QTest::newRow("offline") << GoogleDriveError(GoogleDriveNetworkError{Code::notConnectedToInternet, {}}) << importOp << offline;
        QTest::newRow("connection lost") << GoogleDriveError(GoogleDriveNetworkError{Code::networkConnectionLost, {}})
                                         << importOp << offline;
        QTest::newRow("folder list timeout") << GoogleDriveError(GoogleDriveNetworkError{Code::timedOut, {}})
                                             << GoogleDriveOperation::folderList
                                             << "Google Drive took too long to respond. Try again.";
        // Same operation as the timeout row above, so only the code differs, and the message must
        // change with it.
        QTest::newRow("other transport failure") << GoogleDriveError(GoogleDriveNetworkError{Code::other, {}})
                                                 << GoogleDriveOperation::folderList
                                                 << "Folder choices are unavailable right now.";

        QTest::newRow("workflow error") << GoogleDriveError(GoogleDriveIntegrationError{Integration::noSelectedNote, {}})
                                        << exportOp << "Select a note before exporting to Google Drive.";
        // A described error already carries wording meant for the user, so it is shown as it
        // stands rather than replaced by the export fallback.
        QTest::newRow("payload error") << GoogleDriveError(GoogleDriveDescribedError{"Quillstead could not prepare the PDF export."})
                                       << exportOp << "Quillstead could not prepare the PDF export.";
        // In this row and the two after it the error has a technical text of its own, such as "No
        // space left on device", which must give way to the operation's fallback.
        QTest::newRow("disk full") << GoogleDriveError(GoogleDriveFileError{"No space left on device"}) << importOp << importFallback;
        QTest::newRow("undecodable reply") << GoogleDriveError(GoogleDriveDecodingError{"bad"}) << exportOp << exportFallback;
        QTest::newRow("keyring") << GoogleDriveError(KeychainError{5, "Access denied"}) << exportOp
                                 << exportFallback;
    }

    void messages()
    {
        QFETCH(GoogleDriveError, error);
        QFETCH(GoogleDriveOperation, operation);
        QFETCH(QString, message);
        QCOMPARE(googleDriveUserMessage(error, operation), message);
    }
};

QUILLSTEAD_TEST_MAIN(tst_GoogleDriveUserMessages)
#include "tst_GoogleDriveUserMessages.moc"
