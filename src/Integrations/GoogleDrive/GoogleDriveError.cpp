#include "GoogleDriveError.h"

namespace {

struct Describe {
    QString operator()(const GoogleDriveOAuthError &e) const { return e.errorDescription(); }
    QString operator()(const GoogleDriveIntegrationError &e) const { return e.errorDescription(); }
    QString operator()(const KeychainError &e) const { return e.errorDescription(); }
    QString operator()(const GoogleDriveDecodingError &e) const { return e.message; }
    QString operator()(const GoogleDriveListenerError &e) const { return e.message; }
};

} // namespace

QString errorDescription(const GoogleDriveError &error) { return std::visit(Describe{}, error); }

const GoogleDriveOAuthError *oauthError(const GoogleDriveError &error) { return std::get_if<GoogleDriveOAuthError>(&error); }
