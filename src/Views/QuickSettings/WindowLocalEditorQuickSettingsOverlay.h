#pragma once

#include "State/Appearance/CodableRGBAColor.h"
#include "State/Workspace/EditorQuickImportKind.h"
#include "State/Appearance/PanePresetCollection.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class EditorChooserLayer;
class PaneChooserCard;
class PaneNavigationEntry;
class PaneQuickSettingsPanel;

// The quick-settings layer of a window with one editor of its own (a floating
// editor or the clipboard pad): the editor's panel over the whole window,
// bound to the window's own values, which the window keeps and stores. The
// Desktop Shield values are the shared preferences. With import buttons the
// panel's launchers open the editor content choosers above it, and chosen
// content goes to the window. A click beside the panel closes the layer; one
// beside a chooser closes only the chooser.
class WindowLocalEditorQuickSettingsOverlay final : public QWidget {
    Q_OBJECT
public:
    // The window's Workspace Shield strength, one per window.
    static inline const QString shieldStrengthKey = QStringLiteral("rogue.quicksettings.shieldStrength");
    static constexpr int panelTopPadding = 10;

    struct Values {
        PanePresetCollection presetCollection;
        bool shieldEnabled = true;
        bool quillEnabled = true;
        double quillStrength = 0.92;
        CodableRGBAColor backgroundColor;
        bool paneLocked = false;
        QColor cursorColor = Qt::white;
        double shieldStrength = 1.0;

        bool operator==(const Values &other) const = default;
    };

    struct Options {
        // The floating editor's launchers and choosers; the clipboard pad has none.
        bool showImportButtons = false;
        // Receives the content chosen in a chooser.
        std::function<void(const PaneNavigationEntry &)> onOpenEntry;
    };

    // The panel's width in a layer: 52%, held to 300…520.
    static double panelWidth(double layerWidth);
    // A preset inside the collection becomes the active one and sets the glass,
    // its strength (unclamped) and the background colour; nothing else. Any
    // other index changes nothing.
    static Values applyingPreset(Values values, qint64 index);

    // Covers `parent` and follows its size; hidden until the host shows it.
    WindowLocalEditorQuickSettingsOverlay(AppState *appState, Options options, QWidget *parent);
    ~WindowLocalEditorQuickSettingsOverlay() override;

    const Values &values() const { return m_values; }
    void setValues(const Values &values);
    void applyPreset(qint64 index);

    void launchEditorChooser(EditorQuickImportKind kind);
    void dismissChooser();
    // Closes the chooser and asks the host to close the layer.
    void dismissAll();
    void openEditorEntry(const PaneNavigationEntry &entry);

    PaneQuickSettingsPanel *panel() const { return m_panel; }
    std::optional<EditorQuickImportKind> openChooser() const;
    PaneChooserCard *chooser() const;

signals:
    void valuesEdited(const WindowLocalEditorQuickSettingsOverlay::Values &values);
    // The layer closed itself; the host clears its flag and hides it.
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void edit(const std::function<void(Values &)> &change);
    void buildPanel();
    void placePanel();

    Options m_options;
    Values m_values;
    PaneQuickSettingsPanel *m_panel = nullptr;
    EditorChooserLayer *m_chooserLayer = nullptr;
};
