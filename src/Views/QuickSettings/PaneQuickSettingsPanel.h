#pragma once

#include "QuickSettingsBinding.h"

#include "State/Appearance/CodableRGBAColor.h"
#include "State/Workspace/EditorQuickImportKind.h"
#include "State/Appearance/PaneAppearancePreset.h"
#include "State/Appearance/PanePresetCollection.h"
#include "State/QuickSettings/QuickSettingsPane.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

class PaneAppearanceControls;
class PanePresetEditorCard;
class PanePresetsRow;
class QuickSettingsSwitch;
class QuickSettingsThemePicker;
class ShieldQuickTogglePill;
class QSlider;

// The quick-settings card of one pane: title (and the editor's launcher
// bubbles), the editor's shields, the presets row with its editor card, the
// material controls, the editor's theme picker and the width lock. It keeps
// nothing but the preset being edited: every value goes through the host's
// bindings, so the host decides where it lives. The host calls refresh()
// whenever a bound value may have changed elsewhere. Placed by hand (its
// parent has no layout), it keeps the width it is given and takes the height
// its content needs, also when the preset editor opens or closes, up to the
// room left in its parent; the content scrolls when it needs more.
class PaneQuickSettingsPanel final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QuickSettingsPane pane = QuickSettingsPane::editor;
        QuickSettingsBinding<PanePresetCollection> presetCollection;
        QuickSettingsBinding<bool> shieldEnabled;
        QuickSettingsBinding<double> shieldStrength;
        QuickSettingsBinding<bool> deskMatEnabled;
        QuickSettingsBinding<double> deskMatStrength;
        QuickSettingsBinding<bool> quillEnabled;
        QuickSettingsBinding<double> quillStrength;
        QuickSettingsBinding<CodableRGBAColor> backgroundColor;
        QuickSettingsBinding<bool> paneLocked;
        // Absent: no cursor colour row.
        std::optional<QuickSettingsBinding<QColor>> cursorColor;
        // Empty: no launcher bubbles.
        std::function<void(EditorQuickImportKind)> onEditorImportLaunch;
        // Given a preset position; the host applies it and makes it active.
        std::function<void(qint64)> onPresetApply;
        QList<CodableRGBAColor> swatches;
    };

    // The six quick background colours in the order every host passes them.
    static QList<CodableRGBAColor> defaultSwatches();
    static QString title(QuickSettingsPane pane);

    explicit PaneQuickSettingsPanel(Inputs inputs, QWidget *parent = nullptr);
    ~PaneQuickSettingsPanel() override;

    QuickSettingsPane pane() const { return m_inputs.pane; }

    // The whole content's size, scrolled or not.
    QSize sizeHint() const override;

    // Re-reads every binding into the controls; writes nothing.
    void refresh();

    // The preset being edited, both present or both absent.
    std::optional<qint64> editingPresetIndex() const { return m_editingPresetIndex; }
    const std::optional<PaneAppearancePreset> &presetDraft() const { return m_presetDraft; }

    PanePresetsRow *presetsRow() const { return m_presetsRow; }
    PanePresetEditorCard *presetEditorCard() const { return m_editorCard; }
    PaneAppearanceControls *appearanceControls() const { return m_controls; }
    // Null for the binder and inspector.
    QuickSettingsThemePicker *themePicker() const { return m_themePicker; }
    ShieldQuickTogglePill *desktopShieldPill() const { return m_deskMatPill; }
    ShieldQuickTogglePill *workspaceShieldPill() const { return m_shieldPill; }
    QSlider *desktopShieldSlider() const { return m_deskMatSlider; }
    QSlider *workspaceShieldSlider() const { return m_shieldSlider; }
    QuickSettingsSwitch *lockSwitch() const { return m_lockSwitch; }

    // The presets row's menu actions and the editor card's buttons.
    void beginEditing(qint64 index, bool focusName);
    void resetPresetToDefault(qint64 index);
    void savePresetDraft();
    void cancelPresetEditing();

protected:
    // Tab and Shift+Tab go round the card's controls alone, as in a popover.
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildShieldsSection();
    QWidget *buildShieldColumn(const QString &label, ShieldQuickTogglePill *&pill, QSlider *&slider,
                               const QuickSettingsBinding<bool> &isOn, const QuickSettingsBinding<double> &strength);
    void refreshShieldColumn(ShieldQuickTogglePill *pill, QSlider *slider, bool on, double strength,
                             const QString &onHelp, const QString &offHelp);
    void clearEditing();
    void fitHeight();

    Inputs m_inputs;
    QWidget *m_content = nullptr;
    std::optional<qint64> m_editingPresetIndex;
    std::optional<PaneAppearancePreset> m_presetDraft;

    PanePresetsRow *m_presetsRow = nullptr;
    PanePresetEditorCard *m_editorCard = nullptr;
    PaneAppearanceControls *m_controls = nullptr;
    QuickSettingsThemePicker *m_themePicker = nullptr;
    ShieldQuickTogglePill *m_deskMatPill = nullptr;
    ShieldQuickTogglePill *m_shieldPill = nullptr;
    QSlider *m_deskMatSlider = nullptr;
    QSlider *m_shieldSlider = nullptr;
    QuickSettingsSwitch *m_lockSwitch = nullptr;
};
