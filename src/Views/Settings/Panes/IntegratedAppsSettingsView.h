#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class GoogleDriveAccount;
class QLabel;
class QPushButton;

// The Google Drive pane: the connection, whether the OAuth client is
// configured, whether the stored sign-in may export, the buttons that post
// the Drive commands, and the privacy statement. It does no Drive work itself;
// its one direct effect is clearing the export history. The settings sidebar
// does not list it.
class IntegratedAppsSettingsView final : public QWidget {
    Q_OBJECT
public:
    enum class PermissionColor { orange, green };
    // What the stored token says about exporting.
    enum class TokenState { unreadable, lacksDriveFileScope, hasDriveFileScope };

    struct ExportPermission {
        PermissionColor color = PermissionColor::orange;
        QString title;
        QString detail;
        bool showsRefreshButton = false;

        bool operator==(const ExportPermission &other) const = default;
    };

    // The first of the five rules that applies; `token` is read only when
    // the client is configured and an account is connected.
    static ExportPermission exportPermission(bool configured, bool connected, TokenState token);
    static QString connectionStatusText(const QString &connectedAccountEmail);

    // `service` reads the stored token; without one the token counts as unreadable.
    explicit IntegratedAppsSettingsView(GoogleDriveAccount *service, QWidget *parent = nullptr);

    // Evaluates the rules again, reading the configuration and the stored token anew.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showPermission(const ExportPermission &permission);
    void drawPermissionSymbol();
    void clearHistory();

    QPointer<GoogleDriveAccount> m_service;
    QLabel *m_status = nullptr;
    QLabel *m_configurationWarning = nullptr;
    QPushButton *m_connectionButton = nullptr;
    QLabel *m_permissionIcon = nullptr;
    QString m_permissionSymbol;
    QLabel *m_permissionTitle = nullptr;
    QLabel *m_permissionDetail = nullptr;
    QPushButton *m_refreshPermission = nullptr;
    QPushButton *m_exportCurrentNote = nullptr;
    QPushButton *m_clearHistory = nullptr;
    QLabel *m_lastUsedFolder = nullptr;
    // Only the newest token read may paint the row.
    int m_generation = 0;
};
