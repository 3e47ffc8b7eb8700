#pragma once

#include "State/Appearance/CodableRGBAColor.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class SettingsColorWell;

// The card under the presets row while a preset is edited: its name, its
// bubble colour, Save and Cancel. It shows what it is given and reports the
// user's edits; the panel keeps the draft.
class PanePresetEditorCard final : public QWidget {
    Q_OBJECT
public:
    explicit PanePresetEditorCard(QWidget *parent = nullptr);

    // Shows the values without reporting them.
    void setPreset(const QString &name, const CodableRGBAColor &tint);
    void focusName();

    QLineEdit *nameField() const { return m_name; }
    SettingsColorWell *tintWell() const { return m_tint; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

signals:
    void nameEdited(const QString &name);
    // The picked colour's sRGB components, unclamped.
    void tintPicked(const CodableRGBAColor &tint);
    void saveClicked();
    void cancelClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit *m_name;
    SettingsColorWell *m_tint;
    QPushButton *m_save;
    QPushButton *m_cancel;
};
