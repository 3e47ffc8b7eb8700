#pragma once

#include "State/Appearance/CodableRGBAColor.h"
#include "State/QuickSettings/QuickSettingsPane.h"
#include "Views/QuickSettings/QuickSettingsBinding.h"

#include <QColor>
#include <QString>

// The main window's quick-settings values as two-way bindings over the
// preferences, each reading its declared default (SettingsKeyRegistry).
namespace QuickSettingsPreferenceBindings {

QuickSettingsBinding<bool> boolBinding(const QString &key);
QuickSettingsBinding<double> doubleBinding(const QString &key);

// The pane's glass switch, glass strength and width lock.
QuickSettingsBinding<bool> quillEnabled(QuickSettingsPane pane);
QuickSettingsBinding<double> quillStrength(QuickSettingsPane pane);
QuickSettingsBinding<bool> paneLocked(QuickSettingsPane pane);
// The pane's background colour as stored; setting it turns the pane's
// background switch on, even for the same colour, and stores it unclamped.
QuickSettingsBinding<CodableRGBAColor> backgroundColor(QuickSettingsPane pane);
// The editor's cursor colour: the stored cursor colour while enabled (as
// stored), else the enabled text colour (clamped), else `textColor`. Setting
// it enables the cursor colour and stores the colour in sRGB; the text colour
// is never written.
QuickSettingsBinding<QColor> editorCursorColor(const QColor &textColor);

// The Workspace Shield and the Desktop Shield, shared by every window.
QuickSettingsBinding<bool> shieldEnabled();
QuickSettingsBinding<double> shieldStrength();
QuickSettingsBinding<bool> deskMatEnabled();
QuickSettingsBinding<double> deskMatStrength();

// The keys whose change may alter what the bindings read.
bool isBoundKey(const QString &key);

} // namespace QuickSettingsPreferenceBindings
