#pragma once

#include <QPointer>
#include <QWidget>

class MainToolbarCustomizationView;
class MainToolbarStore;
class QLabel;
class QPushButton;
struct SettingsPaneStores;

// The "Toolbar" page: what the main toolbar is for, its current setup read
// from the store (the customisation sheet's live preview included), the
// sheet, and a one-step restore of the default toolbar.
class MainToolbarSettingsView final : public QWidget {
    Q_OBJECT
public:
    explicit MainToolbarSettingsView(MainToolbarStore &store, QWidget *parent = nullptr);

    // An empty page without a toolbar store.
    static QWidget *build(const SettingsPaneStores &stores);

    QLabel *visibleItemsValue() const { return m_visibleItems; }
    QLabel *displayModeValue() const { return m_displayMode; }
    QPushButton *customizeButton() const { return m_customize; }
    QPushButton *restoreButton() const { return m_restore; }
    MainToolbarCustomizationView *customizer() const;

    void showCustomizer();
    void restoreDefaultToolbar();

private:
    void showSetup();

    MainToolbarStore &m_store;
    QLabel *m_visibleItems = nullptr;
    QLabel *m_displayMode = nullptr;
    QPushButton *m_customize = nullptr;
    QPushButton *m_restore = nullptr;
    QPointer<MainToolbarCustomizationView> m_customizer;
};
