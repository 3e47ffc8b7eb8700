#pragma once

#include "Platform/SceneStorage.h"
#include "State/CodableRGBAColor.h"
#include "State/PanePresetCollection.h"

#include <QColor>
#include <QWidget>

class QCheckBox;
class QFrame;
class QHBoxLayout;
class QSlider;

// The quick-settings layer of a secondary window, drawn over the whole window
// while presented, with a plain card of the window's bound look: presets,
// glass and its strength, background and typing colours, shield and lock.
// The window owns the values; the card shows them and reports each edit. A
// click on the layer outside the card dismisses it. The shield strength is
// the layer's own value, kept per window scene.
class WindowLocalEditorQuickSettingsOverlay final : public QWidget {
    Q_OBJECT
public:
    static inline const QString shieldStrengthKey = QStringLiteral("rogue.quicksettings.shieldStrength");

    struct Values {
        PanePresetCollection presetCollection;
        bool shieldEnabled = true;
        bool quillEnabled = true;
        double quillStrength = 0.92;
        CodableRGBAColor backgroundColor;
        bool paneLocked = false;
        QColor cursorColor = Qt::white;

        bool operator==(const Values &other) const = default;
    };

    // Covers `parent` and follows its size; hidden until presented.
    WindowLocalEditorQuickSettingsOverlay(const SceneStorage &scene, QWidget *parent);

    const Values &values() const { return m_values; }
    void setValues(const Values &values);

    // A preset inside the collection becomes the active one and sets the glass,
    // its strength and the background colour; its background switch is not
    // applied. Any other index changes nothing.
    static Values applyingPreset(Values values, qsizetype index);
    void applyPreset(qsizetype index);

    double shieldStrength() const;
    QFrame *card() const { return m_card; }

signals:
    void valuesEdited(const WindowLocalEditorQuickSettingsOverlay::Values &values);
    // A click on the layer outside the card.
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void edit(const std::function<void(Values &)> &change);
    void chooseColor(const QString &title, const QColor &initial, const std::function<void(Values &, const QColor &)> &store);
    void refresh();

    SceneStorage m_scene;
    Values m_values;
    QFrame *m_card = nullptr;
    QHBoxLayout *m_presetRow = nullptr;
    QCheckBox *m_glass = nullptr;
    QSlider *m_strength = nullptr;
    QCheckBox *m_shield = nullptr;
    QSlider *m_shieldStrength = nullptr;
    QCheckBox *m_lock = nullptr;
    bool m_refreshing = false;
};
