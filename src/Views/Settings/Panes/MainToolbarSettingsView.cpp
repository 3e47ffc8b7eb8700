#include "MainToolbarSettingsView.h"

#include "Views/Settings/SettingsPane.h"
#include "Views/Settings/SettingsPaneRegistry.h"
#include "Views/Settings/SettingsRows.h"
#include "Views/Settings/SettingsSearchIndex.h"
#include "Views/Settings/SettingsSection.h"

#include "Models/Commands/MainToolbarRegistry.h"
#include "Platform/SemanticFont.h"
#include "State/Commands/MainToolbarStore.h"
#include "Views/Window/MainToolbar/MainToolbarCustomizationView.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *secondaryText(const QString &text, SemanticFont::Role role)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(SemanticFont::font(role));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel *valueLabel()
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

MainToolbarSettingsView::MainToolbarSettingsView(MainToolbarStore &store, QWidget *parent)
    : QWidget(parent), m_store(store)
{
    setObjectName(SettingsPanes::topAnchor(SettingsPane::toolbar));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);

    auto *main = new SettingsSection(QStringLiteral("Main Toolbar"), SettingsAnchors::toolbarMain, this);
    auto *texts = new QWidget;
    auto *textLayout = new QVBoxLayout(texts);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(8);
    textLayout->addWidget(secondaryText(QStringLiteral("The main toolbar controls workspace navigation, pane visibility, "
                                                       "signature Quillstead features, sharing, export, and printing."),
                                        SemanticFont::Role::body));
    textLayout->addWidget(secondaryText(QStringLiteral("Text formatting and PDF annotation controls stay in their local "
                                                       "editor toolbars."),
                                        SemanticFont::Role::caption));
    main->addRow(texts);
    m_customize = new QPushButton(QStringLiteral("Customize Main Toolbar..."));
    m_customize->setDefault(true);
    connect(m_customize, &QPushButton::clicked, this, &MainToolbarSettingsView::showCustomizer);
    auto *buttonRow = new QWidget;
    auto *buttonLayout = new QHBoxLayout(buttonRow);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->addWidget(m_customize);
    buttonLayout->addStretch(1);
    main->addRow(buttonRow);
    layout->addWidget(main);

    auto *setup = new SettingsSection(QStringLiteral("Current Setup"), QStringLiteral("settings-row-toolbar-setup"), this);
    m_visibleItems = valueLabel();
    setup->addRow(SettingsRows::row(QStringLiteral("Visible items"), m_visibleItems));
    m_displayMode = valueLabel();
    setup->addRow(SettingsRows::row(QStringLiteral("Display mode"), m_displayMode));
    m_restore = new QPushButton(QStringLiteral("Restore Default Toolbar"));
    SettingsRows::makeDestructive(m_restore);
    connect(m_restore, &QPushButton::clicked, this, &MainToolbarSettingsView::restoreDefaultToolbar);
    auto *restoreRow = new QWidget;
    auto *restoreLayout = new QHBoxLayout(restoreRow);
    restoreLayout->setContentsMargins(0, 0, 0, 0);
    restoreLayout->addWidget(m_restore);
    restoreLayout->addStretch(1);
    setup->addRow(restoreRow);
    layout->addWidget(setup);
    layout->addStretch(1);

    connect(&m_store, &MainToolbarStore::configurationChanged, this, &MainToolbarSettingsView::showSetup);
    showSetup();
}

QWidget *MainToolbarSettingsView::build(const SettingsPaneStores &stores)
{
    if (!stores.toolbarStore)
        return new QWidget;
    return new MainToolbarSettingsView(*stores.toolbarStore);
}

void MainToolbarSettingsView::showSetup()
{
    const MainToolbarConfiguration &configuration = m_store.configuration();
    m_visibleItems->setText(QString::number(configuration.items.size()));
    m_displayMode->setText(MainToolbarDisplayModes::title(configuration.displayMode));
}

MainToolbarCustomizationView *MainToolbarSettingsView::customizer() const
{
    return m_customizer;
}

void MainToolbarSettingsView::showCustomizer()
{
    if (m_customizer) {
        m_customizer->raise();
        return;
    }
    m_customizer = new MainToolbarCustomizationView(m_store, window());
    m_customizer->setAttribute(Qt::WA_DeleteOnClose);
    m_customizer->open();
}

void MainToolbarSettingsView::restoreDefaultToolbar()
{
    const MainToolbarConfiguration valid =
        MainToolbarRegistry::validatedConfiguration(MainToolbarConfiguration::defaultConfiguration());
    m_store.setConfiguration(valid);
    m_store.save(valid);
}
