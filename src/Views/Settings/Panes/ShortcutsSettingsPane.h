#pragma once

#include <QList>
#include <QWidget>

class ShortcutPreferenceRow;
struct SettingsPaneStores;

// The "Shortcuts" page: one recording row per bindable action and "Restore
// Defaults". At most one row records at a time, and a recording never
// outlives the page being shown: otherwise the key-down monitor would go on
// taking every key press in the application.
class ShortcutsSettingsPane final : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutsSettingsPane(QWidget *parent = nullptr);
    ~ShortcutsSettingsPane() override;

    static QWidget *build(const SettingsPaneStores &stores);

    const QList<ShortcutPreferenceRow *> &rows() const { return m_rows; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void endRecording();

    QList<ShortcutPreferenceRow *> m_rows;
};
