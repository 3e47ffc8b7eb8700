#include "ShortcutsSettingsPane.h"

#include "Views/Settings/SettingsRows.h"
#include "Views/Settings/SettingsSearchIndex.h"
#include "ShortcutPreferenceRow.h"

#include "Models/Commands/CommandDeclarations.h"
#include "Platform/SemanticFont.h"
#include "State/Commands/ShortcutStorage.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *label(const QString &text, QFont font, bool secondary)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QFont headline()
{
    QFont font = SemanticFont::font(SemanticFont::Role::body);
    font.setBold(true);
    return font;
}

} // namespace

ShortcutsSettingsPane::ShortcutsSettingsPane(QWidget *parent) : QWidget(parent)
{
    setMaximumWidth(760);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    auto *header = new QVBoxLayout;
    header->setSpacing(4);
    header->addWidget(label(QStringLiteral("Shortcuts"), SemanticFont::font(SemanticFont::Role::title2, QFont::DemiBold), false));
    header->addWidget(label(QStringLiteral("Customize key commands and restore defaults anytime."),
                            SemanticFont::font(SemanticFont::Role::body), true));
    layout->addLayout(header);

    QFrame *commands = SettingsRows::card(SettingsAnchors::shortcutsMain, QStringLiteral("Key Commands"), 0.22, 14, 16);
    auto *rows = static_cast<QVBoxLayout *>(commands->layout());
    rows->setSpacing(0);
    rows->addWidget(label(QStringLiteral("Key Commands"), headline(), false));
    rows->addSpacing(10);
    QList<ShortcutAction> listed;
    for (ShortcutAction action : ShortcutActions::allCases())
        if (CommandDeclarations::forAction(action).binding->listed)
            listed.append(action);
    for (qsizetype index = 0; index < listed.size(); ++index) {
        auto *row = new ShortcutPreferenceRow(listed.at(index), commands);
        connect(row, &ShortcutPreferenceRow::recordingStarted, this, [this, row] {
            for (ShortcutPreferenceRow *other : std::as_const(m_rows))
                if (other != row && other->isRecording())
                    other->dropRecordingLook();
        });
        m_rows.append(row);
        rows->addWidget(row);
        if (index + 1 < listed.size()) {
            rows->addWidget(SettingsRows::divider());
        }
    }
    layout->addWidget(commands);

    QFrame *defaults = SettingsRows::card(QStringLiteral("shortcutDefaults"), QStringLiteral("Defaults"), 0.18, 14, 16);
    auto *defaultsLayout = static_cast<QVBoxLayout *>(defaults->layout());
    defaultsLayout->setSpacing(10);
    defaultsLayout->addWidget(label(QStringLiteral("Defaults"), headline(), false));
    defaultsLayout->addWidget(label(QStringLiteral("Customize key commands. You can edit, add, remove, then restore defaults."),
                                    SemanticFont::font(SemanticFont::Role::body), true));
    auto *buttonLine = new QHBoxLayout;
    buttonLine->addStretch(1);
    auto *restore = new QPushButton(QStringLiteral("Restore Defaults"), defaults);
    restore->setAccessibleName(restore->text());
    connect(restore, &QPushButton::clicked, this, [] { ShortcutStorage::clearOverrides(); });
    buttonLine->addWidget(restore);
    defaultsLayout->addLayout(buttonLine);
    layout->addWidget(defaults);
    layout->addStretch(1);
}

ShortcutsSettingsPane::~ShortcutsSettingsPane()
{
    endRecording();
}

QWidget *ShortcutsSettingsPane::build(const SettingsPaneStores &)
{
    return new ShortcutsSettingsPane;
}

void ShortcutsSettingsPane::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    endRecording();
}

void ShortcutsSettingsPane::endRecording()
{
    for (ShortcutPreferenceRow *row : std::as_const(m_rows))
        if (row->isRecording())
            row->cancelRecording();
}
