/*
 * Shows the state of the Google Drive connection and whether export is possible, with buttons that
 * post commands for other code to carry out. refresh is the centre: it runs when the view is shown
 * and when the stored email or folder name changes, and fills every label from the preferences and
 * the OAuth configuration. For the export permission it also asks the account service for the
 * token, whose answer arrives in a callback and passes through exportPermission to showPermission.
 * A counter makes sure that only the answer to the latest refresh is displayed.
 */
#include "IntegratedAppsSettingsView.h"

#include "Views/Settings/SettingsBinding.h"
#include "Views/Settings/SettingsRows.h"

#include "Integrations/GoogleDrive/GoogleDriveOAuthModels.h"
#include "Integrations/GoogleDrive/GoogleDriveAccount.h"
#include "Platform/NotificationCenter.h"
#include "Platform/SemanticFont.h"
#include "Platform/SystemSymbolIcons.h"
#include "Platform/UserDefaults.h"
#include "Platform/Widgets/PaletteFollowing.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Views/Window/SignalColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// In this view a stored, non-empty email is the sole sign of being connected.
const QString emailKey = QLatin1String(GoogleDriveAccount::connectedAccountEmailKey);
const QString folderNameKey = QLatin1String(GoogleDriveAccount::lastUsedFolderNameKey);

// A missing value reads as an empty string, so callers treat "never set" and "set to nothing"
// alike; clearHistory relies on that.
QString preference(const QString &key) { return UserDefaults::standard().stringValue(key).value_or(QString()); }

// Every value other than green comes out orange.
QColor colorOf(IntegratedAppsSettingsView::PermissionColor color)
{
    return color == IntegratedAppsSettingsView::PermissionColor::green ? SignalColors::green() : SignalColors::orange();
}

// The format is fixed as plain text before the text is set, so an account email or folder name
// that contains markup is shown literally. Wrapping lets the long sentences fit a narrow pane.
QLabel *plainLabel(const QString &text, SemanticFont::Role role, QWidget *parent, QFont::Weight weight = QFont::Normal)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setFont(SemanticFont::font(role, weight));
    return label;
}

// Sets a palette role and not a fixed colour, so the label adapts when the theme changes.
void setSecondary(QLabel *label)
{
    label->setForegroundRole(QPalette::PlaceholderText);
}

// The button only announces the command. It is also the context of the connection, which therefore
// ends with it, and the command name is copied into the callback because the argument does not
// outlive this call.
QPushButton *commandButton(const QString &title, const QString &command, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setAccessibleName(title);
    QObject::connect(button, &QPushButton::clicked, button,
                     [command] { NotificationCenter::defaultCenter().post(command); });
    return button;
}

} // namespace

// The checks run in the order the user has to solve them, and the first that fails decides.
// Without configuration the answer is "Setup needed", even with an account connected and a good
// token. The token counts only once both earlier checks have passed.
IntegratedAppsSettingsView::ExportPermission IntegratedAppsSettingsView::exportPermission(bool configured, bool connected,
                                                                                           TokenState token)
{
    if (!configured)
        return {PermissionColor::orange, QStringLiteral("Setup needed"),
                QStringLiteral("Add OAuth configuration before using Google Drive."), false};
    if (!connected)
        return {PermissionColor::orange, QStringLiteral("Not connected"),
                QStringLiteral("Sign in to enable explicit Drive import and export."), false};
    // A token that could not be read and one that lacks the scope are treated the same, because
    // signing in again is the remedy offered for both. This is the only result that shows the
    // refresh button.
    if (token != TokenState::hasDriveFileScope)
        return {PermissionColor::orange, QStringLiteral("Needs sign-in refresh"),
                QStringLiteral("Sign in again so Quillstead can export files you choose."), true};
    return {PermissionColor::green, QStringLiteral("Ready"),
            QStringLiteral("Quillstead can export when you choose an export action."), false};
}

QString IntegratedAppsSettingsView::connectionStatusText(const QString &connectedAccountEmail)
{
    if (connectedAccountEmail.isEmpty())
        return QStringLiteral("Not connected");
    return QStringLiteral("Connected as ") + connectedAccountEmail;
}

// `service` may be null: refresh then skips the token and reports it as unreadable.
IntegratedAppsSettingsView::IntegratedAppsSettingsView(GoogleDriveAccount *service, QWidget *parent)
    : QWidget(parent), m_service(service)
{
    setObjectName(QStringLiteral("integratedAppsSettingsView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    // Header.
    auto *header = new QHBoxLayout;
    auto *headerText = new QVBoxLayout;
    headerText->setSpacing(4);
    headerText->addWidget(plainLabel(QStringLiteral("Google Drive"), SemanticFont::Role::body, this, QFont::DemiBold));
    m_status = plainLabel(QString(), SemanticFont::Role::subheadline, this);
    m_status->setObjectName(QStringLiteral("connectionStatus"));
    headerText->addWidget(m_status);
    m_configurationWarning = plainLabel(
        QStringLiteral("OAuth client ID not configured. See docs/google-drive-oauth-setup.md."), SemanticFont::Role::caption, this);
    m_configurationWarning->setObjectName(QStringLiteral("configurationWarning"));
    SignalColors::keepText(m_configurationWarning, colorOf(PermissionColor::orange));
    headerText->addWidget(m_configurationWarning);
    header->addLayout(headerText, 1);
    m_connectionButton = new QPushButton(this);
    m_connectionButton->setObjectName(QStringLiteral("connectionButton"));
    connect(m_connectionButton, &QPushButton::clicked, this, [] {
        // Read at the moment of the click and not remembered from the last refresh, so the command
        // fits the account state of that moment.
        const bool connected = !preference(emailKey).isEmpty();
        NotificationCenter::defaultCenter().post(connected ? AppCommandEvents::googleDriveDisconnect
                                                           : AppCommandEvents::googleDriveSignIn);
    });
    header->addWidget(m_connectionButton, 0, Qt::AlignTop);
    layout->addLayout(header);

    // Actions.
    auto *actions = new QVBoxLayout;
    actions->setSpacing(8);
    auto *permission = new QHBoxLayout;
    permission->setSpacing(8);
    m_permissionIcon = new QLabel(this);
    m_permissionIcon->setFixedWidth(14);
    // In its title's colour, drawn again whenever that changes.
    PaletteFollowing::follow(m_permissionIcon, [this] { drawPermissionSymbol(); });
    permission->addWidget(m_permissionIcon, 0, Qt::AlignTop);
    auto *permissionText = new QVBoxLayout;
    permissionText->setSpacing(2);
    m_permissionTitle = plainLabel(QString(), SemanticFont::Role::caption, this, QFont::DemiBold);
    m_permissionTitle->setObjectName(QStringLiteral("permissionTitle"));
    m_permissionDetail = plainLabel(QString(), SemanticFont::Role::caption, this);
    m_permissionDetail->setObjectName(QStringLiteral("permissionDetail"));
    setSecondary(m_permissionDetail);
    permissionText->addWidget(m_permissionTitle);
    permissionText->addWidget(m_permissionDetail);
    permission->addLayout(permissionText, 1);
    // Posts the same sign-in command as the connection button does when no account is connected.
    m_refreshPermission = commandButton(QStringLiteral("Refresh Permission…"), AppCommandEvents::googleDriveSignIn, this);
    m_refreshPermission->setObjectName(QStringLiteral("refreshPermissionButton"));
    m_refreshPermission->setFont(SemanticFont::font(SemanticFont::Role::caption));
    permission->addWidget(m_refreshPermission, 0, Qt::AlignTop);
    actions->addLayout(permission);

    auto *transfers = new QHBoxLayout;
    // Kept only in a local variable because refresh never changes this button: unlike export,
    // import stays enabled without a connected account.
    QPushButton *import = commandButton(QStringLiteral("Import from Google Drive…"), AppCommandEvents::googleDriveImport, this);
    import->setObjectName(QStringLiteral("importButton"));
    transfers->addWidget(import);
    m_exportCurrentNote =
        commandButton(QStringLiteral("Export Current Note…"), AppCommandEvents::googleDriveExportCurrentNote, this);
    m_exportCurrentNote->setObjectName(QStringLiteral("exportCurrentNoteButton"));
    transfers->addWidget(m_exportCurrentNote);
    transfers->addStretch(1);
    actions->addLayout(transfers);

    // Starts without a state of its own; refresh enables it only while a folder name is stored.
    m_clearHistory = new QPushButton(QStringLiteral("Clear Google Drive History"), this);
    m_clearHistory->setObjectName(QStringLiteral("clearHistoryButton"));
    m_clearHistory->setAccessibleName(m_clearHistory->text());
    connect(m_clearHistory, &QPushButton::clicked, this, [this] { clearHistory(); });
    auto *clearRow = new QHBoxLayout;
    clearRow->addWidget(m_clearHistory);
    clearRow->addStretch(1);
    actions->addLayout(clearRow);
    layout->addLayout(actions);

    layout->addWidget(SettingsRows::divider());

    // Privacy.
    auto *privacy = new QVBoxLayout;
    privacy->setSpacing(6);
    privacy->addWidget(plainLabel(QStringLiteral("Privacy"), SemanticFont::Role::subheadline, this, QFont::DemiBold));
    const QStringList statements{
        QStringLiteral("Quillstead only accesses Google Drive when you explicitly import or export. It does not sync, "
                       "scan, monitor, or automatically upload Drive files."),
        QStringLiteral("Imported files are copied into your Quillstead project. Exported files are uploaded only when "
                       "you choose an export action."),
        QStringLiteral("Private Drive access uses OAuth with the drive.file scope. Tokens are stored in the desktop keyring."),
        QStringLiteral("Drive import opens Google's desktop picker in the browser. Export uses a native Quillstead "
                       "destination chooser before uploading."),
        QStringLiteral("The export destination chooser may only show folders Google allows Quillstead to see under "
                       "limited Drive permission."),
    };
    // One label for each statement, so each wraps by itself and the layout's spacing separates
    // them.
    for (const QString &statement : statements) {
        QLabel *label = plainLabel(statement, SemanticFont::Role::caption, this);
        setSecondary(label);
        privacy->addWidget(label);
    }
    // Left empty here; refresh fills it in and hides it while no folder is stored.
    m_lastUsedFolder = plainLabel(QString(), SemanticFont::Role::caption, this);
    m_lastUsedFolder->setObjectName(QStringLiteral("lastUsedFolder"));
    setSecondary(m_lastUsedFolder);
    privacy->addWidget(m_lastUsedFolder);
    layout->addLayout(privacy);
    layout->addStretch(1);

    // Kept at the end because refresh uses the labels and buttons created above without checking
    // them for null.
    SettingsBinding::follow(this, {emailKey, folderNameKey}, [this] { refresh(); });
}

// The binding reports only the two preference keys. Refreshing on every show also picks up a
// changed OAuth configuration or token, which neither key would reveal.
void IntegratedAppsSettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

void IntegratedAppsSettingsView::refresh()
{
    const QString email = preference(emailKey);
    const QString folderName = preference(folderNameKey);
    const bool connected = !email.isEmpty();
    // Loaded again on each refresh, so a configuration added while the application runs is noticed
    // the next time.
    const bool configured = GoogleDriveOAuthConfiguration::load().ok();

    m_status->setText(connectionStatusText(email));
    m_status->setForegroundRole(connected ? QPalette::WindowText : QPalette::PlaceholderText);
    m_configurationWarning->setVisible(!configured);
    m_connectionButton->setText(connected ? QStringLiteral("Disconnect") : QStringLiteral("Sign In…"));
    m_connectionButton->setAccessibleName(m_connectionButton->text());
    // Depends on the connection alone. The token's scope affects the permission text but does not
    // disable the button.
    m_exportCurrentNote->setEnabled(connected);
    // The folder name stands for the whole history here: with none stored, the button is disabled
    // and the folder line hidden.
    m_clearHistory->setEnabled(!folderName.isEmpty());
    m_lastUsedFolder->setVisible(!folderName.isEmpty());
    m_lastUsedFolder->setText(QStringLiteral("Last used folder: ") + folderName);

    // Counted up even when no token is requested below, so that an older request still under way
    // becomes outdated. If refresh 4 asks for the token and the user disconnects, refresh 5 shows
    // "Not connected"; the late answer for 4 no longer matches and is dropped.
    const int generation = ++m_generation;
    // With configuration or account missing, the token state passed here has no effect. It matters
    // only when the service is null, where it leads to "Needs sign-in refresh".
    if (!configured || !connected || !m_service) {
        showPermission(exportPermission(configured, connected, TokenState::unreadable));
        return;
    }
    // Both flags are captured by value and belong to this request. They cannot be mixed with newer
    // ones, because any later refresh raises the counter.
    m_service->loadToken([this, generation, configured, connected, guard = QPointer<QWidget>(this)](
                             GoogleDriveResult<GoogleDriveOAuthToken> token) {
        // The guard has to be tested first: if the view is gone by the time the answer arrives,
        // reading m_generation would touch a deleted object.
        if (!guard || generation != m_generation)
            return;
        // A result without a token counts as unreadable, and the scope is looked at only when
        // there is one.
        const TokenState state = !token ? TokenState::unreadable
            : token->hasRequiredDriveFileScope() ? TokenState::hasDriveFileScope
                                                 : TokenState::lacksDriveFileScope;
        showPermission(exportPermission(configured, connected, state));
    });
}

void IntegratedAppsSettingsView::showPermission(const ExportPermission &permission)
{
    const QColor tint = colorOf(permission.color);
    const QString symbol = permission.color == PermissionColor::green ? QStringLiteral("checkmark.circle.fill")
                                                                      : QStringLiteral("exclamationmark.triangle.fill");
    // Remembered because the icon is drawn again on palette changes, when no permission is at
    // hand.
    m_permissionSymbol = symbol;
    // Has to precede the drawing, which takes its colour from the icon's palette.
    SignalColors::keepText(m_permissionIcon, tint);
    drawPermissionSymbol();
    // The label holds only a picture, so the title is what a screen reader can announce.
    m_permissionIcon->setAccessibleName(permission.title);
    m_permissionTitle->setText(QStringLiteral("Export permission: ") + permission.title);
    SignalColors::keepText(m_permissionTitle, tint);
    m_permissionDetail->setText(permission.detail);
    m_refreshPermission->setVisible(permission.showsRefreshButton);
}

// Needs no arguments, so a palette change can trigger it just as showPermission does. The pixmap
// is made for the view's device pixel ratio, which keeps the 14 × 14 symbol sharp on high-density
// screens.
void IntegratedAppsSettingsView::drawPermissionSymbol()
{
    m_permissionIcon->setPixmap(SystemSymbolIcons::tintedPixmap(m_permissionSymbol, QSize(14, 14), devicePixelRatioF(),
                                                                m_permissionIcon->palette().color(QPalette::WindowText)));
}

// Forgets the last folder and the last export link in the preferences; the account email is not
// touched, so the connection stays. Changing the folder name also sets off the bound refresh,
// which disables the button and hides the folder line.
void IntegratedAppsSettingsView::clearHistory()
{
    UserDefaults &defaults = UserDefaults::standard();
    // Set to an empty string where the other two keys are removed; preference() reads both as
    // empty.
    defaults.setString(folderNameKey, QString());
    defaults.removeObject(QLatin1String(GoogleDriveAccount::lastUsedFolderIDKey));
    defaults.removeObject(QLatin1String(GoogleDriveAccount::lastExportWebURLKey));
}
