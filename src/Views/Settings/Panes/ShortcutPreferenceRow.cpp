#include "ShortcutPreferenceRow.h"

#include "Platform/NotificationCenter.h"
#include "Platform/SemanticFont.h"
#include "Platform/Widgets/PaletteFollowing.h"
#include "State/Commands/ShortcutRecordingState.h"
#include "State/Commands/ShortcutStorage.h"
#include "Views/Window/SignalColors.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <limits>

namespace {

// An integer, or a number's integer value; anything else, or a value outside
// what a binding can hold, counts as 0.
qint64 integerField(const QVariantMap &info, const QString &key, qint64 largest)
{
    const QVariant value = info.value(key);
    bool ok = false;
    const qint64 number = value.typeId() == QMetaType::QString ? 0 : value.toLongLong(&ok);
    return ok && number >= 0 && number <= largest ? number : 0;
}

} // namespace

ShortcutPreferenceRow::ShortcutPreferenceRow(ShortcutAction action, QWidget *parent)
    : QWidget(parent), m_action(action)
{
    setObjectName(QStringLiteral("shortcutRow"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    auto *title = new QLabel(ShortcutActions::title(action), this);
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title, 1);

    m_box = new QLabel(this);
    m_box->setObjectName(QStringLiteral("shortcutBox"));
    m_box->setTextFormat(Qt::PlainText);
    m_box->setMinimumWidth(120);
    m_box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_box->setAccessibleName(ShortcutActions::title(action) + QStringLiteral(" shortcut"));
    layout->addWidget(m_box);

    m_button = new QPushButton(this);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_recording)
            cancelRecording();
        else
            startRecording();
    });

    // Drawn over the row's bottom edge, so it never changes the row's height.
    m_conflict = new QLabel(this);
    m_conflict->setTextFormat(Qt::PlainText);
    m_conflict->setFont(SemanticFont::font(SemanticFont::Role::caption2));
    // Read on the pane and on its group.
    SignalColors::keepText(m_conflict, SignalColors::orange(), [](const QPalette &row) {
        return QList<QColor>{row.color(QPalette::Window), row.color(QPalette::Base)};
    });
    m_conflict->hide();
    PaletteFollowing::follow(this, [this] { styleBox(); });

    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(ShortcutRecordingState::capturePreview, this,
                       [this](const Notification &notification) { capturePreview(notification); });
    center.addObserver(ShortcutRecordingState::captureCompleted, this,
                       [this](const Notification &notification) { captureCompleted(notification); });
    center.addObserver(ShortcutRecordingState::captureCancelled, this, [this](const Notification &) { captureCancelled(); });
    center.addObserver(ShortcutStorage::shortcutsDidResetNotification, this, [this](const Notification &) { reload(); });

    m_shortcut = ShortcutStorage::effectiveShortcut(m_action, ShortcutStorage::loadOverrides());
    refresh();
}

QString ShortcutPreferenceRow::displayText() const
{
    if (!m_recording)
        return m_shortcut.displayString();
    return m_liveDisplay.isEmpty() ? QStringLiteral("Press keys…") : m_liveDisplay;
}

void ShortcutPreferenceRow::startRecording()
{
    m_conflictMessage.reset();
    m_liveDisplay.clear();
    m_recording = true;
    ShortcutRecordingState::begin(m_action);
    refresh();
    emit recordingStarted();
}

void ShortcutPreferenceRow::cancelRecording()
{
    if (m_recording && ShortcutRecordingState::current().recordingAction == m_action)
        ShortcutRecordingState::end();
    m_recording = false;
    m_conflictMessage.reset();
    m_liveDisplay.clear();
    refresh();
}

void ShortcutPreferenceRow::dropRecordingLook()
{
    m_recording = false;
    m_liveDisplay.clear();
    refresh();
}

void ShortcutPreferenceRow::capturePreview(const Notification &notification)
{
    const QVariant action = notification.userInfo.value(QStringLiteral("action"));
    const QVariant display = notification.userInfo.value(QStringLiteral("display"));
    if (!m_recording || action.typeId() != QMetaType::QString || display.typeId() != QMetaType::QString ||
        action.toString() != ShortcutActions::rawValue(m_action))
        return;
    m_liveDisplay = display.toString();
    refresh();
}

void ShortcutPreferenceRow::captureCompleted(const Notification &notification)
{
    const QVariant action = notification.userInfo.value(QStringLiteral("action"));
    if (action.typeId() != QMetaType::QString || action.toString() != ShortcutActions::rawValue(m_action))
        return;
    const ShortcutData captured{
        quint16(integerField(notification.userInfo, QStringLiteral("keyCode"), std::numeric_limits<quint16>::max())),
        quint64(integerField(notification.userInfo, QStringLiteral("modifiers"), std::numeric_limits<qint64>::max()))};
    m_shortcut = captured;
    m_recording = false;
    m_liveDisplay.clear();
    const QVariant conflict = notification.userInfo.value(QStringLiteral("conflict"));
    const std::optional<ShortcutAction> other =
        conflict.typeId() == QMetaType::QString ? ShortcutActions::fromRawValue(conflict.toString()) : std::nullopt;
    if (other)
        m_conflictMessage = ShortcutActions::title(*other);
    else
        m_conflictMessage.reset();
    persist(captured);
    refresh();
}

void ShortcutPreferenceRow::captureCancelled()
{
    // The message stays; only the recording look goes.
    m_recording = false;
    m_liveDisplay.clear();
    refresh();
}

void ShortcutPreferenceRow::reload()
{
    setShortcut(ShortcutStorage::effectiveShortcut(m_action, ShortcutStorage::loadOverrides()));
}

void ShortcutPreferenceRow::setShortcut(const ShortcutData &shortcut)
{
    const bool changed = !(shortcut == m_shortcut);
    m_shortcut = shortcut;
    if (changed && !m_recording)
        persist(shortcut);
    refresh();
}

void ShortcutPreferenceRow::persist(const ShortcutData &shortcut)
{
    ShortcutStorage::Overrides overrides = ShortcutStorage::loadOverrides();
    if (shortcut == ShortcutActions::defaultShortcut(m_action))
        overrides.remove(m_action);
    else
        overrides.insert(m_action, shortcut);
    ShortcutStorage::saveOverrides(overrides);
}

void ShortcutPreferenceRow::refresh()
{
    m_box->setText(displayText());
    styleBox();
    m_button->setText(m_recording ? QStringLiteral("Cancel") : QStringLiteral("Record"));
    m_button->setAccessibleName(m_button->text() + QLatin1Char(' ') + ShortcutActions::title(m_action));
    if (m_conflictMessage)
        m_conflict->setText(QStringLiteral("Also used by ") + *m_conflictMessage +
                            QStringLiteral(". Your new shortcut was saved; change the other command if needed."));
    m_conflict->setVisible(bool(m_conflictMessage));
    m_conflict->adjustSize();
    m_conflict->move(0, height() - m_conflict->height());
    m_conflict->raise();
}

void ShortcutPreferenceRow::styleBox()
{
    const QColor accent = palette().color(QPalette::Highlight);
    QColor border = m_recording ? accent : palette().color(QPalette::WindowText);
    border.setAlphaF(m_recording ? 0.9f : 0.12f);
    m_box->setStyleSheet(QStringLiteral("#shortcutBox { padding: 6px 10px; border: %1px solid %2; border-radius: 8px; color: %3; }")
                             .arg(m_recording ? 2 : 1)
                             .arg(border.name(QColor::HexArgb))
                             .arg(m_recording ? accent.name() : palette().color(QPalette::PlaceholderText).name()));
}

void ShortcutPreferenceRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_conflict->move(0, height() - m_conflict->height());
}
