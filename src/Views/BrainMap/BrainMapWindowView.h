#pragma once

#include <QColor>
#include <QSize>
#include <QWidget>

#include <optional>

class AppState;
class BrainMapGraphView;
class BrainMapNodeInfoBar;
class BrainMapPanelTransition;
class BrainMapSettingsPanel;
class BrainMapSymbolButton;
class BrainMapTagIndexPanel;
class BrainMapToolbarPanel;
class BrainMapViewModel;
class QuillGlassCardView;
class UserDefaults;

// The brain map window's root: one store of its own, kept in step with the
// workspace's notes and tag colours; from back to front the optional
// background colour, the glass, the graph canvas and the floating panels.
class BrainMapWindowView final : public QWidget {
    Q_OBJECT
public:
    static inline const QString backgroundEnabledKey =
        QStringLiteral("settings.appearance.brainMap.background.enabled");
    static inline const QString backgroundRedKey = QStringLiteral("settings.appearance.brainMap.background.red");
    static inline const QString backgroundGreenKey = QStringLiteral("settings.appearance.brainMap.background.green");
    static inline const QString backgroundBlueKey = QStringLiteral("settings.appearance.brainMap.background.blue");
    static inline const QString backgroundAlphaKey = QStringLiteral("settings.appearance.brainMap.background.alpha");
    static inline const QString quillEnabledKey = QStringLiteral("settings.appearance.brainMap.quill.enabled");
    static inline const QString quillStrengthKey = QStringLiteral("settings.appearance.brainMap.quill.strength");

    explicit BrainMapWindowView(AppState *appState, QWidget *parent = nullptr);
    ~BrainMapWindowView() override;

    BrainMapViewModel *viewModel() const { return m_vm; }
    BrainMapGraphView *graphView() const { return m_graphView; }
    BrainMapToolbarPanel *toolbarPanel() const { return m_toolbar; }
    BrainMapTagIndexPanel *tagIndexPanel() const { return m_tagIndex; }
    BrainMapNodeInfoBar *nodeInfoBar() const { return m_infoBar; }
    BrainMapSettingsPanel *settingsPanel() const { return m_settings; }
    QuillGlassCardView *toolbarCard() const { return m_toolbarCard; }
    QuillGlassCardView *showToolbarCard() const { return m_showToolbarCard; }
    QuillGlassCardView *tagIndexCard() const { return m_tagIndexCard; }
    QuillGlassCardView *infoBarCard() const { return m_infoBarCard; }
    QuillGlassCardView *settingsCard() const { return m_settingsCard; }
    // Ends every panel's slide at once, as if its time had run out.
    void finishPanelTransitions();
    QSize windowSize() const { return m_windowSize; }

    // The user's colour for the lower-cased tag, else its automatic colour.
    static QColor tagColor(const AppState &appState, const QString &tagName);
    // The background colour the settings ask for, each component in 0…1;
    // none while the background is off.
    static std::optional<QColor> backgroundColor(const UserDefaults &defaults);
    // What the graph is drawn on: the stored background over the window's
    // own surface in `palette`.
    static QColor canvasColor(const UserDefaults &defaults, const QPalette &palette);
    // The glass layer's opacity, none while the glass is off.
    static std::optional<double> glassOpacity(const UserDefaults &defaults);
    void rebuildGraph();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void notesChanged();
    void refreshPanels();
    void layoutPanels();

    // Made before any window and kept until quit.
    AppState *m_appState;
    BrainMapViewModel *m_vm;
    BrainMapGraphView *m_graphView;
    BrainMapToolbarPanel *m_toolbar;
    BrainMapTagIndexPanel *m_tagIndex;
    BrainMapNodeInfoBar *m_infoBar;
    BrainMapSettingsPanel *m_settings;
    QuillGlassCardView *m_toolbarCard;
    QuillGlassCardView *m_showToolbarCard;
    QuillGlassCardView *m_tagIndexCard;
    QuillGlassCardView *m_infoBarCard;
    QuillGlassCardView *m_settingsCard;
    BrainMapPanelTransition *m_toolbarMove;
    BrainMapPanelTransition *m_showToolbarFade;
    BrainMapPanelTransition *m_tagIndexMove;
    BrainMapPanelTransition *m_settingsMove;
    BrainMapPanelTransition *m_infoBarMove;
    QSize m_windowSize{1400, 900};
};
